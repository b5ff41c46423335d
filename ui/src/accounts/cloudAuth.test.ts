import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CloudError, createCloudClient, makeUpdatesApi } from '../shell/cloud';
import { AUTH_MODE_KEY, TOKEN_KEY, restoreSession, signIn, signOut, type AuthDeps } from './authState';
import {
  HEALTH_POLL_MS,
  ONLINE_TOKEN_KEY,
  ONLINE_USER_KEY,
  TOKEN_REFRESH_MS,
  bearerHook,
  createCloudSignIn,
  isCloudSignIn,
  makeCloudAuthApi,
  readStoredCloudUser,
  toAuthUser,
  type CloudAuthApi,
} from './cloudAuth';

class MemoryStorage {
  items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

const cloudRecord = { id: '42', email: 'asha@shop.test', fullName: 'Asha Rao', role: 'manager' };
const cloudUser = {
  id: 42,
  username: 'asha@shop.test',
  full_name: 'Asha Rao',
  role: 'manager',
  is_active: true,
  created_at: '',
  updated_at: '',
};

const refused = (statusCode: number, message = 'Wrong email or password') => new CloudError(message, { statusCode, offline: false });
const unreachable = () => new CloudError('Cannot reach the server', { offline: true, apiUrl: 'http://x' });

function fakeApi(overrides: Partial<CloudAuthApi> = {}) {
  return {
    login: vi.fn(async () => ({ token: 'cloud-token-1', user: cloudRecord })),
    me: vi.fn(async () => cloudRecord as Record<string, unknown>),
    logout: vi.fn(async () => undefined),
    refreshToken: vi.fn(async () => ({ token: 'cloud-token-2' }) as unknown),
    checkHealth: vi.fn(async () => true),
    ...overrides,
  };
}

function branch(overrides: Partial<CloudAuthApi> = {}) {
  const api = fakeApi(overrides);
  const local = new MemoryStorage();
  const onHealth = vi.fn();
  const onToken = vi.fn();
  const cloud = createCloudSignIn({ api, local, onHealth, onToken });
  return { api, local, onHealth, onToken, cloud };
}

/** A cloud sign-in kept in local storage, as an earlier run left it. */
function storeCloudSignIn(local: MemoryStorage, user: unknown = cloudUser) {
  local.setItem(AUTH_MODE_KEY, 'online');
  local.setItem(ONLINE_TOKEN_KEY, 'cloud-token-1');
  local.setItem(ONLINE_USER_KEY, typeof user === 'string' ? user : JSON.stringify(user));
}

afterEach(() => {
  vi.useRealTimers();
});

describe('toAuthUser', () => {
  it.each([
    [
      { ...cloudRecord, id: 42 },
      { id: 42, role: 'manager' },
    ],
    [{ ...cloudRecord, id: '42' }, { id: 42 }],
    [{ ...cloudRecord, id: '  -7 items' }, { id: -7 }],
    [{ ...cloudRecord, id: 'abc' }, { id: 0 }],
    [{ ...cloudRecord, id: undefined }, { id: 0 }],
    [{ ...cloudRecord, role: undefined }, { role: 'cashier' }],
    [{ ...cloudRecord, role: '' }, { role: 'cashier' }],
    [{ ...cloudRecord, role: 'admin' }, { role: 'admin' }],
  ])('%j', (record, expected) => {
    expect(toAuthUser(record)).toEqual({ ...cloudUser, ...expected });
  });

  it('never hands the screens a missing text', () => {
    expect(toAuthUser({})).toEqual({ ...cloudUser, id: 0, username: '', full_name: '', role: 'cashier' });
  });
});

describe('readStoredCloudUser', () => {
  it.each([
    ['nothing stored', null, null],
    ['text that is not JSON', '{"id": 4', null],
    ['JSON that is no record', 'null', null],
    ['the mapped user', JSON.stringify(cloudUser), cloudUser],
    ['a record without a role', JSON.stringify({ ...cloudUser, role: undefined }), { ...cloudUser, role: 'cashier' }],
  ])('%s', (_, stored, expected) => {
    const local = new MemoryStorage();
    if (stored !== null) local.setItem(ONLINE_USER_KEY, stored);
    expect(readStoredCloudUser(local)).toEqual(expected);
  });
});

describe('the cloud account calls', () => {
  function client(answer: (url: string, init: RequestInit) => Promise<Response> | Response) {
    const fetch = vi.fn(async (url: string, init: RequestInit) => answer(url, init));
    return { fetch, client: createCloudClient({ baseUrl: () => 'http://cloud.test', fetch }) };
  }
  const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

  it('signs in with the email and password, and reads the reply’s data', async () => {
    const { fetch, client: c } = client(() =>
      json(200, { data: { token: 't1', user: { id: 9, email: 'a@b', full_name: 'A B', role: 'cashier' } } }),
    );
    expect(await makeCloudAuthApi(c).login(' a@b', 'pass word')).toEqual({
      token: 't1',
      user: { id: 9, email: 'a@b', fullName: 'A B', role: 'cashier' },
    });
    expect(fetch).toHaveBeenCalledWith('http://cloud.test/auth/login', expect.objectContaining({ method: 'POST' }));
    expect(fetch.mock.calls[0][1].body).toBe('{"email":" a@b","password":"pass word"}');
  });

  it.each([
    ['no token', { data: { user: {} } }],
    ['no user', { data: { token: 't1' } }],
    ['no data', { token: 't1', user: {} }],
  ])('refuses a sign-in reply with %s as a failure other than a refusal', async (_, body) => {
    const { client: c } = client(() => json(200, body));
    const error = await makeCloudAuthApi(c)
      .login('a@b', 'p')
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CloudError);
    expect((error as CloudError).statusCode).toBeUndefined();
  });

  it('reads the account, the new token and sends the sign-out', async () => {
    const { fetch, client: c } = client((url) =>
      url.endsWith('/auth/me') ? json(200, { data: { id: '42', full_name: 'Asha Rao' } }) : json(200, { data: { token: 'fresh' } }),
    );
    const cloud = makeCloudAuthApi(c);
    expect(await cloud.me()).toEqual({ id: '42', fullName: 'Asha Rao' });
    expect(await cloud.refreshToken()).toEqual({ token: 'fresh' });
    await cloud.logout();
    expect(fetch.mock.calls.map(([url, init]) => `${init.method} ${url}`)).toEqual([
      'GET http://cloud.test/auth/me',
      'POST http://cloud.test/auth/refresh-token',
      'POST http://cloud.test/auth/logout',
    ]);
  });

  it.each([
    ['a success status', async () => json(200, { status: 'ok' }), true],
    ['an error status', async () => json(503, { message: 'maintenance' }), false],
    ['no answer', async () => Promise.reject(new TypeError('Failed to fetch')), false],
  ])('answers the health check with %s', async (_, answer, expected) => {
    const { client: c } = client(answer);
    expect(await makeCloudAuthApi(c).checkHealth()).toBe(expected);
  });

  it('gives the health check 5 seconds, not the client’s 15', async () => {
    vi.useFakeTimers();
    const { client: c } = client(
      (_, init) => new Promise((_resolve, reject) => init.signal!.addEventListener('abort', () => reject(new Error('aborted')))),
    );
    let answer: boolean | undefined;
    void makeCloudAuthApi(c)
      .checkHealth()
      .then((online) => (answer = online));
    await vi.advanceTimersByTimeAsync(4999);
    expect(answer).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(answer).toBe(false);
  });
});

