// Window sizing from the page. Before sign-in the screen is one card and the
// window wraps around it, centred; after sign-in the main layout fills a
// maximised window. The page shows the window at most once per page load.
//
// Every window operation goes through the shell ("plugin:window|<op>"). Sizes
// the shell reports are physical pixels, sizes we send are logical pixels.
// Any failing operation ends the step it belongs to; nothing is reported. Served
// to a browser the page has no window to work on and asks for nothing.

import { invoke as bridgeInvoke, inDesktopWindow, type Invoke } from './transport';

export interface Size {
  width: number;
  height: number;
}

export interface MonitorInfo {
  /** Physical pixels. */
  size: Size;
  /** The part of the monitor the windows may take (less its panels), physical pixels, when the shell says. */
  workArea?: Size;
  scaleFactor: number;
}

/** Added on each side of the card. */
export const CARD_PADDING = 24;
/** Smallest fitted size, and the minimum set before every fit. */
export const MIN_CARD_WINDOW: Size = { width: 360, height: 240 };
/** The fitted window takes at most this share of the monitor in each dimension. */
export const SCREEN_SHARE = 0.92;
/** A new fit is applied only when it moves at least this far in one dimension. */
export const CHANGE_THRESHOLD = 12;
/** Quiet time after a card size change, and the cool-down after a fit. */
export const QUIET_MS = 90;
/** The main layout's minimum, on a screen that holds it (see mainLayoutMinimum). */
export const MAIN_LAYOUT_MIN: Size = { width: 1024, height: 700 };
export const DELAYED_SHOW_MS = 2500;

/** Frame thickness in logical pixels from the physical outer and inner sizes. */
export function frameSize(outer: Size, inner: Size, scaleFactor: number): Size {
  return {
    width: Math.max(0, outer.width / scaleFactor - inner.width / scaleFactor),
    height: Math.max(0, outer.height / scaleFactor - inner.height / scaleFactor),
  };
}

/**
 * The window size (logical) that wraps a card: card (rounded up) + padding +
 * frame, capped at a share of the monitor when one is known, and never below
 * the smallest card window.
 */
export function fittedWindowSize(card: Size, frame: Size, monitor: MonitorInfo | null): Size {
  let width = Math.ceil(card.width) + 2 * CARD_PADDING + frame.width;
  let height = Math.ceil(card.height) + 2 * CARD_PADDING + frame.height;
  if (monitor) {
    const scale = monitor.scaleFactor;
    width = Math.min(width, Math.floor((monitor.size.width / scale) * SCREEN_SHARE));
    height = Math.min(height, Math.floor((monitor.size.height / scale) * SCREEN_SHARE));
  }
  return {
    width: Math.max(width, MIN_CARD_WINDOW.width),
    height: Math.max(height, MIN_CARD_WINDOW.height),
  };
}

/**
 * The minimum size (logical) for the main layout: 1024 x 700, but never more than the
 * monitor's work area (its whole size when the shell names none) less the window's frame.
 * A window with a larger minimum hangs off a small screen (1024 x 600 till terminals),
 * taking the bottom of every screen out of the mouse's reach; the screens scroll instead.
 */
export function mainLayoutMinimum(frame: Size, monitor: MonitorInfo | null): Size {
  if (!monitor) return { ...MAIN_LAYOUT_MIN };
  const area = monitor.workArea ?? monitor.size;
  const fit = (wanted: number, room: number, edge: number) => Math.max(1, Math.min(wanted, Math.floor(room / monitor.scaleFactor - edge)));
  return {
    width: fit(MAIN_LAYOUT_MIN.width, area.width, frame.width),
    height: fit(MAIN_LAYOUT_MIN.height, area.height, frame.height),
  };
}

/** Whether `next` is worth applying after `last` (nothing applied yet: always). */
export function worthApplying(last: Size | null, next: Size): boolean {
  if (!last) return true;
  return Math.abs(next.width - last.width) >= CHANGE_THRESHOLD || Math.abs(next.height - last.height) >= CHANGE_THRESHOLD;
}

function asSize(value: unknown): Size {
  const v = value as Partial<Size> | null;
  if (!v || typeof v.width !== 'number' || typeof v.height !== 'number') throw new Error('not a size');
  return { width: v.width, height: v.height };
}

function asMonitor(value: unknown): MonitorInfo | null {
  if (value === null || value === undefined) return null;
  const v = value as { size?: unknown; workArea?: { size?: unknown } | null; scaleFactor?: unknown };
  const scaleFactor = typeof v.scaleFactor === 'number' && v.scaleFactor > 0 ? v.scaleFactor : 1;
  const monitor: MonitorInfo = { size: asSize(v.size), scaleFactor };
  if (v.workArea) monitor.workArea = asSize(v.workArea.size);
  return monitor;
}

export interface Timers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  /** Resolves after `ms`: used while waiting for the window manager. */
  sleep(ms: number): Promise<void>;
}

