import { describe, expect, test } from 'vitest';
import { createErrorRecorder, cutText, errorDetail, errorRecord, listenForUncaughtErrors, rejectionText } from './errors';

describe('the error record', () => {
  test.each([
    ['a command error text', 'unhandledrejection', 'Database is busy', '[unhandledrejection] Database is busy'],
    ['a number', 'error', 42, '[error] 42'],
    ['null', 'error', null, '[error] null'],
    ['a plain object', 'error', { a: 1 }, '[error] [object Object]'],
  ] as const)('%s', (_name, kind, value, expected) => {
    expect(errorRecord(kind, value)).toBe(expected);
  });

  test('an error object gives its message, a line break and its stack', () => {
    const error = new TypeError('x is not a function');
    expect(errorRecord('render', error)).toBe('[render] x is not a function\n' + error.stack);
    const bare = new Error('no stack');
    bare.stack = undefined;
    expect(errorDetail(bare)).toBe('no stack\n');
  });

  test('a value whose text form throws still gives a record', () => {
    const hostile = {
      toString() {
        throw new Error('no');
      },
    };
    expect(errorRecord('error', hostile)).toBe('[error] [object Object]');
  });

  test('a long record keeps exactly its first 2,000 units, kind and blank included', () => {
    const record = errorRecord('error', 'x'.repeat(5000));
    expect(record).toHaveLength(2000);
    expect(record.startsWith('[error] xxx')).toBe(true);
    expect(errorRecord('error', 'x'.repeat(1992))).toHaveLength(2000); // 8 + 1992: no cut
  });

  test.each([
    // "[error] " is 8 units; 1991 x's bring the pair's first half to unit 2000.
    ['a pair across the cut is left out whole', 'x'.repeat(1991) + '😀tail', 1999, 'x'],
    ['a pair just inside the cut stays', 'x'.repeat(1990) + '😀tail', 2000, '😀'],
    ['a lone second half at the cut is not special', 'x'.repeat(1991) + '\udc00tail', 2000, '\udc00'],
  ])('%s', (_name, detail, length, lastChars) => {
    const record = errorRecord('error', detail);
    expect(record).toHaveLength(length);
    expect(record.endsWith(lastChars)).toBe(true);
    expect(record).not.toMatch(/[\ud800-\udbff]$/);
  });

  test('cutText leaves short texts alone', () => {
    expect(cutText('abc', 5)).toBe('abc');
    expect(cutText('abcdef', 3)).toBe('abc');
  });
});

describe('recording', () => {
  test('writes last_frontend_error through the bridge and swallows its failure', async () => {
    const calls: unknown[] = [];
    const record = createErrorRecorder(async (name, args) => {
      calls.push([name, args]);
      throw 'Database is busy';
    });
    expect(() => record('unhandledrejection', 'boom')).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toEqual([['settings_set', { key: 'last_frontend_error', value: '[unhandledrejection] boom' }]]);
  });

  test('a bridge that throws at once is swallowed too', () => {
    const record = createErrorRecorder(() => {
      throw new Error('no bridge');
    });
    expect(() => record('error', 'x')).not.toThrow();
  });

  test('window events reach the recorder with their error, message or reason', () => {
    const listeners: Record<string, (e: unknown) => void> = {};
    const target = { addEventListener: (type: string, fn: (e: unknown) => void) => (listeners[type] = fn) };
    const seen: unknown[] = [];
    listenForUncaughtErrors(target as unknown as Window, (kind, value) => seen.push([kind, value]));
    const error = new Error('thrown');
    listeners.error({ error, message: 'Uncaught Error: thrown' });
    listeners.error({ error: null, message: 'Script error.' });
    listeners.unhandledrejection({ reason: 'No such user' });
    expect(seen).toEqual([
      ['error', error],
      ['error', 'Script error.'],
      ['unhandledrejection', 'No such user'],
    ]);
  });
});

describe('the text a screen shows for a rejected call', () => {
  test.each([
    ['a command error text, as it is', 'Database is busy', 'Database is busy'],
    ['an empty text is still the text', '', ''],
    ['an error object: its message', new Error('Request failed: 502'), 'Request failed: 502'],
    ['an empty message: the fallback', { message: '' }, 'Could not load.'],
    ['a message that is not text: the fallback', { message: 5 }, 'Could not load.'],
    ['null: the fallback', null, 'Could not load.'],
    ['a number: the fallback', 404, 'Could not load.'],
  ] as const)('%s', (_name, reason, expected) => {
    expect(rejectionText(reason, 'Could not load.')).toBe(expected);
  });
});
