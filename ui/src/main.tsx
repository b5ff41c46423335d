// The page's start: hook the window's error events to the recorder and ask for the
// settings; then, when the window opens on the sign-in card with nobody to restore,
// stand the card alone (React and the screens load behind it), else start the screens.
import { AUTH_MODE_KEY, TOKEN_KEY } from './accounts/authState';
import { defaultAppSettings, mergeLoaded, settingsFlags } from './accounts/settingsState';
import { standSignInCard } from './accounts/signInCard';
import { layoutRoutes } from './app/routeTable';
import { cardStandsFirst, matchesRoute } from './app/startFace';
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
const settingsLoad = api.settings.getAll();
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
async function standCardFirst(reply: unknown): Promise<boolean> {
  const settings = mergeLoaded(defaultAppSettings, reply);
  const pathname = hashPath();
  const first = cardStandsFirst({
    setupComplete: settingsFlags(settings).isSetupComplete,
    sessionKept: kept,
    pathname,
    guarded: matchesRoute(
      layoutRoutes.map((r) => r.path),
      pathname,
    ),
  });
  if (!first) return false;
  await cardFaces;
  if (pathname !== '/login') window.history.replaceState(window.history.state, '', '#/login');
  standSignInCard({ themeMode: settings.theme_mode, cloudAvailable: false }, null, startScreens);
  showWindowAfterDelay();
  return true;
}

settingsLoad
  .then(
    async (reply) => {
      let first = false;
      try {
        first = await standCardFirst(reply);
      } catch (error) {
        // The screens' sign-in route draws the card again, or shows what failed.
        logFrontendError('render', error);
      }
      if (!first) return startScreens();
      setTimeout(() => void startScreens().catch(() => undefined), APP_BEHIND_CARD_MS);
    },
    () => startScreens(),
  )
  .catch(() => undefined);
