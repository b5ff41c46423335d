// What the window shows first, decided before the screens' code is loaded: the
// sign-in card stands on its own; everything else waits for the screens. A read that
// failed at start (the settings, the signed-in user) is shown as what it is, with a
// way to read again: never taken as a new shop or a signed-out user.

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
  | 'screens'
  /** The settings could not be read: what failed, and a way to read them again. */
  | 'settingsFailed'
  /** The kept sign-in could not be checked: what failed, and a way to check it again. */
  | 'restoreFailed';

export interface StartState {
  loading: boolean;
  /** Why the settings could not be read; null once they were. */
  settingsError: string | null;
  setupComplete: boolean;
  /** Why the kept sign-in could not be checked; null when it was (or none was kept). */
  restoreError: string | null;
  authenticated: boolean;
  pathname: string;
  /** Whether `pathname` is one of the screens behind the sign-in guard. */
  guarded: boolean;
}

export function startFace({
  loading,
  settingsError,
  setupComplete,
  restoreError,
  authenticated,
  pathname,
  guarded,
}: StartState): StartFace {
  if (loading) return 'wait';
  // Only settings that were read can say the shop is new.
  if (settingsError !== null) return 'settingsFailed';
  // Until setup is complete the wizard stands at every address.
  if (!setupComplete) return 'screens';
  if (restoreError !== null) return 'restoreFailed';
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
  /** Why the settings could not be read at start; null when they were. */
  settingsError: string | null;
  /** Whether setup is complete, from the settings as they were read at start. */
  setupComplete: boolean;
  /** Whether a session is kept in the window's storage (a restore would be tried). */
  sessionKept: boolean;
  pathname: string;
  guarded: boolean;
}

/**
 * What the start-up script does with the settings read at start, before the screens'
 * code and React are loaded: shows a failed read with a way to read again; stands the
 * sign-in card itself exactly when the start gate would show the card (or send to it)
 * with nobody to restore; starts the screens for everything else.
 */
export function coldStartFace({
  settingsError,
  setupComplete,
  sessionKept,
  pathname,
  guarded,
}: ColdStart): 'settingsFailed' | 'card' | 'screens' {
  if (settingsError !== null) return 'settingsFailed';
  if (sessionKept) return 'screens';
  const face = startFace({
    loading: false,
    settingsError: null,
    setupComplete,
    restoreError: null,
    authenticated: false,
    pathname,
    guarded,
  });
  return face === 'signIn' || face === 'toSignIn' ? 'card' : 'screens';
}

/** The text of a settings read that failed. */
export function settingsFailureText(error: string): string {
  return `Could not read the shop's settings: ${error}`;
}

/** The text of a kept sign-in that could not be checked. */
export function restoreFailureText(error: string): string {
  return `Could not restore the signed-in user: ${error}`;
}
