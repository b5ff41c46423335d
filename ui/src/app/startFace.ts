// What the window shows first, decided before the screens' code is loaded: the
// sign-in card stands on its own; everything else waits for the screens.

export type StartFace =
  /** The session or the settings are still being read: nothing yet. */
  | 'wait'
  /** The sign-in card. */
  | 'signIn'
  /** A signed-out user at a signed-in screen's address: to the sign-in card. */
  | 'toSignIn'
  /** A signed-in user at the sign-in address: to the dashboard. */
  | 'toDashboard'
  /** The screens (with the first-run wizard while setup is not complete). */
  | 'screens';

export interface StartState {
  loading: boolean;
  setupComplete: boolean;
  authenticated: boolean;
  pathname: string;
  /** Whether `pathname` is one of the screens behind the sign-in guard. */
  guarded: boolean;
}

export function startFace({ loading, setupComplete, authenticated, pathname, guarded }: StartState): StartFace {
  if (loading) return 'wait';
  // Until setup is complete the wizard stands at every address.
  if (!setupComplete) return 'screens';
  if (pathname === '/login') return authenticated ? 'toDashboard' : 'signIn';
  if (!authenticated && guarded) return 'toSignIn';
  return 'screens';
}

/**
 * Whether `pathname` is one of the route `paths`, matched as the router matches a
 * route: letters in either case, trailing slashes allowed, a `:name` part standing for
 * one part of any text. The start-up script decides with it before the router loads.
 */
export function matchesRoute(paths: readonly string[], pathname: string): boolean {
  if (!pathname.startsWith('/')) return false;
  const parts = pathname.replace(/\/+$/, '').split('/').slice(1);
  return paths.some((path) => {
    const want = path === '/' ? [] : path.split('/').slice(1);
    if (want.length !== parts.length) return false;
    return want.every((w, k) => (w.startsWith(':') ? parts[k] !== '' : w.toLowerCase() === parts[k].toLowerCase()));
  });
}

export interface ColdStart {
  /** Whether setup is complete, from the settings as they were read at start. */
  setupComplete: boolean;
  /** Whether a session is kept in the window's storage (a restore would be tried). */
  sessionKept: boolean;
  pathname: string;
  guarded: boolean;
}

/**
 * Whether the start-up script stands the sign-in card itself, before the screens'
 * code and React are loaded: exactly when the start gate would show the card (or send
 * to it) with nobody to restore. Everything else starts the screens at once.
 */
export function cardStandsFirst({ setupComplete, sessionKept, pathname, guarded }: ColdStart): boolean {
  if (sessionKept) return false;
  const face = startFace({ loading: false, setupComplete, authenticated: false, pathname, guarded });
  return face === 'signIn' || face === 'toSignIn';
}