const realTimers: Timers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  sleep: (ms) => new Promise((resolve) => globalThis.setTimeout(resolve, ms)),
};

/** How long a fit waits at most for the window manager to report an unmaximised window. */
export const UNMAXIMIZE_WAIT_MS = 2000;
const UNMAXIMIZE_POLL_MS = 50;

/**
 * The window operations of one page load, over a given bridge; with none (the page
 * served to a browser) every one of them does nothing.
 */
export function createWindowControl(invoke: Invoke | null, timers: Timers = realTimers) {
  const op = (name: string, args: Record<string, unknown> = {}) => (invoke ? invoke('plugin:window|' + name, args) : Promise.resolve(null));
  let shown = false;

  async function showWindowOnce(): Promise<void> {
    if (shown || !invoke) return;
    shown = true;
    await op('show');
  }

  function showWindowAfterDelay(): void {
    if (!invoke) return;
    timers.setTimeout(() => {
      showWindowOnce().catch(() => {});
    }, DELAYED_SHOW_MS);
  }

  /** The window's frame in logical pixels, from the sizes the shell reports. */
  async function frame(): Promise<Size> {
    const scale = Number(await op('scale_factor')) || 1;
    const outer = asSize(await op('outer_size'));
    const inner = asSize(await op('inner_size'));
    return frameSize(outer, inner, scale);
  }

  async function maximizeMainWindow(): Promise<void> {
    if (!invoke) return;
    try {
      const edges = await frame();
      const monitor = asMonitor(await op('current_monitor'));
      await op('set_min_size', { ...mainLayoutMinimum(edges, monitor) });
      await op('maximize');
      await showWindowOnce();
    } catch {
      // The layout works in any window size.
    }
  }

  /**
   * One card's fitting: `measure` gives the card's laid-out size, or null
   * once the card is gone. Call `request` on every size change of the card,
   * `fit` once at mount and `dispose` when the card goes.
   */
  function cardFitter(measure: () => Size | null) {
    let disposed = false;
    let busy = false;
    let pending: unknown = undefined;
    let last: Size | null = null;

    async function fit(): Promise<void> {
      if (!invoke || disposed || busy || !measure()) return;
      busy = true;
      try {
        if ((await op('is_maximized')) === true) {
          await op('unmaximize');
          // Window managers restore a window asynchronously; its sizes (and so the
          // frame we derive from them) mean something only once that is done.
          for (let waited = 0; waited < UNMAXIMIZE_WAIT_MS; waited += UNMAXIMIZE_POLL_MS) {
            await timers.sleep(UNMAXIMIZE_POLL_MS);
            if ((await op('is_maximized')) !== true) break;
          }
          await timers.sleep(QUIET_MS);
        }
        const edges = await frame();
        const card = measure();
        if (!card) return;
        const monitor = asMonitor(await op('current_monitor'));
        const size = fittedWindowSize(card, edges, monitor);
        if (!worthApplying(last, size)) return;
        last = size;
        await op('set_min_size', { ...MIN_CARD_WINDOW });
        await op('set_size', { ...size });
        await op('center');
        await showWindowOnce();
      } catch {
        // The window stays as the last step that worked left it.
      } finally {
        timers.setTimeout(() => {
          busy = false;
        }, QUIET_MS);
      }
    }

    function request(): void {
      if (pending !== undefined) timers.clearTimeout(pending);
      pending = timers.setTimeout(() => {
        pending = undefined;
        void fit();
      }, QUIET_MS);
    }

    function dispose(): void {
      disposed = true;
      if (pending !== undefined) timers.clearTimeout(pending);
      pending = undefined;
    }

    return { fit, request, dispose, lastApplied: () => last };
  }

  return { showWindowOnce, showWindowAfterDelay, maximizeMainWindow, cardFitter };
}

const control = createWindowControl(inDesktopWindow ? bridgeInvoke : null);

/** Shows the window the first time it is called in this page load. */
export const showWindowOnce = control.showWindowOnce;
/** Shows the window 2.5 s from now in any case (failures ignored). */
export const showWindowAfterDelay = control.showWindowAfterDelay;
/** Minimum 1024 x 700 (or what the screen holds), maximised, shown; never rejects. */
export const maximizeMainWindow = control.maximizeMainWindow;

function measureElement(element: Element): Size | null {
  if (!element.isConnected) return null;
  const box = element.getBoundingClientRect();
  return { width: Math.ceil(box.width), height: Math.ceil(box.height) };
}

/** Fits the window around `element` and keeps it fitted; the returned call stops that. */
export function fitWindowToCard(element: HTMLElement): () => void {
  if (!inDesktopWindow) return () => {};
  const fitter = control.cardFitter(() => measureElement(element));
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => fitter.request()) : null;
  observer?.observe(element);
  void fitter.fit();
  return () => {
    fitter.dispose();
    observer?.disconnect();
  };
}
