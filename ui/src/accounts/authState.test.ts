import { describe, expect, it, vi } from 'vitest';
import { AUTH_MODE_KEY, TOKEN_KEY, accessDeniedText, restoreSession, signIn, signOut, type AuthDeps } from './authState';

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

const user = { id: 3, username: 'asha', full_name: 'Asha', role: 'cashier', is_active: true };
const token = '0f3c2a9e-5b1d-4c8e-9a7f-2d6b1e4c3a5f';

function deps(commands: Partial<AuthDeps['auth']> = {}) {
  const session = new MemoryStorage();
  const local = new MemoryStorage();
  const auth = {
    login: vi.fn(async () => null as unknown),
    getSession: vi.fn(async () => null as unknown),
    logout: vi.fn(async () => null as unknown),
    ...commands,
  };
  return { auth, session, local } satisfies AuthDeps;
}

describe('restoreSession', () => {
  it('asks nothing when no token is stored', async () => {
    const d = deps();
    expect(await restoreSession(d)).toBeNull();
    expect(d.auth.getSession).not.toHaveBeenCalled();
  });

  it('restores the user of a live session with the stored token', async () => {
    const d = deps({ getSession: vi.fn(async () => ({ success: true, user, token, error: null })) });
    d.session.setItem(TOKEN_KEY, token);
    expect(await restoreSession(d)).toEqual({ user, token, authMode: 'offline' });
    expect(d.auth.getSession).toHaveBeenCalledWith(token);
    expect(d.session.getItem(TOKEN_KEY)).toBe(token);
  });

  it.each([
    ['a null reply (expired or ended)', async () => null],
    ['a reply without a user', async () => ({ success: true, user: null, token })],
  ])('drops the stored token on %s', async (_, getSession) => {
    const d = deps({ getSession: vi.fn(getSession) });
    d.session.setItem(TOKEN_KEY, token);
    expect(await restoreSession(d)).toBeNull();
    expect(d.session.getItem(TOKEN_KEY)).toBeNull();
  });

  // A check that could not be made says nothing about the session: it is not a sign-out.
  it.each(['Database is busy', 'Request failed: 503'])('rejects with %j and keeps the token when the check fails', async (reason) => {
    const d = deps({ getSession: vi.fn(async () => Promise.reject(reason)) });
    d.session.setItem(TOKEN_KEY, token);
    await expect(restoreSession(d)).rejects.toBe(reason);
    expect(d.session.getItem(TOKEN_KEY)).toBe(token);
  });
});

describe('signIn', () => {
  it('sends both texts untouched and keeps the token of a successful sign-in', async () => {
    const reply = { success: true, user, token, error: null };
    const d = deps({ login: vi.fn(async () => reply) });
    const result = await signIn(d, ' asha', ' pw ');
    expect(d.auth.login).toHaveBeenCalledWith(' asha', ' pw ');
    expect(result.reply).toBe(reply);
    expect(result.signedIn).toEqual({ user, token, authMode: 'offline' });
    expect(d.session.getItem(TOKEN_KEY)).toBe(token);
    expect(d.local.getItem(AUTH_MODE_KEY)).toBe('offline');
  });

  it.each([
    { success: false, user: null, token: null, error: 'Invalid password' },
    { success: true, user: null, token },
    { success: true, user, token: null },
  ])('stores nothing for %j', async (reply) => {
    const d = deps({ login: vi.fn(async () => reply) });
    const result = await signIn(d, 'asha', 'pw');
    expect(result).toEqual({ reply, signedIn: null });
    expect(d.session.getItem(TOKEN_KEY)).toBeNull();
    expect(d.local.getItem(AUTH_MODE_KEY)).toBeNull();
  });

  it('passes a rejection on', async () => {
    const d = deps({ login: vi.fn(async () => Promise.reject('invalid args')) });
    await expect(signIn(d, 'asha', 'pw')).rejects.toBe('invalid args');
  });
});

describe('signOut', () => {
  it('removes the token once the back end has ended the sessions', async () => {
    const d = deps();
    d.session.setItem(TOKEN_KEY, token);
    await signOut(d, 'offline');
    expect(d.auth.logout).toHaveBeenCalledOnce();
    expect(d.session.getItem(TOKEN_KEY)).toBeNull();
  });

  it('keeps the token when the sign-out is refused', async () => {
    const d = deps({ logout: vi.fn(async () => Promise.reject('disk I/O error')) });
    d.session.setItem(TOKEN_KEY, token);
    await expect(signOut(d, 'offline')).rejects.toBe('disk I/O error');
    expect(d.session.getItem(TOKEN_KEY)).toBe(token);
  });
});

describe('accessDeniedText', () => {
  it.each([
    [['admin'], 'Required role: admin.'],
    [['admin', 'manager'], 'Required role: admin or manager.'],
  ])('names %j', (roles, ending) => {
    expect(accessDeniedText(roles)).toBe(`Access Denied. You don't have permission to access this page. ${ending}`);
  });
});
