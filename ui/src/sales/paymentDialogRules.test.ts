import { describe, expect, test } from 'vitest';
import { startsCashAmount, type TypedKey } from './paymentDialogRules';
import type { PaymentMethod } from './billingRules';

const plain = (key: string): TypedKey => ({ key, ctrlKey: false, altKey: false, metaKey: false });

describe('startsCashAmount', () => {
  const cases: [string, TypedKey, PaymentMethod, boolean][] = [
    ['a digit after a UPI sale', plain('1'), 'upi', true],
    ['a digit after a card sale', plain('0'), 'card', true],
    ['a digit with Other chosen', plain('9'), 'other', true],
    ['the decimal point', plain('.'), 'upi', true],
    ['a digit with Cash chosen already: the field takes it', plain('5'), 'cash', false],
    ['Enter keeps the kept method', plain('Enter'), 'upi', false],
    ['Space presses the focused button', plain(' '), 'card', false],
    ['a letter', plain('e'), 'upi', false],
    ['a minus sign', plain('-'), 'upi', false],
    ['Ctrl with a digit', { ...plain('1'), ctrlKey: true }, 'upi', false],
    ['Alt with a digit', { ...plain('1'), altKey: true }, 'card', false],
    ['Meta with a digit', { ...plain('1'), metaKey: true }, 'card', false],
    ['a digit while composing', { ...plain('1'), isComposing: true }, 'upi', false],
    ['a function key', plain('F1'), 'upi', false],
  ];
  test.each(cases)('%s', (_name, key, method, want) => {
    expect(startsCashAmount(key, method)).toBe(want);
  });
});
