// The page's start: hook the window's error events to the recorder, then render.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { listenForUncaughtErrors, logFrontendError } from './shell/errors';
import { App } from './app/routes';

listenForUncaughtErrors(window);

try {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
} catch (error) {
  logFrontendError('render', error);
  throw error;
}
