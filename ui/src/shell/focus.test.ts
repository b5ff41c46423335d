import { describe, expect, it } from 'vitest';
import { isTypingField, type FocusedElement } from './focus';

describe('isTypingField', () => {
  const cases: [string, FocusedElement | null, boolean][] = [
    ['nothing focused', null, false],
    ['the page body', { tagName: 'BODY' }, false],
    ['a dialog container', { tagName: 'div' }, false],
    ['a text input', { tagName: 'INPUT', type: 'text' }, true],
    ['an input without a type', { tagName: 'input' }, true],
    ['a number input', { tagName: 'INPUT', type: 'number' }, true],
    ['a search input', { tagName: 'INPUT', type: 'search' }, true],
    ['a radio button', { tagName: 'INPUT', type: 'radio' }, false],
    ['a check box', { tagName: 'INPUT', type: 'CHECKBOX' }, false],
    ['a button', { tagName: 'BUTTON' }, false],
    ['a text area', { tagName: 'TEXTAREA' }, true],
    ['editable content', { tagName: 'DIV', isContentEditable: true }, true],
  ];
  it.each(cases)('%s', (_, element, expected) => {
    expect(isTypingField(element)).toBe(expected);
  });
});
