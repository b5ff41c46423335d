// The cloud branch of the sign-in context: accounts of the provider's optional cloud
// server, tried before the local accounts whenever that server answers its health
// check. The cloud token and the last cloud user are kept in local storage so that a
// cloud sign-in survives a restart (and, with the server down, is restored from there).

import { CloudError, cloudClient, dataOf, headerValue, type CloudClient, type RequestHook } from '../shell/cloud';
import { AUTH_MODE_KEY, type AuthMode, type CloudBranch, type SignedIn, type StorageLike } from './authState';
import type { AuthUser, LoginResponse } from './types';

/** Local storage: the cloud token of the last cloud sign-in. */
export const ONLINE_TOKEN_KEY = 'pos_online_token';
/** Local storage: the last cloud user, as the JSON text of the mapped record. */
export const ONLINE_USER_KEY = 'pos_online_user';

export const HEALTH_POLL_MS = 30_000;
export const HEALTH_TIMEOUT_MS = 5_000;
export const TOKEN_REFRESH_MS = 900_000;

/** A cloud user as received (member names already in camelCase). */
export interface CloudUserRecord {
  id?: unknown;
  email?: unknown;
  fullName?: unknown;
  role?: unknown;
}

// ---- mapping ------------------------------------------------------------------

/** A number as it is; a text read as the base-10 integer it begins with; else 0. */
export function cloudUserId(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string') {
    const read = Number.parseInt(value, 10);
    return Number.isNaN(read) ? 0 : read;
  }
  return 0;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/**
 * The role a cloud account signs in with. An account the server sends without a role
 * gets the least of them: nothing on the server said it may administer the shop.
 */
export function cloudUserRole(value: unknown): string {
  return typeof value === 'string' && value !== '' ? value : 'cashier';
}

/** The cloud user as the context's user. */
export function toAuthUser(record: CloudUserRecord): AuthUser {
  return {
    id: cloudUserId(record.id),
    username: text(record.email),
    full_name: text(record.fullName),
    role: cloudUserRole(record.role),
    is_active: true,
    created_at: '',
    updated_at: '',
  };
}

