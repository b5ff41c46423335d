// The rules of the record-payment dialog: reading the amount typed, the help line under
// it, and the figures of a bill's payment position.

import { formatAmount, paymentMethodLabel } from '../shell/format';
import type { PaymentSummary, SalePayment } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { PaymentSummary, SalePayment };

/** The number at the start of the text ("12abc" is 12), 0 when there is none. */
export function amountTyped(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

export const SUB_PAISA = 'An amount is in whole paise: at most two digits after the point.';

/**
 * Why the typed amount cannot be taken as it stands, or "": money is whole paise, so
 * "277.201" is refused rather than booked as a tenth of a paisa more than 277.20.
 */
export function amountProblem(text: string): string {
  const amount = amountTyped(text);
  if (amount <= 0) return '';
  const paise = amount * 100;
  // Within a millionth of a paisa: the double of 277.2 times 100 is not exactly 27720.
  return Math.abs(paise - Math.round(paise)) > 1e-6 ? SUB_PAISA : '';
}

/**
 * The text of the button that takes the payment: the amount it takes, and no amount while
 * the field holds none that would be taken (the button is then disabled).
 */
export function takeButtonText(text: string, prefix: string): string {
  const amount = amountTyped(text);
  if (amount <= 0 || amountProblem(text) !== '') return 'Take payment';
  return `Take ${prefix}${formatAmount(amount)} (Enter)`;
}

/** What the amount field starts with: the amount owed, or nothing when nothing is owed. */
export function owedText(due: number): string {
  return due > 0 ? formatAmount(due) : '';
}

/** The help line under the amount: what would still be owing, or that the bill is settled. */
export function amountHelp(text: string, due: number, prefix: string): string {
  const amount = amountTyped(text);
  if (amount <= 0) return '';
  const left = due - amount;
  // A bill counts as settled within half a paisa, as the ledger counts it.
  if (left > 0.005) return `${prefix}${formatAmount(left)} will still be owing`;
  return 'Settles the bill in full';
}

/** "Cash", "UPI": the method as people write it. */
export const methodLabel = paymentMethodLabel;

/** The reference as sent: trimmed, null when empty. */
export function referenceToSend(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
}

export const NO_AMOUNT = 'How much was paid?';
