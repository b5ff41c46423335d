// The quiet-time report behind the search box: only the last text of a burst of
// typing is reported, once, after the typing has paused.

export interface DebounceTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: DebounceTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function createDebouncedReport(report: (text: string) => void, timers: DebounceTimers = realTimers) {
  let pending: unknown = undefined;
  const cancel = () => {
    if (pending !== undefined) timers.clearTimeout(pending);
    pending = undefined;
  };
  return {
    /** A keystroke: report `text` after `ms` of quiet, replacing any pending report. */
    typed(text: string, ms: number) {
      cancel();
      pending = timers.setTimeout(() => {
        pending = undefined;
        report(text);
      }, ms);
    },
    /** The clear button: drop what is pending and report "" now. */
    cleared() {
      cancel();
      report('');
    },
    cancel,
  };
}