/** The last cloud user kept in local storage, or null when there is none that parses. */
export function readStoredCloudUser(local: StorageLike): AuthUser | null {
  const stored = local.getItem(ONLINE_USER_KEY);
  if (stored === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  const record = parsed as Record<string, unknown>;
  // Written by this page as a mapped user; read back defensively all the same.
  return {
    id: cloudUserId(record.id),
    username: text(record.username),
    full_name: text(record.full_name),
    role: cloudUserRole(record.role),
    is_active: true,
    created_at: text(record.created_at),
    updated_at: text(record.updated_at),
  };
}

/** Whether the signed-in user is a cloud account (online, or restored from local storage). */
export function isCloudSignIn(authMode: AuthMode, local: StorageLike): boolean {
  return authMode === 'online' || local.getItem(AUTH_MODE_KEY) === 'online';
}

function isRefusal(reason: unknown): reason is CloudError {
  return reason instanceof CloudError && (reason.statusCode === 401 || reason.statusCode === 403);
}

// ---- the account calls --------------------------------------------------------

export interface CloudAuthApi {
  login(email: string, password: string): Promise<{ token: string; user: CloudUserRecord }>;
  me(): Promise<CloudUserRecord>;
  logout(): Promise<void>;
  /** The reply's `data`, which holds the new `token`. */
  refreshToken(): Promise<unknown>;
  /** True when the server answers its health check with a success status; never rejects. */
  checkHealth(): Promise<boolean>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function unusableReply(what: string): CloudError {
  return new CloudError(`The cloud server sent an unusable ${what} reply`, { offline: false });
}

export function makeCloudAuthApi(client: CloudClient): CloudAuthApi {
  return {
    async login(email, password) {
      const data = dataOf((await client.post('/auth/login', { email, password })).data);
      if (!isRecord(data) || typeof data.token !== 'string' || data.token === '' || !isRecord(data.user)) {
        throw unusableReply('sign-in');
      }
      return { token: data.token, user: data.user as CloudUserRecord };
    },
    async me() {
      const data = dataOf((await client.get('/auth/me')).data);
      if (!isRecord(data)) throw unusableReply('account');
      return data as CloudUserRecord;
    },
    async logout() {
      await client.post('/auth/logout');
    },
    async refreshToken() {
      return dataOf((await client.post('/auth/refresh-token')).data);
    },
    async checkHealth() {
      try {
        await client.get('/health', { timeoutMs: HEALTH_TIMEOUT_MS });
        return true;
      } catch {
        return false;
      }
    },
  };
}

export const cloudAuthApi = makeCloudAuthApi(cloudClient);

/** The request hook that sends the stored cloud token, unless the caller set its own. */
export function bearerHook(local: StorageLike): RequestHook {
  return (request) => {
    const token = local.getItem(ONLINE_TOKEN_KEY);
    if (token && headerValue(request.headers, 'Authorization') === undefined) {
      request.headers = { ...request.headers, Authorization: `Bearer ${token}` };
    }
  };
}

// ---- the branch ---------------------------------------------------------------

export interface CloudSignInDeps {
  api: CloudAuthApi;
  local: StorageLike;
  /**
   * Settles once the shop's stored cloud address is in place; awaited before the first
   * call. A rejection (the address could not be read) makes no call to any address.
   */
  ready?: () => Promise<void>;
  /** Each health result; the answer of an older check that arrives late is dropped. */
  onHealth?: (online: boolean) => void;
  /** A token the refresh brought. */
  onToken?: (token: string) => void;
}

export interface CloudSignIn extends CloudBranch {
  /** Checks the server's health now and reports the result through `onHealth`. */
  checkHealth(): Promise<boolean>;
  /** Checks at once and then every 30 seconds. */
  startHealthPoll(): void;
  /** Stops the health poll and the token refresh (the provider is going away). */
  stopTimers(): void;
}

const LOCAL_KEYS = [ONLINE_TOKEN_KEY, ONLINE_USER_KEY, AUTH_MODE_KEY] as const;

export function createCloudSignIn(deps: CloudSignInDeps): CloudSignIn {
  const { api, local } = deps;

  // Read once; a read that failed is tried again by the next call, which waits for it.
  let readyOnce: Promise<void> | null = null;
  const ready = () =>
    (readyOnce ??= Promise.resolve(deps.ready?.()).catch((reason: unknown) => {
      readyOnce = null;
      throw reason;
    }));

  // Health: every result is numbered so that only the newest check's answer sticks.
  let healthSent = 0;
  let healthShown = 0;
  let pollTimer: ReturnType<typeof setInterval> | null = null;

  async function checkHealth(): Promise<boolean> {
    const seq = ++healthSent;
    let online = false;
    try {
      // Without the shop's own address no server is asked: the default one is not the shop's.
      await ready();
      online = (await api.checkHealth()) === true;
    } catch {
      online = false;
    }
    if (seq > healthShown) {
      healthShown = seq;
      deps.onHealth?.(online);
    }
    return online;
  }

  function stopHealthPoll() {
    if (pollTimer !== null) clearInterval(pollTimer);
    pollTimer = null;
  }

  // Refresh: one timer at most. Stopping it also voids replies still on their way, so
  // a token that arrives after a sign-out is never stored.
  let refreshTimer: ReturnType<typeof setInterval> | null = null;
  let refreshRound = 0;

  function stopRefresh() {
    if (refreshTimer !== null) clearInterval(refreshTimer);
    refreshTimer = null;
    refreshRound += 1;
  }

  function startRefresh() {
    stopRefresh();
    const round = refreshRound;
    refreshTimer = setInterval(() => {
      api.refreshToken().then(
        (data) => {
          if (round !== refreshRound) return;
          const token = isRecord(data) ? data.token : undefined;
          if (typeof token === 'string' && token !== '') {
            local.setItem(ONLINE_TOKEN_KEY, token);
            deps.onToken?.(token);
          }
        },
        () => undefined,
      );
    }, TOKEN_REFRESH_MS);
  }

  function forget() {
    for (const key of LOCAL_KEYS) local.removeItem(key);
  }

  return {
    checkHealth,

    startHealthPoll() {
      stopHealthPoll();
      void checkHealth();
      pollTimer = setInterval(() => void checkHealth(), HEALTH_POLL_MS);
    },

    stopTimers() {
      stopHealthPoll();
      stopRefresh();
    },

    async restore(): Promise<SignedIn | null> {
      if (local.getItem(AUTH_MODE_KEY) !== 'online') return null;
      const token = local.getItem(ONLINE_TOKEN_KEY);
      if (!token) return null;
      await ready();
      try {
        const user = toAuthUser(await api.me());
        // Keep the offline copy as fresh as the server's own record.
        local.setItem(ONLINE_USER_KEY, JSON.stringify(user));
        startRefresh();
        return { user, token, authMode: 'online' };
      } catch (reason) {
        if (isRefusal(reason)) {
          // The server answered and no longer accepts this token: the cloud sign-in is over.
          forget();
          return null;
        }
        const user = readStoredCloudUser(local);
        return user ? { user, token, authMode: 'offline' } : null;
      }
    },

    async login(username: string, password: string) {
      // A cloud address that cannot be read fails the sign-in rather than sending a cloud
      // account to the local accounts.
      await ready();
      if (!(await checkHealth())) return null;
      let reply: { token: string; user: CloudUserRecord };
      try {
        reply = await api.login(username, password);
      } catch (reason) {
        if (!isRefusal(reason)) return null;
        const refused: LoginResponse = {
          success: false,
          user: null,
          token: null,
          error: reason.message || 'Invalid online credentials',
        };
        return { reply: refused, signedIn: null };
      }
      const user = toAuthUser(reply.user);
      local.setItem(ONLINE_TOKEN_KEY, reply.token);
      local.setItem(ONLINE_USER_KEY, JSON.stringify(user));
      local.setItem(AUTH_MODE_KEY, 'online');
      startRefresh();
      return {
        reply: { success: true, user, token: reply.token },
        signedIn: { user, token: reply.token, authMode: 'online' as const },
      };
    },

    isSignedIn(authMode: AuthMode) {
      return isCloudSignIn(authMode, local);
    },

    async logout() {
      try {
        await api.logout();
      } catch {
        // The server may be gone; the local side signs out all the same.
      }
      forget();
      stopRefresh();
    },
  };
}
