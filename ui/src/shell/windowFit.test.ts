import { describe, expect, test } from 'vitest';
import { createWindowControl, fittedWindowSize, frameSize, mainLayoutMinimum, worthApplying, type Size, type Timers } from './windowFit';

describe('fittedWindowSize', () => {
  const bigMonitor = { size: { width: 3840, height: 2160 }, scaleFactor: 1 };
  test.each([
    {
      name: '400x300 card, 16x39 frame, large monitor',
      card: { width: 400, height: 300 },
      frame: { width: 16, height: 39 },
      monitor: bigMonitor,
      want: { width: 464, height: 387 },
    },
    {
      name: 'fractional card sizes are rounded up first',
      card: { width: 399.2, height: 299.01 },
      frame: { width: 16, height: 39 },
      monitor: bigMonitor,
      want: { width: 464, height: 387 },
    },
    {
      name: 'tall card on a 1.5-scale monitor 2160 px high: capped at 1324',
      card: { width: 400, height: 3000 },
      frame: { width: 0, height: 0 },
      monitor: { size: { width: 3840, height: 2160 }, scaleFactor: 1.5 },
      want: { width: 448, height: 1324 },
    },
    {
      name: 'wide card capped at 92 % of the logical width',
      card: { width: 2000, height: 300 },
      frame: { width: 0, height: 0 },
      monitor: { size: { width: 1920, height: 1080 }, scaleFactor: 1 },
      want: { width: 1766, height: 348 },
    },
    {
      name: 'tiny card: at least 360x240',
      card: { width: 10, height: 10 },
      frame: { width: 0, height: 0 },
      monitor: bigMonitor,
      want: { width: 360, height: 240 },
    },
    {
      name: 'the minimum wins over a cap below it',
      card: { width: 400, height: 300 },
      frame: { width: 0, height: 0 },
      monitor: { size: { width: 300, height: 200 }, scaleFactor: 1 },
      want: { width: 360, height: 240 },
    },
    {
      name: 'no monitor: no cap',
      card: { width: 5000, height: 4000 },
      frame: { width: 10.5, height: 30 },
      monitor: null,
      want: { width: 5058.5, height: 4078 },
    },
  ])('$name', ({ card, frame, monitor, want }) => {
    expect(fittedWindowSize(card, frame, monitor)).toEqual(want);
  });
});

describe('frameSize', () => {
  test.each([
    [{ width: 464, height: 387 }, { width: 448, height: 348 }, 1, { width: 16, height: 39 }],
    [{ width: 696, height: 580.5 }, { width: 672, height: 522 }, 1.5, { width: 16, height: 39 }],
    [{ width: 400, height: 300 }, { width: 410, height: 300 }, 1, { width: 0, height: 0 }], // never negative
  ])('outer %o inner %o scale %s', (outer, inner, scale, want) => {
    expect(frameSize(outer, inner, scale)).toEqual(want);
  });
});

describe('mainLayoutMinimum', () => {
  const frame = { width: 0, height: 19 };
  test.each([
    {
      name: 'a screen that holds 1024 x 700',
      monitor: { size: { width: 1366, height: 768 }, scaleFactor: 1 },
      want: { width: 1024, height: 700 },
    },
    { name: 'no monitor known', monitor: null, want: { width: 1024, height: 700 } },
    {
      name: 'a 1024 x 600 screen: the height the frame leaves',
      monitor: { size: { width: 1024, height: 600 }, scaleFactor: 1 },
      want: { width: 1024, height: 581 },
    },
    {
      name: 'the work area, not the whole screen, when the shell names it',
      monitor: { size: { width: 1024, height: 600 }, workArea: { width: 1024, height: 568 }, scaleFactor: 1 },
      want: { width: 1024, height: 549 },
    },
    {
      name: 'a 2x monitor of 1600 x 1200 physical pixels is 800 x 600 logical',
      monitor: { size: { width: 1600, height: 1200 }, scaleFactor: 2 },
      want: { width: 800, height: 581 },
    },
  ])('$name', ({ monitor, want }) => {
    expect(mainLayoutMinimum(frame, monitor)).toEqual(want);
  });
});

