// Replies as the team screens use them.

/** A list reply, or the empty list when the reply is not one. */
export function listOf<T>(reply: unknown): T[] {
  return Array.isArray(reply) ? (reply as T[]) : [];
}
