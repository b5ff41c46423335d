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
