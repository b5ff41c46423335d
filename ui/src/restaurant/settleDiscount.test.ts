import { describe, expect, test } from 'vitest';
import { FLAT_OVER_BILL, NEGATIVE_DISCOUNT } from '../sales';
import { DISCOUNT_NOT_AN_AMOUNT, settleDiscount } from './settleDiscount';

describe('the discount typed when a table is settled', () => {
  const cases: [string, string, number, { amount: number; refusal: string }][] = [
    ['nothing typed', '', 595, { amount: 0, refusal: '' }],
    ['blanks only', '  ', 595, { amount: 0, refusal: '' }],
    ['an amount within the bill', '100', 595, { amount: 100, refusal: '' }],
    ['paise', ' 12.50 ', 595, { amount: 12.5, refusal: '' }],
    ['the whole bill', '595', 595, { amount: 595, refusal: '' }],
    ['the whole bill as it prints', '595', 594.9999999, { amount: 595, refusal: '' }],
    ['zero', '0', 595, { amount: 0, refusal: '' }],
    ['more than the bill', '1000', 595, { amount: 0, refusal: FLAT_OVER_BILL }],
    ['a paisa more than the bill', '595.01', 595, { amount: 0, refusal: FLAT_OVER_BILL }],
    ['below 0', '-50', 595, { amount: 0, refusal: NEGATIVE_DISCOUNT }],
    ['a percentage', '100%', 595, { amount: 0, refusal: DISCOUNT_NOT_AN_AMOUNT }],
    ['words after the number', '50 rs', 595, { amount: 0, refusal: DISCOUNT_NOT_AN_AMOUNT }],
    ['words', 'abc', 595, { amount: 0, refusal: DISCOUNT_NOT_AN_AMOUNT }],
    ['a tenth of a paisa', '10.555', 595, { amount: 0, refusal: DISCOUNT_NOT_AN_AMOUNT }],
    ['a lone point', '.', 595, { amount: 0, refusal: DISCOUNT_NOT_AN_AMOUNT }],
  ];
  test.each(cases)('%s', (_name, text, gross, expected) => {
    expect(settleDiscount(text, gross)).toEqual(expected);
  });
});
