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
