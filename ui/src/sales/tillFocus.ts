// Where the next scan lands. A scanner types into whatever has the focus, so after any
// of the till's own controls, and once any dialog opened from the till has closed, the
// focus goes back to the code field: never to the page or to the dialog's opener.

import { createContext, useContext, useEffect, useRef } from 'react';

/** Puts the focus in the till's code field. Away from the till it does nothing. */
export const BackToCode = createContext<() => void>(() => undefined);

export function useBackToCode(): () => void {
  return useContext(BackToCode);
}

/**
 * Runs `then` once `open` turns false. The effect runs after the dialog's own focus
 * handling, which hands the focus to its opener (or to the page's body when the opener
 * has gone), and before the next key is handled.
 */
export function useAfterClose(open: boolean, then: () => void): void {
  const wasOpen = useRef(open);
  useEffect(() => {
    if (wasOpen.current && !open) then();
    wasOpen.current = open;
  }, [open, then]);
}

/** Once the dialog `open` tells of has closed, the code field takes the focus. */
export function useBackToCodeOnClose(open: boolean): void {
  useAfterClose(open, useBackToCode());
}
