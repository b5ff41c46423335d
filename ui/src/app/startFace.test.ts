import { describe, expect, test } from 'vitest';
import { startFace, type StartFace, type StartState } from './startFace';

const base: StartState = { loading: false, setupComplete: true, authenticated: false, pathname: '/login', guarded: false };

describe('what the window shows first', () => {
  test.each<[string, Partial<StartState>, StartFace]>([
    ['the session still being read', { loading: true }, 'wait'],
    ['the settings still being read, signed in', { loading: true, authenticated: true, pathname: '/' }, 'wait'],
    ['signed out at the sign-in address', {}, 'signIn'],
    ['signed in at the sign-in address', { authenticated: true }, 'toDashboard'],
    ['signed out at the dashboard', { pathname: '/', guarded: true }, 'toSignIn'],
    ['signed out at a product', { pathname: '/products/7', guarded: true }, 'toSignIn'],
    ['signed in at the dashboard', { authenticated: true, pathname: '/', guarded: true }, 'screens'],
    // An unknown address shows the screens' "not found" page, signed in or not.
    ['signed out at an unknown address', { pathname: '/nowhere' }, 'screens'],
    ['setup not complete, at the sign-in address', { setupComplete: false }, 'screens'],
    ['setup not complete, signed out at the dashboard', { setupComplete: false, pathname: '/', guarded: true }, 'screens'],
  ])('%s', (_, change, face) => {
    expect(startFace({ ...base, ...change })).toBe(face);
  });
});
