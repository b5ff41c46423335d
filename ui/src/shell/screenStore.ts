// The state of a dialog kept outside React: the dialog's plain functions change it, unit
// tests drive those functions without a browser, and the dialog's hook shows it through
// `useScreenStore`. A change is seen at once by the next call, so a second Enter pressed
// before the screen has drawn the first one's busy flag still finds it set.

import { useSyncExternalStore } from 'react';

export interface ScreenStore<S> {
  get: () => S;
  set: (patch: Partial<S> | ((state: S) => Partial<S>)) => void;
  subscribe: (listener: () => void) => () => void;
}

export function createScreenStore<S extends object>(initial: S): ScreenStore<S> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set: (patch) => {
      const change = typeof patch === 'function' ? patch(state) : patch;
      state = { ...state, ...change };
      for (const listener of listeners) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function useScreenStore<S>(store: ScreenStore<S>): S {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