describe('the bearer token', () => {
  function wired() {
    const local = new MemoryStorage();
    const fetch = vi.fn(async () => new Response('{"data":{}}', { status: 200 }));
    const c = createCloudClient({ baseUrl: () => 'http://cloud.test', fetch });
    c.addRequestHook(bearerHook(local));
    const auth = (call: number) => (fetch.mock.calls[call] as unknown as [string, RequestInit])[1].headers as Record<string, string>;
    return { local, fetch, c, auth };
  }

  it('goes with every cloud request once a cloud token is stored', async () => {
    const { local, c, auth } = wired();
    await makeCloudAuthApi(c).checkHealth();
    local.setItem(ONLINE_TOKEN_KEY, 'cloud-token-1');
    await makeCloudAuthApi(c).checkHealth();
    await makeUpdatesApi(c).check('desktop_windows', '1.2.0');
    await makeCloudAuthApi(c).me();
    expect(auth(0).Authorization).toBeUndefined();
    for (const call of [1, 2, 3]) expect(auth(call).Authorization).toBe('Bearer cloud-token-1');
  });

  it('leaves a header the caller set itself, in any letter case', async () => {
    const { local, c, auth } = wired();
    local.setItem(ONLINE_TOKEN_KEY, 'cloud-token-1');
    await c.get('/x', { headers: { authorization: 'Basic abc' } });
    expect(auth(0)).toEqual({ 'Content-Type': 'application/json', authorization: 'Basic abc' });
  });
});

