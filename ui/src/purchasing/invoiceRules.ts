// What the printed purchase bill shows: its sizes on A4 and A5, the state line, the
// item cells and the totals with the amount in words.
import { amountInWords } from '../shell/amountInWords';
import { rateText } from '../shell/documents/documentText';
import { formatMoney, formatQuantity } from '../shell/format';
import { gstStateNames, roundingDifferenceText, storedStateCode } from '../shell/gst';
import type { PaperSize } from '../shell/print';
import type { PurchaseBillData, PurchaseBillItem } from './purchaseRules';

export interface InvoiceSizes {
  body: string;
  vendorName: string;
  small: string;
  title: string;
  cellPadding: string;
  totalsWidth: string;
  pageWidth: string;
}

export function invoiceSizes(paper: PaperSize): InvoiceSizes {
  return paper === 'A5'
    ? { body: '9px', vendorName: '14px', small: '7.5px', title: '11px', cellPadding: '2px 4px', totalsWidth: '45%', pageWidth: '148mm' }
    : { body: '11px', vendorName: '18px', small: '9px', title: '13px', cellPadding: '4px 6px', totalsWidth: '35%', pageWidth: '210mm' };
}

/** "Karnataka (29)" for a code of the GST state table; null for any other code. */
export function stateLine(code: string | undefined): string | null {
  // An older file's 25 (Daman & Diu) is the merged state 26, as the tax reads it.
  const state = storedStateCode(code);
  if (!state) return null;
  const name = gstStateNames[state];
  return name ? `${name} (${state})` : null;
}

/** One row's cells: Sr, item, HSN, quantity, unit, rate, GST %, tax, total. */
export function invoiceItemCells(items: readonly PurchaseBillItem[]): string[][] {
  return items.map((item, index) => [
    String(index + 1),
    item.product_name,
    item.hsn_code || '-',
    formatQuantity(item.quantity),
    item.unit || 'Nos',
    item.unit_price.toFixed(2),
    rateText(item.gst_rate),
    item.tax_amount.toFixed(2),
    item.line_total.toFixed(2),
  ]);
}

export function invoiceTotals(data: PurchaseBillData) {
  const money = (amount: number) => formatMoney(amount, data.currencySymbol);
  return {
    subtotal: money(data.subtotal),
    tax: money(data.taxAmount),
    /** What closes the gap when subtotal and tax as printed miss the total; null when they add up. */
    rounding: roundingDifferenceText(data.total, [data.subtotal, data.taxAmount], data.currencySymbol),
    total: money(data.total),
    words: amountInWords(data.total),
  };
}
