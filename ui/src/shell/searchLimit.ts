// The longest search text the back end takes, counted as it counts them: in characters
// (code points), not in UTF-16 units. A longer one is refused in these words.

export const SEARCH_TEXT_LIMIT = 200;
export const SEARCH_TOO_LONG = 'A search can be at most 200 characters.';

/** The refusal of a search text over the limit, '' when it fits. */
export function searchTooLong(text: string): string {
  let characters = 0;
  for (const _ of text) if (++characters > SEARCH_TEXT_LIMIT) return SEARCH_TOO_LONG;
  return '';
}