describe('the cloud restore', () => {
  it('leaves the start to the local restore unless a cloud sign-in is stored with its token', async () => {
    for (const [mode, token] of [
      [null, 'cloud-token-1'],
      ['offline', 'cloud-token-1'],
      ['online', null],
    ]) {
      const { api, local, cloud } = branch();
      if (mode) local.setItem(AUTH_MODE_KEY, mode);
      if (token) local.setItem(ONLINE_TOKEN_KEY, token);
      expect(await cloud.restore()).toBeNull();
      expect(api.me).not.toHaveBeenCalled();
    }
  });

  it('signs the account in online when the server knows the token, and refreshes it', async () => {
    vi.useFakeTimers();
    const { api, local, cloud, onToken } = branch({ me: vi.fn(async () => ({ ...cloudRecord, fullName: 'Asha R.' })) });
    storeCloudSignIn(local);
    const restored = await cloud.restore();
    expect(restored).toEqual({ user: { ...cloudUser, full_name: 'Asha R.' }, token: 'cloud-token-1', authMode: 'online' });
    expect(JSON.parse(local.getItem(ONLINE_USER_KEY)!)).toEqual({ ...cloudUser, full_name: 'Asha R.' });
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS);
    expect(api.refreshToken).toHaveBeenCalledTimes(1);
    expect(onToken).toHaveBeenCalledWith('cloud-token-2');
  });

  it('restores the stored user offline, without a refresh, when the server is away', async () => {
    vi.useFakeTimers();
    const { api, local, cloud } = branch({ me: vi.fn(async () => Promise.reject(unreachable())) });
    storeCloudSignIn(local);
    expect(await cloud.restore()).toEqual({ user: cloudUser, token: 'cloud-token-1', authMode: 'offline' });
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS * 2);
    expect(api.refreshToken).not.toHaveBeenCalled();
    expect(local.getItem(AUTH_MODE_KEY)).toBe('online');
  });

  it('hands over to the local restore when the stored user does not parse', async () => {
    const { local, cloud } = branch({ me: vi.fn(async () => Promise.reject(unreachable())) });
    storeCloudSignIn(local, '{not json');
    expect(await cloud.restore()).toBeNull();
  });

  it.each([401, 403])('drops a stored sign-in whose token the server refuses (%i)', async (status) => {
    const { local, cloud } = branch({ me: vi.fn(async () => Promise.reject(refused(status))) });
    storeCloudSignIn(local);
    expect(await cloud.restore()).toBeNull();
    expect([...local.items.keys()]).toEqual([]);
  });

  it('waits for the shop’s cloud address before its first call', async () => {
    const order: string[] = [];
    const api = fakeApi({
      me: vi.fn(async () => {
        order.push('me');
        return cloudRecord;
      }),
    });
    const local = new MemoryStorage();
    storeCloudSignIn(local);
    const ready = vi.fn(async () => {
      await Promise.resolve();
      order.push('address');
    });
    const cloud = createCloudSignIn({ api, local, ready });
    await cloud.restore();
    await cloud.checkHealth();
    expect(order).toEqual(['address', 'me']);
    expect(ready).toHaveBeenCalledTimes(1);
  });

  // The default address is not the shop's: a server there could refuse the kept token,
  // or take a cloud account's password.
  it('asks no server while the shop’s cloud address cannot be read, and reads it again next time', async () => {
    const api = fakeApi();
    const local = new MemoryStorage();
    storeCloudSignIn(local);
    const onHealth = vi.fn();
    const ready = vi.fn().mockRejectedValueOnce('Database is busy').mockRejectedValueOnce('Database is busy').mockResolvedValue(undefined);
    const cloud = createCloudSignIn({ api, local, ready, onHealth });
    await expect(cloud.restore()).rejects.toBe('Database is busy');
    expect(await cloud.checkHealth()).toBe(false);
    expect(onHealth).toHaveBeenLastCalledWith(false);
    expect(api.me).not.toHaveBeenCalled();
    expect(api.checkHealth).not.toHaveBeenCalled();
    expect(local.getItem(ONLINE_TOKEN_KEY)).toBe('cloud-token-1');
    expect(await cloud.restore()).toEqual({ user: cloudUser, token: 'cloud-token-1', authMode: 'online' });
    expect(ready).toHaveBeenCalledTimes(3);
  });

  it('fails a sign-in while the shop’s cloud address cannot be read, rather than trying the local accounts', async () => {
    const api = fakeApi();
    const ready = vi.fn().mockRejectedValueOnce('Request failed: 503');
    const cloud = createCloudSignIn({ api, local: new MemoryStorage(), ready });
    await expect(cloud.login('asha@shop.test', 'pw')).rejects.toBe('Request failed: 503');
    expect(api.login).not.toHaveBeenCalled();
  });
});

