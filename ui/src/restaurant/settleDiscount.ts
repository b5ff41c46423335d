// The bill discount typed when a table is settled: money off the lines, in whole paise.
// It is refused in words, as the till refuses it, when it is below 0, more than the
// lines come to, or not an amount at all ("100%", "50 rs"); a refused discount is never
// capped, dropped or read as a number it only starts with.

import { discountRefusal } from '../sales';
import { printedPaise } from '../shell/gst';

/** A signed amount of money: digits with at most two after the point, blanks around it. */
const AMOUNT = /^\s*[+-]?(?:\d+(?:\.\d{0,2})?|\.\d{1,2})\s*$/;

export const DISCOUNT_NOT_AN_AMOUNT = 'A discount is an amount of money, such as 50 or 12.50.';

export interface SettleDiscount {
  /** The discount given: 0 when none is typed or it is refused. */
  amount: number;
  /** Why the typed discount cannot be given, or "". */
  refusal: string;
}

/** The discount typed, against `gross`, what the lines come to before it. */
export function settleDiscount(text: string, gross: number): SettleDiscount {
  if (text.trim() === '') return { amount: 0, refusal: '' };
  if (!AMOUNT.test(text)) return { amount: 0, refusal: DISCOUNT_NOT_AN_AMOUNT };
  const typed = Number(text.trim());
  // The bill as it prints: a gross of 594.9999999 still takes a discount of 595.
  const refusal = discountRefusal(typed, 'flat', printedPaise(gross) / 100);
  return { amount: refusal === '' ? typed : 0, refusal };
}
