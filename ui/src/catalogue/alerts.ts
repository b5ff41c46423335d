// The catalogue screens report a refused save in the engine's message box, as
// "Error: " followed by the back end's text.

import { useState } from 'react';
import { rejectionText } from '../shell/errors';

export function errorMessage(reason: unknown, fallback: string): string {
  return 'Error: ' + rejectionText(reason, fallback);
}

export function alertError(reason: unknown, fallback: string): void {
  window.alert(errorMessage(reason, fallback));
}

/**
 * A dialog's save: runs the command while `saving` is shown; a refusal is shown in
 * the message box and answers false, so the dialog stays open.
 */
export function useDialogSave(fallback: string) {
  const [saving, setSaving] = useState(false);
  const run = async (command: () => Promise<unknown>): Promise<boolean> => {
    setSaving(true);
    try {
      await command();
      return true;
    } catch (reason) {
      alertError(reason, fallback);
      return false;
    } finally {
      setSaving(false);
    }
  };
  return { saving, run };
}
