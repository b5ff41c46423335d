import { describe, expect, test } from 'vitest';
import { clampLineButton, isChargeKey, NONE, nextCard, nextHighlight, nextLineButton } from './tillKeys';

describe('nextHighlight', () => {
  test.each([
    // current, key, count, expected
    [NONE, 'ArrowDown', 6, 0],
    [0, 'ArrowDown', 6, 1],
    [4, 'ArrowDown', 6, 5],
    [5, 'ArrowDown', 6, 0],
    [NONE, 'ArrowUp', 6, 5],
    [3, 'ArrowUp', 6, 2],
    [0, 'ArrowUp', 6, 5],
    [2, 'Enter', 6, 2],
    [NONE, 'a', 6, NONE],
    [NONE, 'ArrowDown', 0, NONE],
    // A highlight past a list that shrank starts again at its ends.
    [7, 'ArrowDown', 3, 0],
    [7, 'ArrowUp', 3, 2],
  ])('from %i, %s among %i gives %i', (current, key, count, expected) => {
    expect(nextHighlight(current, key, count)).toBe(expected);
  });
});

describe('nextCard', () => {
  // Ten cards four a row: 0-3, 4-7, 8-9.
  test.each([
    [0, 'ArrowRight', 1],
    [3, 'ArrowRight', 4],
    [9, 'ArrowRight', 9],
    [0, 'ArrowLeft', 0],
    [4, 'ArrowLeft', 3],
    [1, 'ArrowDown', 5],
    [5, 'ArrowDown', 9],
    // No card below on the short last row: the focus stays.
    [6, 'ArrowDown', 6],
    [9, 'ArrowUp', 5],
    [2, 'ArrowUp', 2],
    [6, 'Home', 0],
    [2, 'End', 9],
    [2, 'Enter', null],
    [2, 'Tab', null],
  ])('from card %i, %s goes to %s', (index, key, expected) => {
    expect(nextCard(index, key, 4, 10)).toBe(expected);
  });

  test('an empty grid does not move', () => {
    expect(nextCard(0, 'ArrowRight', 4, 0)).toBeNull();
  });
});

describe('nextLineButton', () => {
  // Three lines of three buttons (one less, one more, remove).
  test.each([
    [{ line: 0, button: 1 }, 'ArrowDown', { line: 1, button: 1 }],
    [{ line: 2, button: 1 }, 'ArrowDown', { line: 2, button: 1 }],
    [{ line: 1, button: 2 }, 'ArrowUp', { line: 0, button: 2 }],
    [{ line: 0, button: 0 }, 'ArrowUp', { line: 0, button: 0 }],
    [{ line: 1, button: 0 }, 'ArrowRight', { line: 1, button: 1 }],
    [{ line: 1, button: 2 }, 'ArrowRight', { line: 1, button: 2 }],
    [{ line: 1, button: 1 }, 'ArrowLeft', { line: 1, button: 0 }],
    [{ line: 1, button: 0 }, 'ArrowLeft', { line: 1, button: 0 }],
    [{ line: 1, button: 1 }, 'Home', { line: 1, button: 0 }],
    [{ line: 1, button: 0 }, 'End', { line: 1, button: 2 }],
    // From a line that has gone: the last line.
    [{ line: 5, button: 1 }, 'ArrowUp', { line: 1, button: 1 }],
    [{ line: 1, button: 1 }, 'Enter', null],
    [{ line: 1, button: 1 }, ' ', null],
  ])('from %j, %s goes to %j', (at, key, expected) => {
    expect(nextLineButton(at, key, 3, 3)).toEqual(expected);
  });

  test('an empty cart does not move', () => {
    expect(nextLineButton({ line: 0, button: 0 }, 'ArrowDown', 0, 3)).toBeNull();
  });
});

describe('clampLineButton', () => {
  test.each([
    [{ line: 1, button: 2 }, 3, { line: 1, button: 2 }],
    [{ line: 3, button: 2 }, 3, { line: 2, button: 2 }],
    [{ line: 3, button: 1 }, 1, { line: 0, button: 1 }],
    [{ line: -1, button: -1 }, 2, { line: 0, button: 0 }],
  ])('%j among %i lines keeps %j', (at, lines, expected) => {
    expect(clampLineButton(at, lines, 3)).toEqual(expected);
  });
});

describe('isChargeKey', () => {
  const none = { ctrlKey: false, altKey: false, metaKey: false, shiftKey: false };
  test.each([
    [{ key: 'F12', ...none }, true],
    [{ key: 'F12', ...none, ctrlKey: true }, false],
    [{ key: 'F12', ...none, shiftKey: true }, false],
    [{ key: 'F12', ...none, altKey: true }, false],
    [{ key: 'F11', ...none }, false],
    [{ key: 'Enter', ...none }, false],
  ])('%j is Charge: %s', (event, expected) => {
    expect(isChargeKey(event)).toBe(expected);
  });
});
