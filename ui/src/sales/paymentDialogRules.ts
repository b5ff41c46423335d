// The payment dialog's rule for the keys typed into it: what the cashier types is what
// is booked. The method is kept from the last sale, but a digit or a decimal point typed
// while another method is chosen is a cash amount: it chooses Cash and goes into
// "Amount Tendered".

import type { PaymentMethod } from './billingRules';

/** A key press as the dialog hears it. */
export interface TypedKey {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  isComposing?: boolean;
}

/** True when `event`, typed while `method` is chosen, starts a cash amount. */
export function startsCashAmount(event: TypedKey, method: PaymentMethod): boolean {
  if (method === 'cash') return false;
  if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return false;
  return /^[0-9.]$/.test(event.key);
}