describe('the cloud sign-in', () => {
  it('takes the local path when the server does not answer its health check', async () => {
    const { api, cloud, onHealth } = branch({ checkHealth: vi.fn(async () => false) });
    expect(await cloud.login('asha@shop.test', 'pw')).toBeNull();
    expect(api.login).not.toHaveBeenCalled();
    expect(onHealth).toHaveBeenCalledWith(false);
  });

  it('signs in, keeps the three keys and starts the refresh', async () => {
    vi.useFakeTimers();
    const { api, local, cloud, onHealth } = branch();
    const result = await cloud.login(' asha@shop.test', ' pw ');
    expect(api.login).toHaveBeenCalledWith(' asha@shop.test', ' pw ');
    expect(onHealth).toHaveBeenCalledWith(true);
    expect(result).toEqual({
      reply: { success: true, user: cloudUser, token: 'cloud-token-1' },
      signedIn: { user: cloudUser, token: 'cloud-token-1', authMode: 'online' },
    });
    expect(Object.fromEntries(local.items)).toEqual({
      [ONLINE_TOKEN_KEY]: 'cloud-token-1',
      [ONLINE_USER_KEY]: JSON.stringify(cloudUser),
      [AUTH_MODE_KEY]: 'online',
    });
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS);
    expect(api.refreshToken).toHaveBeenCalledTimes(1);
    expect(local.getItem(ONLINE_TOKEN_KEY)).toBe('cloud-token-2');
  });

  it.each([
    [401, 'Wrong email or password', 'Wrong email or password'],
    [403, '', 'Invalid online credentials'],
  ])('answers a refusal (%i) with the server’s text and stores nothing', async (status, message, shown) => {
    const { local, cloud } = branch({ login: vi.fn(async () => Promise.reject(refused(status, message))) });
    expect(await cloud.login('asha@shop.test', 'pw')).toEqual({
      reply: { success: false, user: null, token: null, error: shown },
      signedIn: null,
    });
    expect(local.items.size).toBe(0);
  });

  it.each([
    ['an error status', refused(500, 'Internal error')],
    ['no answer', unreachable()],
  ])('hands over to the local sign-in on %s', async (_, error) => {
    const { local, cloud } = branch({ login: vi.fn(async () => Promise.reject(error)) });
    expect(await cloud.login('asha@shop.test', 'pw')).toBeNull();
    expect(local.items.size).toBe(0);
  });
});

describe('the token refresh', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it('keeps going after a failed refresh and ignores a reply without a token', async () => {
    const refreshToken = vi
      .fn<() => Promise<unknown>>()
      .mockRejectedValueOnce(unreachable())
      .mockResolvedValueOnce({})
      .mockResolvedValueOnce({ token: 'cloud-token-3' });
    const { local, cloud, onToken } = branch({ refreshToken });
    await cloud.login('asha@shop.test', 'pw');
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS * 2);
    expect(local.getItem(ONLINE_TOKEN_KEY)).toBe('cloud-token-1');
    expect(onToken).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS);
    expect(refreshToken).toHaveBeenCalledTimes(3);
    expect(local.getItem(ONLINE_TOKEN_KEY)).toBe('cloud-token-3');
    expect(onToken).toHaveBeenCalledExactlyOnceWith('cloud-token-3');
  });

  it('runs one timer at most, however often it is started', async () => {
    const { api, local, cloud } = branch();
    await cloud.login('asha@shop.test', 'pw');
    storeCloudSignIn(local);
    await cloud.restore();
    await cloud.login('asha@shop.test', 'pw');
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS);
    expect(api.refreshToken).toHaveBeenCalledTimes(1);
  });

  it('stops at the sign-out, and a reply already on its way is not kept', async () => {
    let answer: (value: unknown) => void = () => undefined;
    const refreshToken = vi.fn(() => new Promise<unknown>((resolve) => (answer = resolve)));
    const { api, local, cloud, onToken } = branch({ refreshToken, logout: vi.fn(async () => Promise.reject(unreachable())) });
    await cloud.login('asha@shop.test', 'pw');
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS);
    expect(refreshToken).toHaveBeenCalledTimes(1);

    await cloud.logout();
    expect(api.logout).toHaveBeenCalledTimes(1);
    expect(local.items.size).toBe(0);
    answer({ token: 'late-token' });
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS * 3);
    expect(refreshToken).toHaveBeenCalledTimes(1);
    expect(local.getItem(ONLINE_TOKEN_KEY)).toBeNull();
    expect(onToken).not.toHaveBeenCalled();
  });

  it('stops with the provider', async () => {
    const { api, cloud } = branch();
    await cloud.login('asha@shop.test', 'pw');
    cloud.stopTimers();
    await vi.advanceTimersByTimeAsync(TOKEN_REFRESH_MS * 2);
    expect(api.refreshToken).not.toHaveBeenCalled();
  });
});

