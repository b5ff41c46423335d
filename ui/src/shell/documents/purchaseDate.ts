// The date a purchase shows: the purchases screen and the shop's reports both list
// purchases, and must agree on the day each was made.
import { localStampText } from '../format';

/** A purchase made from an order carries a dated number, and its date is UTC. */
const CONVERTED_NUMBER = /^PUR-\d{8}-\d{4,}$/;

/**
 * A purchase's date in local time: a purchase recorded directly is dated in local time
 * already; one made from an order is dated in UTC and turned into local time.
 */
export function purchaseLocalStamp(purchase: { purchase_number: string; purchase_date: string }): string {
  if (CONVERTED_NUMBER.test(purchase.purchase_number)) {
    const local = localStampText(purchase.purchase_date);
    if (local) return local;
  }
  return purchase.purchase_date;
}
