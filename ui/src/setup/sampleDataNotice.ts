// A failed sample load outlives the wizard: the wizard is replaced by the routes as
// soon as setup is stored, before the load answers. Its text is kept here until the
// notice on the next screen is closed.
import { useSyncExternalStore } from 'react';

type Listener = () => void;

export function createNoticeStore() {
  let text = '';
  const listeners = new Set<Listener>();
  const set = (next: string) => {
    if (next === text) return;
    text = next;
    for (const listener of [...listeners]) listener();
  };
  return {
    get: () => text,
    report: (next: string) => set(next),
    dismiss: () => set(''),
    subscribe(listener: Listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export const sampleDataNotice = createNoticeStore();

export function useSampleDataNotice(): string {
  return useSyncExternalStore(sampleDataNotice.subscribe, sampleDataNotice.get, sampleDataNotice.get);
}
