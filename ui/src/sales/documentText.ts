// How figures are written on the receipt and the tax invoice.

import { formatAmount } from '../shell/format';
import { gstStateNames } from '../shell/gst';

/** Money: the symbol directly followed by two decimals. */
export function money(amount: number, symbol: string): string {
  return symbol + formatAmount(amount);
}

/** A quantity or rate in its shortest form: 3, 2.5, 18. */
export function plain(value: number): string {
  return String(value);
}

/** A rate followed by "%": "18%". */
export function rateText(rate: number): string {
  return plain(rate) + '%';
}

/** A receipt line's rate: "18%", or "VAT 10%" for a line taxed by VAT instead of GST. */
export function lineRateText(line: { gst_rate: number; tax_regime?: string | null }): string {
  return (line.tax_regime === 'vat' ? 'VAT ' : '') + rateText(line.gst_rate);
}

/** Half a GST rate with one decimal: 18 gives "9.0%", 5 gives "2.5%". */
export function halfRateText(rate: number): string {
  return (rate / 2).toFixed(1) + '%';
}

/** "+0.40" for a positive round-off, "-0.40" for a negative one, with the symbol when given. */
export function roundOffText(amount: number, symbol = ''): string {
  return amount > 0 ? '+' + money(amount, symbol) : amount < 0 ? '-' + money(-amount, symbol) : money(0, symbol);
}

/** "Karnataka (29)", or "" when the code is not a GST state. */
export function stateText(code: string | null | undefined): string {
  if (!code || !Object.hasOwn(gstStateNames, code)) return '';
  return `${gstStateNames[code]} (${code})`;
}

/** The lines of a text block (terms, bank details), split at line breaks. */
export function textLines(text: string | null | undefined): string[] {
  return text ? text.split(/\r?\n/) : [];
}

export interface TotalsSource {
  subtotal: number;
  cgstTotal: number;
  sgstTotal: number;
  igstTotal: number;
  cessTotal: number;
  discountValue: number;
  roundOffAmount?: number;
  isInterstate: boolean;
  serviceCharge?: number;
  serviceChargeGst?: number;
  vatTotal?: number;
}

/**
 * The lines above a bill's total, each a label and its amount: the subtotal; with GST
 * the IGST, or the CGST and SGST, and the cess when there is any; then, when they are
 * not 0, the VAT, the discount, a restaurant bill's service charge and its GST, and the
 * round-off, so that the lines add up to the total.
 */
export function totalsLines(bill: TotalsSource, gstEnabled: boolean, symbol: string): { label: string; value: string }[] {
  const lines = [{ label: 'Subtotal', value: money(bill.subtotal, symbol) }];
  if (gstEnabled) {
    if (bill.isInterstate) lines.push({ label: 'IGST', value: money(bill.igstTotal, symbol) });
    else lines.push({ label: 'CGST', value: money(bill.cgstTotal, symbol) }, { label: 'SGST', value: money(bill.sgstTotal, symbol) });
    if (bill.cessTotal > 0) lines.push({ label: 'Cess', value: money(bill.cessTotal, symbol) });
  }
  if (bill.vatTotal) lines.push({ label: 'VAT', value: money(bill.vatTotal, symbol) });
  if (bill.discountValue > 0) lines.push({ label: 'Discount', value: '-' + money(bill.discountValue, symbol) });
  if (bill.serviceCharge) lines.push({ label: 'Service charge', value: money(bill.serviceCharge, symbol) });
  if (bill.serviceChargeGst) lines.push({ label: 'GST on service charge', value: money(bill.serviceChargeGst, symbol) });
  if (bill.roundOffAmount) lines.push({ label: 'Round Off', value: roundOffText(bill.roundOffAmount, symbol) });
  return lines;
}
