// The application's root: the settings and the session, the hash router, and the
// start gate. The sign-in card stands on its own; the screens (the component library,
// the theme and the route table) load behind it, or at once when the window opens on
// anything else.

import { lazy, Suspense, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { HashRouter, matchPath, Navigate, useLocation } from 'react-router-dom';
import { AppSettingsProvider, useAppSettings } from '../accounts/AppSettingsContext';
import { AuthProvider, useAuth } from '../accounts/AuthContext';
import { LoginPage } from '../accounts/LoginPage';
import { leaveSignInCard } from '../accounts/signInCard';
import { RenderErrorBoundary } from '../shell/RenderErrorBoundary';
import { showWindowAfterDelay } from '../shell/windowFit';
import { layoutRoutes } from './routeTable';
import { restoreFailureText, settingsFailureText, startFace } from './startFace';
import { leaveStartFailure, standStartFailure } from './startFailure';

const loadScreens = () => import('./routes');
const ThemedScreens = lazy(() => loadScreens().then((m) => ({ default: m.ThemedScreens })));
const ThemedErrorPage = lazy(() => loadScreens().then((m) => ({ default: m.ThemedErrorPage })));
const ThemedSampleDataNotice = lazy(() => loadScreens().then((m) => ({ default: m.ThemedSampleDataNotice })));

// How long the sign-in card stands alone before the screens' code is fetched behind
// it: long enough for the card to be drawn and take keys, far shorter than typing a
// user name and a password.
const SCREENS_BEHIND_CARD_MS = 400;

const isGuarded = (pathname: string) => layoutRoutes.some(({ path }) => matchPath(path, pathname) !== null);

/** A read the start depends on failed: the failure card, whose retry reads again. */
function StartFailure({ text, themeMode, retry }: { text: string; themeMode?: string; retry: () => Promise<unknown> }) {
  useLayoutEffect(() => {
    standStartFailure({ text, themeMode, retry });
  }, [text, themeMode, retry]);
  useLayoutEffect(() => leaveStartFailure, []);
  return null;
}

function StartGate() {
  const { isLoading: authLoading, isAuthenticated, restoreError, retryRestore } = useAuth();
  const { isLoading: settingsLoading, loadError, isSetupComplete, settings, refreshSettings } = useAppSettings();
  const { pathname } = useLocation();
  const loading = authLoading || settingsLoading;
  const face = startFace({
    loading,
    settingsError: loadError,
    setupComplete: isSetupComplete,
    restoreError,
    authenticated: isAuthenticated,
    pathname,
    guarded: isGuarded(pathname),
  });

  // A failed sample load is reported only after the wizard has stood in this page load.
  const [wizardShown, setWizardShown] = useState(false);
  if (!wizardShown && !loading && loadError === null && !isSetupComplete) setWizardShown(true);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    showWindowAfterDelay();
  }, []);

  // The card the start-up script stood goes with the first face that is not the card.
  useEffect(() => {
    if (face === 'screens' || face === 'toDashboard' || face === 'settingsFailed' || face === 'restoreFailed') leaveSignInCard();
  }, [face]);

  useEffect(() => {
    if (face !== 'signIn') return;
    const timer = setTimeout(() => void loadScreens().catch(() => undefined), SCREENS_BEHIND_CARD_MS);
    return () => clearTimeout(timer);
  }, [face]);

  switch (face) {
    case 'wait':
      return null;
    case 'settingsFailed':
      return <StartFailure text={settingsFailureText(loadError ?? '')} retry={refreshSettings} />;
    case 'restoreFailed':
      return <StartFailure text={restoreFailureText(restoreError ?? '')} themeMode={settings.theme_mode} retry={retryRestore} />;
    case 'toDashboard':
      return <Navigate to="/" replace />;
    case 'toSignIn':
      return <Navigate to="/login" replace />;
    case 'signIn':
      return (
        <RenderErrorBoundary
          fallback={
            <Suspense fallback={null}>
              <ThemedErrorPage />
            </Suspense>
          }
        >
          <LoginPage />
          {wizardShown && (
            <Suspense fallback={null}>
              <ThemedSampleDataNotice />
            </Suspense>
          )}
        </RenderErrorBoundary>
      );
    case 'screens':
      return (
        <Suspense fallback={null}>
          <ThemedScreens wizardShown={wizardShown} />
        </Suspense>
      );
  }
}

/** The application; `settingsLoad` is the settings load the page sent as it started. */
export function App({ settingsLoad }: { settingsLoad?: Promise<unknown> }) {
  return (
    <AppSettingsProvider firstLoad={settingsLoad}>
      <AuthProvider>
        <HashRouter>
          <StartGate />
        </HashRouter>
      </AuthProvider>
    </AppSettingsProvider>
  );
}
