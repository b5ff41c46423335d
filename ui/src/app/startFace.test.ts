import { matchPath } from 'react-router-dom';
import { describe, expect, test } from 'vitest';
import { layoutRoutes } from './routeTable';
import {
  coldStartFace,
  matchesRoute,
  restoreFailureText,
  settingsFailureText,
  startFace,
  type ColdStart,
  type StartFace,
  type StartState,
} from './startFace';

const base: StartState = {
  loading: false,
  settingsError: null,
  setupComplete: true,
  restoreError: null,
  authenticated: false,
  pathname: '/login',
  guarded: false,
};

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
    // Settings that could not be read say nothing about the shop: never the wizard, never the card.
    ['the settings not read, at the sign-in address', { settingsError: 'Request failed: 503', setupComplete: false }, 'settingsFailed'],
    [
      'the settings not read, at the dashboard',
      { settingsError: 'Database is busy', setupComplete: false, pathname: '/', guarded: true },
      'settingsFailed',
    ],
    [
      'the settings not read, signed in',
      { settingsError: 'Database is busy', authenticated: true, pathname: '/', guarded: true },
      'settingsFailed',
    ],
    ['the settings not read, still loading the session', { loading: true, settingsError: 'Database is busy' }, 'wait'],
    // A kept sign-in that could not be checked is not a signed-out user.
    [
      'the kept sign-in not checked, at the dashboard',
      { restoreError: 'Request failed: 503', pathname: '/', guarded: true },
      'restoreFailed',
    ],
    ['the kept sign-in not checked, at the sign-in address', { restoreError: 'Request failed: 503' }, 'restoreFailed'],
    ['the kept sign-in not checked, setup not complete', { restoreError: 'Request failed: 503', setupComplete: false }, 'screens'],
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

describe('the start-up script decides from the settings read at start', () => {
  const cold: ColdStart = { settingsError: null, setupComplete: true, sessionKept: false, pathname: '/login', guarded: false };
  test.each<[string, Partial<ColdStart>, ReturnType<typeof coldStartFace>]>([
    // Read, set up: the card; read, not set up: the screens, which show the wizard.
    ['at the sign-in address', {}, 'card'],
    ['at the dashboard', { pathname: '/', guarded: true }, 'card'],
    ['at a product', { pathname: '/products/7', guarded: true }, 'card'],
    // A kept session may be restored: the screens decide.
    ['with a session kept, at the sign-in address', { sessionKept: true }, 'screens'],
    ['with a session kept, at the dashboard', { sessionKept: true, pathname: '/', guarded: true }, 'screens'],
    ['at an unknown address', { pathname: '/nowhere' }, 'screens'],
    ['before setup is complete', { setupComplete: false }, 'screens'],
    // Not read: the failure, whatever else holds.
    ['the settings not read', { settingsError: 'Request failed: 503', setupComplete: false }, 'settingsFailed'],
    ['the settings not read, a session kept', { settingsError: 'Database is busy', sessionKept: true }, 'settingsFailed'],
    ['the settings not read, at the dashboard', { settingsError: 'Database is busy', pathname: '/', guarded: true }, 'settingsFailed'],
  ])('%s', (_, change, face) => {
    expect(coldStartFace({ ...cold, ...change })).toBe(face);
  });
});

describe('the failure texts', () => {
  test.each([
    [settingsFailureText, 'Request failed: 503', "Could not read the shop's settings: Request failed: 503"],
    [restoreFailureText, 'Database is busy', 'Could not restore the signed-in user: Database is busy'],
  ])('%#', (text, error, shown) => {
    expect(text(error)).toBe(shown);
  });
});
