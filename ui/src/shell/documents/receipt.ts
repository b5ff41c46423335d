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
