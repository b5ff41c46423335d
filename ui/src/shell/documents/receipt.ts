// The counter receipt's record: what the till, the sales history and a settled table
// hand the receipt dialog. A receipt line is a cart line as it was sold.

import type { HsnSummaryRow } from '../gst';
import type { BillSums, RoundOffLabel } from './documentText';

/** One line of the cart: one product, its quantity and what was copied from the product. */
export interface CartItem {
  product_id: number;
  item_code: string;
  product_name: string;
  hsn_code: string;
  unit_price: number;
  gst_rate: number;
  cess_rate: number;
  quantity: number;
  /** Money off this line. */
  discount: number;
  notes: string;
}

/** A line of a receipt: a cart line, and for a restaurant's bar line the tax it comes under. */
export interface ReceiptLine extends CartItem {
  tax_regime?: string | null;
}

export interface ReceiptData extends BillSums {
  invoiceNumber: string;
  date: string;
  businessName: string;
  businessAddress?: string;
  businessPhone?: string;
  businessGstin?: string;
  customerName?: string;
  customerGstin?: string;
  items: ReceiptLine[];
  roundOffAmount?: number;
  roundOffLabel?: RoundOffLabel;
  isInterstate: boolean;
  hsnSummary: HsnSummaryRow[];
  paymentMethod: string;
  /** What was paid when the bill was not paid in full (0 on credit); absent when it was. */
  amountPaid?: number;
  /** What is still owed on the bill; absent or 0 when it was paid in full. */
  amountOwed?: number;
  amountTendered?: number;
  change?: number;
  currencySymbol: string;
  termsAndConditions?: string;
  footerNote?: string;
  /** A restaurant bill's service charge, its GST and the VAT of its bar lines. */
  serviceCharge?: number;
  serviceChargeGst?: number;
  vatTotal?: number;
}

/** A line of the receipt's payment block: a label, and an amount when it has one. */
export interface PaymentLine {
  label: string;
  value?: string;
}

/**
 * How a bill was paid, as the receipt says it: "Payment: CASH" for a bill paid in full; a
 * bill sold on credit says "Payment: Credit" with what is owed; a part-paid one says what
 * was paid, by which method, and what is still owed.
 */
export function paymentLines(data: Pick<ReceiptData, 'paymentMethod' | 'amountPaid' | 'amountOwed'>, symbol: string): PaymentLine[] {
  const owed = data.amountOwed ?? 0;
  const amount = (value: number) => symbol + value.toFixed(2);
  if (!(owed > 0)) return [{ label: 'Payment: ' + data.paymentMethod.toUpperCase() }];
  const paid = data.amountPaid ?? 0;
  if (!(paid > 0)) return [{ label: 'Payment: Credit' }, { label: 'Owed', value: amount(owed) }];
  return [
    { label: 'Payment: Part paid' },
    { label: 'Paid (' + data.paymentMethod.toUpperCase() + ')', value: amount(paid) },
    { label: 'Owed', value: amount(owed) },
  ];
}