describe('worthApplying', () => {
  const last = { width: 464, height: 387 };
  test.each([
    [null, last, true],
    [last, { width: 474, height: 392 }, false], // +10 / +5
    [last, { width: 476, height: 387 }, true], // +12 wide
    [last, { width: 464, height: 375 }, true], // -12 high
    [last, { width: 475.9, height: 398.9 }, false],
  ])('%o -> %o: %s', (before, next, want) => {
    expect(worthApplying(before, next)).toBe(want);
  });
});

// ---- the fit against a fake window -----------------------------------------

interface FakeWindow {
  maximized: boolean;
  scale: number;
  frame: Size;
  inner: Size;
  monitor: { size: Size; workArea?: { position: { x: number; y: number }; size: Size }; scaleFactor: number } | null;
  failing?: string;
}

function fakeShell(win: FakeWindow) {
  const calls: string[] = [];
  const invoke = async (name: string, args: Record<string, unknown>) => {
    const op = name.replace('plugin:window|', '');
    calls.push(Object.keys(args).length ? `${op} ${args.width}x${args.height}` : op);
    if (op === win.failing) throw `${op} failed`;
    switch (op) {
      case 'is_maximized':
        return win.maximized;
      case 'unmaximize':
        win.maximized = false;
        return null;
      case 'maximize':
        win.maximized = true;
        return null;
      case 'scale_factor':
        return win.scale;
      case 'inner_size':
        return { width: win.inner.width * win.scale, height: win.inner.height * win.scale };
      case 'outer_size':
        return { width: (win.inner.width + win.frame.width) * win.scale, height: (win.inner.height + win.frame.height) * win.scale };
      case 'current_monitor':
        return win.monitor ? { name: null, position: { x: 0, y: 0 }, ...win.monitor } : null;
      case 'set_size':
        win.inner = { width: args.width as number, height: args.height as number };
        return null;
      default:
        return null;
    }
  };
  return { invoke, calls };
}

/** Timers run only when the test says so. */
function manualTimers() {
  let next = 1;
  const due = new Map<number, { fn: () => void; ms: number }>();
  const slept: number[] = [];
  const timers: Timers = {
    setTimeout: (fn, ms) => {
      due.set(next, { fn, ms });
      return next++;
    },
    clearTimeout: (h) => {
      due.delete(h as number);
    },
    sleep: async (ms) => {
      slept.push(ms);
    },
  };
  const runAll = (ms?: number) => {
    for (const [h, t] of [...due])
      if (ms === undefined || t.ms === ms) {
        due.delete(h);
        t.fn();
      }
  };
  return { timers, runAll, slept, pending: () => [...due.values()].map((t) => t.ms) };
}

const window0 = (): FakeWindow => ({
  maximized: false,
  scale: 1,
  frame: { width: 16, height: 39 },
  inner: { width: 620, height: 430 },
  monitor: { size: { width: 1920, height: 1080 }, scaleFactor: 1 },
});