describe('the health poll', () => {
  it('checks at once and every 30 seconds until stopped', async () => {
    vi.useFakeTimers();
    const checkHealth = vi.fn<() => Promise<boolean>>().mockResolvedValueOnce(false).mockResolvedValue(true);
    const { cloud, onHealth } = branch({ checkHealth });
    cloud.startHealthPoll();
    await vi.advanceTimersByTimeAsync(0);
    expect(onHealth.mock.calls).toEqual([[false]]);
    await vi.advanceTimersByTimeAsync(HEALTH_POLL_MS * 2);
    expect(onHealth.mock.calls).toEqual([[false], [true], [true]]);
    cloud.stopTimers();
    await vi.advanceTimersByTimeAsync(HEALTH_POLL_MS * 3);
    expect(checkHealth).toHaveBeenCalledTimes(3);
  });

  it('keeps the newest answer when an older check answers late', async () => {
    const answers: ((online: boolean) => void)[] = [];
    const { cloud, onHealth } = branch({ checkHealth: vi.fn(() => new Promise<boolean>((r) => answers.push(r))) });
    const older = cloud.checkHealth();
    const newer = cloud.checkHealth();
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1](true);
    await newer;
    answers[0](false);
    expect(await older).toBe(false);
    expect(onHealth.mock.calls).toEqual([[true]]);
  });
});

describe('the sign-in context with the cloud branch', () => {
  function deps(overrides: Partial<CloudAuthApi> = {}) {
    const b = branch(overrides);
    const auth = {
      login: vi.fn(async () => ({ success: true, user: { id: 1, username: 'owner' }, token: 'local-token', error: null }) as unknown),
      getSession: vi.fn(async () => null as unknown),
      logout: vi.fn(async () => null as unknown),
    };
    const session = new MemoryStorage();
    return { ...b, auth, session, deps: { auth, session, local: b.local, cloud: b.cloud } satisfies AuthDeps };
  }

  it('tries the local accounts after a cloud failure other than a refusal, and not after a refusal', async () => {
    const failing = deps({ login: vi.fn(async () => Promise.reject(refused(500))) });
    const local = await signIn(failing.deps, 'owner', 'pw');
    expect(failing.auth.login).toHaveBeenCalledWith('owner', 'pw');
    expect(local.signedIn?.authMode).toBe('offline');
    expect(failing.local.getItem(AUTH_MODE_KEY)).toBe('offline');

    const refusing = deps({ login: vi.fn(async () => Promise.reject(refused(401, 'Unknown account'))) });
    const result = await signIn(refusing.deps, 'owner', 'pw');
    expect(refusing.auth.login).not.toHaveBeenCalled();
    expect(result.reply).toMatchObject({ success: false, error: 'Unknown account' });
  });

  it('after a local sign-in, a later start does not restore the cloud user', async () => {
    const d = deps({ login: vi.fn(async () => Promise.reject(refused(500))) });
    storeCloudSignIn(d.local);
    await signIn(d.deps, 'owner', 'pw');
    expect(await restoreSession({ ...d.deps, session: new MemoryStorage() })).toBeNull();
    expect(d.api.me).not.toHaveBeenCalled();
  });

  it('signs a restored offline cloud user out of everything, so the next start shows the sign-in', async () => {
    const d = deps({ me: vi.fn(async () => Promise.reject(unreachable())), logout: vi.fn(async () => Promise.reject(unreachable())) });
    storeCloudSignIn(d.local);
    const restored = await restoreSession(d.deps);
    expect(restored?.authMode).toBe('offline');
    expect(isCloudSignIn('offline', d.local)).toBe(true);
    d.session.setItem(TOKEN_KEY, 'stale');

    await signOut(d.deps, restored!.authMode);
    expect(d.api.logout).toHaveBeenCalledTimes(1);
    expect(d.auth.logout).toHaveBeenCalledTimes(1);
    expect(d.local.items.size).toBe(0);
    expect(isCloudSignIn('offline', d.local)).toBe(false);
    expect(await restoreSession(d.deps)).toBeNull();
  });

  it('signs a local user out without asking the cloud', async () => {
    const d = deps();
    d.local.setItem(AUTH_MODE_KEY, 'offline');
    await signOut(d.deps, 'offline');
    expect(d.api.logout).not.toHaveBeenCalled();
    expect(d.auth.logout).toHaveBeenCalledTimes(1);
  });
});
