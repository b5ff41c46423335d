// React and the screens, started behind the sign-in card the start-up script stood or
// at once when the window opens on anything else.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { logFrontendError } from '../shell/errors';
import { App } from './App';

/** Renders the application into `root`; `settingsLoad` is the settings load sent as the page started. */
export function startApp(root: HTMLElement, settingsLoad: Promise<unknown>): void {
  try {
    createRoot(root).render(
      <StrictMode>
        <App settingsLoad={settingsLoad} />
      </StrictMode>,
    );
  } catch (error) {
    logFrontendError('render', error);
    throw error;
  }
}