describe('fitting a card', () => {
  test('fits, centres and shows once; a maximised window is unmaximised first', async () => {
    const win = { ...window0(), maximized: true };
    const shell = fakeShell(win);
    const t = manualTimers();
    const control = createWindowControl(shell.invoke, t.timers);
    const fitter = control.cardFitter(() => ({ width: 400, height: 300 }));
    await fitter.fit();
    expect(shell.calls).toEqual([
      'is_maximized',
      'unmaximize',
      'is_maximized',
      'scale_factor',
      'outer_size',
      'inner_size',
      'current_monitor',
      'set_min_size 360x240',
      'set_size 464x387',
      'center',
      'show',
    ]);
    expect(win.maximized).toBe(false);
    expect(t.slept).toEqual([50, 90]); // polled once, then the quiet time

    // A second card in the same page load fits again but does not show again.
    t.runAll();
    shell.calls.length = 0;
    await control.cardFitter(() => ({ width: 500, height: 300 })).fit();
    expect(shell.calls.filter((c) => c === 'show')).toEqual([]);
    expect(shell.calls).toContain('set_size 564x387');
  });

  test('a slow window manager: sizes are read only once the window reports unmaximised', async () => {
    const win = { ...window0(), maximized: true, inner: { width: 1280, height: 781 }, frame: { width: 0, height: 19 } };
    const shell = fakeShell(win);
    const real = shell.invoke;
    let pendingPolls = 3;
    const invoke = async (name: string, args: Record<string, unknown>) => {
      if (name === 'plugin:window|unmaximize') {
        shell.calls.push('unmaximize');
        return null; // takes effect after three polls
      }
      if (name === 'plugin:window|is_maximized' && win.maximized && pendingPolls-- === 0) {
        win.maximized = false;
        win.inner = { width: 464, height: 387 };
        win.frame = { width: 16, height: 39 };
      }
      return real(name, args);
    };
    const t = manualTimers();
    await createWindowControl(invoke, t.timers)
      .cardFitter(() => ({ width: 400, height: 300 }))
      .fit();
    expect(shell.calls.filter((c) => c === 'is_maximized')).toHaveLength(4); // once, then three polls
    expect(shell.calls).toContain('set_size 464x387');
  });

  test('a window that never reports unmaximised is fitted after a bounded wait', async () => {
    const win = { ...window0(), maximized: true };
    const shell = fakeShell(win);
    const invoke = async (name: string, args: Record<string, unknown>) =>
      name === 'plugin:window|unmaximize' ? null : shell.invoke(name, args);
    const t = manualTimers();
    await createWindowControl(invoke, t.timers)
      .cardFitter(() => ({ width: 400, height: 300 }))
      .fit();
    expect(t.slept.reduce((a, b) => a + b, 0)).toBe(2000 + 90);
    expect(shell.calls).toContain('set_size 464x387');
  });

  test('small growth is ignored, 12 px is applied; fits are dropped while busy', async () => {
    const shell = fakeShell(window0());
    const t = manualTimers();
    const control = createWindowControl(shell.invoke, t.timers);
    let card = { width: 400, height: 300 };
    const fitter = control.cardFitter(() => card);
    await fitter.fit();
    expect(fitter.lastApplied()).toEqual({ width: 464, height: 387 });

    // Still busy (cool-down not over): dropped without touching the window.
    shell.calls.length = 0;
    card = { width: 500, height: 300 };
    await fitter.fit();
    expect(shell.calls).toEqual([]);
    t.runAll(90);

    card = { width: 410, height: 305 };
    await fitter.fit();
    expect(shell.calls).not.toContain('set_size 474x392');
    expect(fitter.lastApplied()).toEqual({ width: 464, height: 387 });
    t.runAll(90);

    card = { width: 412, height: 300 };
    await fitter.fit();
    expect(shell.calls.slice(-3)).toEqual(['set_min_size 360x240', 'set_size 476x387', 'center']);
  });

  test('size changes wait for 90 ms of quiet; after dispose nothing runs', async () => {
    const shell = fakeShell(window0());
    const t = manualTimers();
    const fitter = createWindowControl(shell.invoke, t.timers).cardFitter(() => ({ width: 400, height: 300 }));
    fitter.request();
    fitter.request();
    fitter.request();
    expect(t.pending()).toEqual([90]); // one timer left of three
    fitter.dispose();
    expect(t.pending()).toEqual([]);
    await fitter.fit();
    expect(shell.calls).toEqual([]);
  });

  test('a failing step ends the fit there; the next fit can still show', async () => {
    const win: FakeWindow = { ...window0(), failing: 'set_size' };
    const shell = fakeShell(win);
    const t = manualTimers();
    const control = createWindowControl(shell.invoke, t.timers);
    const fitter = control.cardFitter(() => ({ width: 400, height: 300 }));
    await expect(fitter.fit()).resolves.toBeUndefined();
    expect(shell.calls.slice(-2)).toEqual(['set_min_size 360x240', 'set_size 464x387']);
    expect(t.pending()).toEqual([90]); // busy is still cleared later
    win.failing = undefined;
    t.runAll();
    await control.showWindowOnce();
    expect(shell.calls.at(-1)).toBe('show');
  });

  test('no monitor: the size is not capped', async () => {
    const shell = fakeShell({ ...window0(), monitor: null });
    const fitter = createWindowControl(shell.invoke, manualTimers().timers).cardFitter(() => ({ width: 3000, height: 2000 }));
    await fitter.fit();
    expect(shell.calls).toContain('set_size 3064x2087');
  });

  test('a card that is gone is not fitted', async () => {
    const shell = fakeShell(window0());
    await createWindowControl(shell.invoke, manualTimers().timers)
      .cardFitter(() => null)
      .fit();
    expect(shell.calls).toEqual([]);
  });
});

