// The page's start: hook the window's error events to the recorder and ask for the
// settings; then, when the window opens on the sign-in card with nobody to restore,
// stand the card alone (React and the screens load behind it), else start the screens.
// Settings that cannot be read are shown as that, with a way to read them again.
import { AUTH_MODE_KEY, TOKEN_KEY } from './accounts/authState';
import { settingsFlags, settingsRead, type SettingsMap } from './accounts/settingsState';
import { standSignInCard } from './accounts/signInCard';
import { layoutRoutes } from './app/routeTable';
import { coldStartFace, matchesRoute, settingsFailureText } from './app/startFace';
import { leaveStartFailure, standStartFailure } from './app/startFailure';
import { api } from './shell/api';
import { listenForUncaughtErrors, logFrontendError } from './shell/errors';
import { CARD_FAMILY, CARD_WEIGHTS, fontFaceRules } from './shell/fonts';
import { showWindowAfterDelay } from './shell/windowFit';

listenForUncaughtErrors(window);

// The faces are the same under either theme: they go to the browser as they are, not
// through the theme's style engine, which would parse every range of every face first.
const faces = document.createElement('style');
faces.textContent = fontFaceRules;
document.head.append(faces);

// Every screen, sign-in first, waits for the settings: ask for them now, so that the
// answer comes while the page's code is read rather than after it.
// A read that failed is asked again from the failure card; the screens take the one
// that answered.
let settingsLoad: Promise<unknown> = api.settings.getAll();
// Its failure is handled where it is awaited, which may be after it arrives.
settingsLoad.catch(() => undefined);

// The card's three faces are fetched beside this script (index.html); loaded before the
// card is first laid out, that layout does not look for the system's fonts first, which
// costs more than the card itself.
// A face that is slow to come is not waited for long: the card then shows with the
// fallback and changes to the face when it arrives.
const FACES_WAIT_MS = 150;
const cardFaces = Promise.race([
  Promise.all(CARD_WEIGHTS.map((weight) => document.fonts.load(`${weight} 16px '${CARD_FAMILY}'`))),
  new Promise((resolve) => setTimeout(resolve, FACES_WAIT_MS)),
]).catch(() => undefined);

// How long the card stands alone before React and the screens' code are fetched behind
// it: long enough for the card to be drawn and take keys, far shorter than typing a
// user name and a password.
const APP_BEHIND_CARD_MS = 400;

const root = document.getElementById('root')!;
let started: Promise<void> | null = null;

/** Loads React and the screens and renders them, once; a failed load may be tried again. */
function startScreens(): Promise<void> {
  started ??= import('./app/start')
    .then(({ startApp }) => startApp(root, settingsLoad))
    .catch((error: unknown) => {
      started = null;
      logFrontendError('error', error);
      throw error;
    });
  return started;
}

/** The router's address: the part of the hash before any query. */
function hashPath(): string {
  const path = window.location.hash.slice(1).split(/[?#]/)[0];
  return path.startsWith('/') ? path : `/${path}`;
}

function sessionKept(): boolean {
  try {
    return window.sessionStorage.getItem(TOKEN_KEY) !== null || window.localStorage.getItem(AUTH_MODE_KEY) === 'online';
  } catch {
    // Storage that cannot be read: the screens' own restore decides.
    return true;
  }
}

// Read while the settings are on their way: the first read of the window's storage
// waits for the browser to hand it over.
const kept = sessionKept();

/** Whether the card stands first; if so, stands it once its faces are in. */
async function standCardFirst(settings: SettingsMap): Promise<boolean> {
  const pathname = hashPath();
  const face = coldStartFace({
    settingsError: null,
    setupComplete: settingsFlags(settings).isSetupComplete,
    sessionKept: kept,
    pathname,
    guarded: matchesRoute(
      layoutRoutes.map((r) => r.path),
      pathname,
    ),
  });
  if (face !== 'card') return false;
  await cardFaces;
  if (pathname !== '/login') window.history.replaceState(window.history.state, '', '#/login');
  standSignInCard({ themeMode: settings.theme_mode, cloudAvailable: false }, null, startScreens);
  showWindowAfterDelay();
  return true;
}

/** Goes on from settings that were read: the card alone, or the screens. */
async function goOn(settings: SettingsMap): Promise<void> {
  let first = false;
  try {
    first = await standCardFirst(settings);
  } catch (error) {
    // The screens' sign-in route draws the card again, or shows what failed.
    logFrontendError('render', error);
  }
  if (!first) return startScreens();
  setTimeout(() => void startScreens().catch(() => undefined), APP_BEHIND_CARD_MS);
}

/** Waits for `load` and goes on from what it gave; a failed read stands the failure card. */
async function afterRead(load: Promise<unknown>): Promise<void> {
  const read = await load.then(
    (reply) => settingsRead({ reply }),
    (failed: unknown) => settingsRead({ failed }),
  );
  if (read.error !== undefined) {
    console.error('Failed to load settings:', read.error);
    standStartFailure({ text: settingsFailureText(read.error), retry: readAgain });
    showWindowAfterDelay();
    return;
  }
  leaveStartFailure();
  settingsLoad = load;
  return goOn(read.settings);
}

/** The failure card's retry: the settings asked again, and the start goes on from them. */
function readAgain(): Promise<void> {
  const load = api.settings.getAll();
  load.catch(() => undefined);
  return afterRead(load);
}

afterRead(settingsLoad).catch(() => undefined);
