import { matchPath } from 'react-router-dom';
import { describe, expect, test } from 'vitest';
import { layoutRoutes } from './routeTable';
import { cardStandsFirst, matchesRoute, startFace, type ColdStart, type StartFace, type StartState } from './startFace';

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

describe('the start-up script matches an address as the router does', () => {
  const paths = layoutRoutes.map((r) => r.path);
  test.each([
    '/',
    '',
    '//',
    '/billing',
    '/billing/',
    '/BILLING',
    '/billing//',
    '/billings',
    '/bill',
    '/billing/x',
    '//billing',
    '/products/7',
    '/products/7/',
    '/products/',
    '/products//',
    '/products/7/8',
    '/Products/abc',
    '/parties/42',
    '/login',
    '/nowhere',
    'billing',
    '/error',
  ])('%j', (pathname) => {
    const router = paths.some((path) => matchPath(path, pathname) !== null);
    expect(matchesRoute(paths, pathname)).toBe(router);
  });
});

describe('the start-up script stands the sign-in card itself', () => {
  const cold: ColdStart = { setupComplete: true, sessionKept: false, pathname: '/login', guarded: false };
  test.each<[string, Partial<ColdStart>, boolean]>([
    ['at the sign-in address', {}, true],
    ['at the dashboard', { pathname: '/', guarded: true }, true],
    ['at a product', { pathname: '/products/7', guarded: true }, true],
    // A kept session may be restored: the screens decide.
    ['with a session kept, at the sign-in address', { sessionKept: true }, false],
    ['with a session kept, at the dashboard', { sessionKept: true, pathname: '/', guarded: true }, false],
    ['at an unknown address', { pathname: '/nowhere' }, false],
    ['before setup is complete', { setupComplete: false }, false],
  ])('%s: %s', (_, change, stands) => {
    expect(cardStandsFirst({ ...cold, ...change })).toBe(stands);
  });
});