describe('showing and maximising', () => {
  test('maximising sets the layout minimum, maximises and shows; the window is shown once', async () => {
    const win = window0();
    const shell = fakeShell(win);
    const t = manualTimers();
    const control = createWindowControl(shell.invoke, t.timers);
    control.showWindowAfterDelay();
    expect(t.pending()).toEqual([2500]);
    await control.maximizeMainWindow();
    expect(shell.calls).toEqual([
      'scale_factor',
      'outer_size',
      'inner_size',
      'current_monitor',
      'set_min_size 1024x700',
      'maximize',
      'show',
    ]);
    t.runAll();
    await control.showWindowOnce();
    expect(shell.calls.filter((c) => c === 'show')).toHaveLength(1);
    expect(win.maximized).toBe(true);
  });

  test('maximising stops at the first failure and never rejects', async () => {
    const shell = fakeShell({ ...window0(), failing: 'maximize' });
    await expect(createWindowControl(shell.invoke, manualTimers().timers).maximizeMainWindow()).resolves.toBeUndefined();
    expect(shell.calls.slice(-2)).toEqual(['set_min_size 1024x700', 'maximize']);
  });

  test("on a 1024 x 600 screen the layout's minimum leaves room for the frame in the work area", async () => {
    const win: FakeWindow = {
      ...window0(),
      monitor: {
        size: { width: 1024, height: 600 },
        workArea: { position: { x: 0, y: 24 }, size: { width: 1024, height: 576 } },
        scaleFactor: 1,
      },
    };
    const shell = fakeShell(win);
    await createWindowControl(shell.invoke, manualTimers().timers).maximizeMainWindow();
    expect(shell.calls).toContain('set_min_size 1008x537'); // 1024 - 16, 576 - 39
    expect(win.maximized).toBe(true);
  });

  test('a failed show is not retried; the delayed show swallows it', async () => {
    const shell = fakeShell({ ...window0(), failing: 'show' });
    const t = manualTimers();
    const control = createWindowControl(shell.invoke, t.timers);
    control.showWindowAfterDelay();
    t.runAll(2500);
    await Promise.resolve();
    await expect(control.showWindowOnce()).resolves.toBeUndefined();
    expect(shell.calls).toEqual(['show']);
  });
});

describe('served to a browser', () => {
  test('no window operation is asked for', async () => {
    const t = manualTimers();
    const control = createWindowControl(null, t.timers);
    control.showWindowAfterDelay();
    expect(t.pending()).toEqual([]);
    await control.maximizeMainWindow();
    await control.showWindowOnce();
    // A fit that started would hold off the next one for the quiet time.
    await control.cardFitter(() => ({ width: 400, height: 300 })).fit();
    expect(t.pending()).toEqual([]);
  });
});
