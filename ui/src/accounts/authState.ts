// The local sign-in path of the sign-in context, as plain functions over the back end's
// three auth commands and the browser's storage, so each decision can be tested alone.
import type { AuthUser, LoginResponse } from './types';

/** Session storage key of the local session's token; it lasts as long as the window. */
export const TOKEN_KEY = 'pos_token';
/** Local storage key of the last sign-in's kind: "offline" (local) or "online" (cloud). */
export const AUTH_MODE_KEY = 'pos_auth_mode';

export type AuthMode = 'online' | 'offline';

export interface SignedIn {
  user: AuthUser;
  token: string;
  authMode: AuthMode;
}

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface AuthCommands {
  login(username: string, password: string): Promise<unknown>;
  getSession(token: string): Promise<unknown>;
  logout(): Promise<unknown>;
}

/**
 * Where the cloud sign-in (cloudAuth.ts) plugs in. Each member runs before the local
 * path and either finishes the step itself or hands over (null / false) to it.
 */
export interface CloudBranch {
  /** A restored cloud sign-in, or null to go on with the local restore. */
  restore(): Promise<SignedIn | null>;
  /** The cloud's own result, or null to go on with the local sign-in. */
  login(username: string, password: string): Promise<{ reply: LoginResponse; signedIn: SignedIn | null } | null>;
  /** Whether a cloud sign-in is active or stored and must be signed out first. */
  isSignedIn(authMode: AuthMode): boolean;
  logout(): Promise<void>;
}

export interface AuthDeps {
  auth: AuthCommands;
  session: StorageLike;
  local: StorageLike;
  cloud?: CloudBranch;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/**
 * The start-up restore: the signed-in user, or null (and no stored token left behind)
 * when the back end says the session is not live. A check that could not be made
 * rejects with its reason and keeps the token: the session may well be live, and a
 * later try finds out.
 */
export async function restoreSession(deps: AuthDeps): Promise<SignedIn | null> {
  if (deps.cloud) {
    const cloud = await deps.cloud.restore();
    if (cloud) return cloud;
  }
  const token = deps.session.getItem(TOKEN_KEY);
  if (!token) return null;
  const reply = await deps.auth.getSession(token);
  if (isObject(reply) && isObject(reply.user)) {
    return { user: reply.user as unknown as AuthUser, token, authMode: 'offline' };
  }
  deps.session.removeItem(TOKEN_KEY);
  return null;
}

/**
 * A sign-in with both texts exactly as typed. Resolves with the reply as it came and,
 * when it signed somebody in, who. A rejection of the command passes to the caller.
 */
export async function signIn(
  deps: AuthDeps,
  username: string,
  password: string,
): Promise<{ reply: LoginResponse; signedIn: SignedIn | null }> {
  if (deps.cloud) {
    const cloud = await deps.cloud.login(username, password);
    if (cloud) return cloud;
  }
  const reply = (await deps.auth.login(username, password)) as LoginResponse;
  if (isObject(reply) && reply.success === true && isObject(reply.user) && typeof reply.token === 'string' && reply.token) {
    deps.session.setItem(TOKEN_KEY, reply.token);
    deps.local.setItem(AUTH_MODE_KEY, 'offline');
    return { reply, signedIn: { user: reply.user, token: reply.token, authMode: 'offline' } };
  }
  return { reply, signedIn: null };
}

/** Ends every session. Resolves once signed out; a rejection leaves everything as it was. */
export async function signOut(deps: AuthDeps, authMode: AuthMode): Promise<void> {
  if (deps.cloud?.isSignedIn(authMode)) await deps.cloud.logout();
  await deps.auth.logout();
  deps.session.removeItem(TOKEN_KEY);
}

/** The guard's refusal for a user whose role is not among `roles`. */
export function accessDeniedText(roles: readonly string[]): string {
  return `Access Denied. You don't have permission to access this page. Required role: ${roles.join(' or ')}.`;
}
