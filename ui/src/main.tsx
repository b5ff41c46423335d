// The page's start: hook the window's error events to the recorder, then render.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { listenForUncaughtErrors, logFrontendError } from './shell/errors';
import { api } from './shell/api';
import { fontFaceRules } from './shell/fonts';
import { App } from './app/App';

listenForUncaughtErrors(window);

// The faces are the same under either theme: they go to the browser as they are, not
// through the theme's style engine, which would parse every range of every face first.
const faces = document.createElement('style');
faces.textContent = fontFaceRules;
document.head.append(faces);

// Every screen, sign-in first, waits for the settings: ask for them now, so that the
// answer comes while React renders its first pass rather than after it.
const settingsLoad = api.settings.getAll();
// Its failure is handled where it is awaited, which may be after it arrives.
settingsLoad.catch(() => undefined);

try {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App settingsLoad={settingsLoad} />
    </StrictMode>,
  );
} catch (error) {
  logFrontendError('render', error);
  throw error;
}
