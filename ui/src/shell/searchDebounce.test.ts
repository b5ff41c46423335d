import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createDebouncedReport } from './searchDebounce';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('search box reports', () => {
  test('four keystrokes 100 ms apart give one report, 300 ms after the last', () => {
    const reports: string[] = [];
    const r = createDebouncedReport((t) => reports.push(t));
    for (const text of ['a', 'ab', 'abc', 'abcd']) {
      r.typed(text, 300);
      vi.advanceTimersByTime(100);
    }
    expect(reports).toEqual([]);
    vi.advanceTimersByTime(199);
    expect(reports).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(reports).toEqual(['abcd']);
    vi.advanceTimersByTime(10_000);
    expect(reports).toEqual(['abcd']);
  });

  test('clearing within the quiet time reports "" at once and drops the typed text', () => {
    const reports: string[] = [];
    const r = createDebouncedReport((t) => reports.push(t));
    r.typed('milk', 300);
    vi.advanceTimersByTime(150);
    r.cleared();
    expect(reports).toEqual(['']);
    vi.advanceTimersByTime(10_000);
    expect(reports).toEqual(['']);
  });

  test('a custom quiet time and cancel on unmount', () => {
    const reports: string[] = [];
    const r = createDebouncedReport((t) => reports.push(t));
    r.typed('x', 50);
    vi.advanceTimersByTime(50);
    r.typed('xy', 50);
    r.cancel();
    vi.advanceTimersByTime(1000);
    expect(reports).toEqual(['x']);
  });
});
