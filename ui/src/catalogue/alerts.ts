// The catalogue screens report a refused save in the engine's message box, as
// "Error: " followed by the back end's text.

import { rejectionText } from '../shell/errors';

export function errorMessage(reason: unknown, fallback: string): string {
  return 'Error: ' + rejectionText(reason, fallback);
}

export function alertError(reason: unknown, fallback: string): void {
  window.alert(errorMessage(reason, fallback));
}
