// How figures are written on the receipt and the tax invoice, and what a sale prints:
// every printed form of a sale, the first print at the till and every reprint, is
// worked out here from the sale as `sales_create` stored it, so no two can differ.

import { formatAmount, formatQuantity } from '../format';
import {
  gstStateNames,
  storedStateCode,
  hsnRows,
  isPlaceOfSupply,
  printedDifference,
  printedPaise,
  round2,
  stateOfSupply,
  type HsnSummaryRow,
} from '../gst';
import type { SaleDetail as SaleDetailRecord, SaleDetailItem as SaleDetailItemRecord } from '../records';

/** A line's figures as they are stored on the sale and printed on the invoice. */
export interface LineFigures {
  taxable_amount: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  line_total: number;
}

/** The sums of a bill that every printed form carries. */
export interface BillSums {
  subtotal: number;
  cgstTotal: number;
  sgstTotal: number;
  igstTotal: number;
  cessTotal: number;
  taxTotal: number;
  /** The bill discount in money. */
  discountValue: number;
  grandTotal: number;
}

// ---- a stored sale -------------------------------------------------------------------

/** One line of a stored sale (`sales_get_by_id`). */
export type SaleDetailItem = Omit<SaleDetailItemRecord, 'notes' | ItemExtras> & Partial<Pick<SaleDetailItemRecord, ItemExtras>>;
type ItemExtras = 'vat_amount' | 'tax_regime' | 'returned_qty';

/**
 * A stored sale with its lines. `order_type` "dine_in" is a settled table: its lines
 * already carry the bill discount; a restaurant bill adds VAT on bar lines and a service charge.
 */
export type SaleDetail = Omit<SaleDetailRecord, SaleAside | SaleExtras | 'items'> &
  Partial<Pick<SaleDetailRecord, SaleExtras>> & { items: SaleDetailItem[] };
type SaleAside = 'customer_id' | 'discount_type' | 'payment_status' | 'notes' | 'user_name';
type SaleExtras = 'order_type' | 'vat_amount' | 'service_charge' | 'customer_state_code' | 'round_off_amount' | 'paid' | 'due';

// ---- how figures are written ---------------------------------------------------------

/** Money: the symbol directly followed by two decimals. */
export function money(amount: number, symbol: string): string {
  return symbol + formatAmount(amount);
}

/** A quantity or rate as people write it: 3, 2.5, 18 (at most three decimals). */
export function plain(value: number): string {
  return formatQuantity(value);
}

/** A rate as a number with as many decimals as it has: 18, 2.5, 0.125. */
function rateNumber(rate: number): string {
  if (!Number.isFinite(rate)) return String(rate);
  // Only the binary noise of a worked-out figure (0.1 + 0.2) is left off.
  const text = String(Number(rate.toFixed(10)));
  return text === '-0' ? '0' : text;
}

/**
 * A rate followed by "%", with as many decimals as it has: "18%", "2.5%", "0.125%". A tax
 * document states the rate charged, so a rate is never rounded for print.
 */
export function rateText(rate: number): string {
  return rateNumber(rate) + '%';
}

/** A receipt line's rate: "18%", or "VAT 10%" for a line taxed by VAT instead of GST. */
export function lineRateText(line: { gst_rate: number; tax_regime?: string | null }): string {
  return (line.tax_regime === 'vat' ? 'VAT ' : '') + rateText(line.gst_rate);
}

/**
 * Half a GST rate, the CGST or SGST rate of the tax invoice, with at least one decimal and
 * every decimal it has: 18 gives "9.0%", 5 gives "2.5%", 0.25 gives "0.125%".
 */
export function halfRateText(rate: number): string {
  const half = rateNumber(rate / 2);
  return (/^-?\d+$/.test(half) ? half + '.0' : half) + '%';
}

/** "+0.40" for a positive round-off, "-0.40" for a negative one, with the symbol when given. */
export function roundOffText(amount: number, symbol = ''): string {
  return amount > 0 ? '+' + money(amount, symbol) : amount < 0 ? '-' + money(-amount, symbol) : money(0, symbol);
}

/** "Karnataka (29)", or "" when the code is not a GST state. */
export function stateText(code: string | null | undefined): string {
  // An older file's 25 (Daman & Diu) is the merged state 26, as the tax reads it.
  const state = storedStateCode(code);
  if (!state || !Object.hasOwn(gstStateNames, state)) return '';
  return `${gstStateNames[state]} (${state})`;
}

/** Whom a sale was made to, as far as its place of supply goes. */
export interface SupplySource {
  is_interstate: boolean;
  customer_gstin?: string | null;
  customer_state_code?: string | null;
}

/**
 * The place of supply a tax invoice names, "Delhi (07)": the state of supply of the sale
 * as it was billed (`stateOfSupply`: its GSTIN's state, else its kept state, else the
 * shop's), the same rule that chose its taxes; none when that is no place of supply.
 */
export function placeOfSupply(sale: SupplySource, shopStateCode: string | null | undefined): string | undefined {
  const code = stateOfSupply(sale.customer_gstin, sale.customer_state_code, shopStateCode);
  return isPlaceOfSupply(code) ? stateText(code) : undefined;
}

/** The lines of a text block (terms, bank details), split at line breaks. */
export function textLines(text: string | null | undefined): string[] {
  return text ? text.split(/\r?\n/) : [];
}

export type RoundOffLabel = 'Round Off' | 'Rounding difference';

export interface TotalsSource {
  subtotal: number;
  cgstTotal: number;
  sgstTotal: number;
  igstTotal: number;
  cessTotal: number;
  discountValue: number;
  roundOffAmount?: number;
  /** "Round Off" (the default) or, when nothing was rounded to the rupee, "Rounding difference". */
  roundOffLabel?: RoundOffLabel;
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
  if (bill.roundOffAmount) {
    lines.push({ label: bill.roundOffLabel ?? 'Round Off', value: roundOffText(bill.roundOffAmount, symbol) });
  }
  return lines;
}

// ---- what a sale prints ----------------------------------------------------------------

/** A line as `sales_create` stores it. */
export type StoredSaleLine = Pick<
  SaleDetailItem,
  | 'hsn_code'
  | 'quantity'
  | 'unit_price'
  | 'gst_rate'
  | 'cess_rate'
  | 'discount'
  | 'taxable_amount'
  | 'cgst_amount'
  | 'sgst_amount'
  | 'igst_amount'
  | 'cess_amount'
  | 'vat_amount'
  | 'line_total'
>;

/** A sale's figures as `sales_create` stores them. */
export type StoredSale = Pick<
  SaleDetail,
  'is_interstate' | 'subtotal' | 'cgst_amount' | 'sgst_amount' | 'igst_amount' | 'cess_amount' | 'tax_amount' | 'discount_amount' | 'total'
> &
  Partial<Pick<SaleDetail, 'order_type' | 'vat_amount' | 'service_charge' | 'round_off_amount'>> & {
    items: readonly StoredSaleLine[];
  };

/** What the customer pays for a line before tax is added: price times quantity less its discount. */
function soldAmount(line: StoredSaleLine): number {
  return line.unit_price * line.quantity - line.discount;
}

/**
 * A line priced with GST in it (MRP): its stored taxable amount is not its amount in
 * cents (a line without GST in its price stores exactly `round2` of it). A settled
 * table's prices never hold tax; its lines carry a share of the bill discount.
 */
function pricedWithTax(line: StoredSaleLine, sale: Pick<StoredSale, 'order_type'>): boolean {
  return sale.order_type !== 'dine_in' && round2(line.taxable_amount) !== round2(soldAmount(line));
}

/**
 * A stored line as the invoice prints it: its stored amounts, and as its total what the
 * customer pays for it: price times quantity less the discount for an MRP line; else,
 * for a line whose row shows its taxes, its taxable value and taxes as each is printed,
 * so that the row adds up as it reads (75.00 + 1.88 + 1.88 is 78.76, where the stored
 * total rounds the tax once, 78.75), the totals block carrying what the rows miss the
 * grand total by; a bar line, whose VAT has no column, at its stored total.
 */
export function printedLine(line: StoredSaleLine, sale: Pick<StoredSale, 'order_type'>): LineFigures {
  const shown = [line.taxable_amount, line.cgst_amount, line.sgst_amount, line.igst_amount, line.cess_amount];
  const rowTotal = () =>
    (line.vat_amount ?? 0) !== 0 ? line.line_total : shown.reduce((sum, piece) => sum + printedPaise(piece), 0) / 100;
  return {
    taxable_amount: line.taxable_amount,
    cgst_amount: line.cgst_amount,
    sgst_amount: line.sgst_amount,
    igst_amount: line.igst_amount,
    cess_amount: line.cess_amount,
    // The sold amount is printed as the receipt prints price times quantity, from its exact value.
    line_total: pricedWithTax(line, sale) ? soldAmount(line) : rowTotal(),
  };
}

/**
 * The HSN rows of a stored sale: by code and rate, its stored line amounts summed. Bar
 * lines under VAT have none, and a settled table's lines carry no code: its receipt has
 * no "N/A" row, so a table's bill shows no HSN summary.
 */
export function storedHsnRows(sale: Pick<StoredSale, 'is_interstate' | 'items' | 'order_type'>): HsnSummaryRow[] {
  const gstLines = sale.items.filter((line) => !((line.vat_amount ?? 0) > 0) && (sale.order_type !== 'dine_in' || Boolean(line.hsn_code)));
  return hsnRows(
    gstLines.map((line) => ({
      hsn_code: line.hsn_code,
      gst_rate: line.gst_rate,
      taxable: line.taxable_amount,
      cgst: line.cgst_amount,
      sgst: line.sgst_amount,
      igst: line.igst_amount,
      cess: line.cess_amount,
      totalTax: line.cgst_amount + line.sgst_amount + line.igst_amount + line.cess_amount,
    })),
    Boolean(sale.is_interstate),
  );
}

/**
 * A restaurant bill's extras as stored: the service charge, the VAT of its bar lines,
 * and the service charge's GST (kept only inside the tax total, so it is what the tax
 * total holds beyond the line taxes).
 */
function storedExtras(
  sale: Pick<StoredSale, 'service_charge' | 'vat_amount' | 'tax_amount' | 'cgst_amount' | 'sgst_amount' | 'igst_amount' | 'cess_amount'>,
): { serviceCharge: number; serviceChargeGst: number; vatTotal: number } {
  const serviceCharge = sale.service_charge ?? 0;
  const vatTotal = sale.vat_amount ?? 0;
  const beyondLines = round2(sale.tax_amount - sale.cgst_amount - sale.sgst_amount - sale.igst_amount - sale.cess_amount - vatTotal);
  return { serviceCharge, serviceChargeGst: serviceCharge > 0 && beyondLines > 0 ? beyondLines : 0, vatTotal };
}

export interface PrintedSums extends BillSums {
  roundOffAmount: number;
  roundOffLabel: RoundOffLabel;
  hsnSummary: HsnSummaryRow[];
  /** A restaurant bill's extras, each only when it is not 0. */
  serviceCharge?: number;
  serviceChargeGst?: number;
  vatTotal?: number;
}

/**
 * The totals block and the HSN rows of a sale, from its stored figures. The round-off
 * line is whatever the grand total holds beyond the other printed lines, to the paisa,
 * so the block adds up as printed: the rounding to the rupee and the paise by which the
 * per-line rounding of taxes misses the bill. It reads "Round Off" when the total was
 * rounded to the rupee, else "Rounding difference": as the sale kept it, or for a sale
 * made before sales kept it, read from its figures (a whole-rupee total that is not what
 * the bill came to, which a bill discount rounded to the paisa can fake).
 */
export function printedSums(sale: StoredSale): PrintedSums {
  const { serviceCharge, serviceChargeGst, vatTotal } = storedExtras(sale);
  const roundOffAmount = printedDifference(sale.total, [
    sale.subtotal,
    sale.cgst_amount,
    sale.sgst_amount,
    sale.igst_amount,
    sale.cess_amount,
    vatTotal,
    serviceCharge,
    serviceChargeGst,
    -sale.discount_amount,
  ]);
  // What the bill came to before any rounding to the rupee: an MRP bill is its amounts
  // less the discount, any other its subtotal and tax less the discount.
  let before = sale.subtotal + sale.tax_amount + serviceCharge - sale.discount_amount;
  if (sale.items.some((line) => pricedWithTax(line, sale))) {
    before = -sale.discount_amount;
    for (const line of sale.items) before += soldAmount(line);
  }
  const total = printedPaise(sale.total);
  const toRupee =
    typeof sale.round_off_amount === 'number'
      ? printedPaise(sale.round_off_amount) !== 0
      : total % 100 === 0 && total !== printedPaise(Math.max(0, before));
  return {
    subtotal: sale.subtotal,
    cgstTotal: sale.cgst_amount,
    sgstTotal: sale.sgst_amount,
    igstTotal: sale.igst_amount,
    cessTotal: sale.cess_amount,
    taxTotal: sale.tax_amount,
    discountValue: sale.discount_amount,
    grandTotal: sale.total,
    roundOffAmount: roundOffAmount === 0 ? 0 : roundOffAmount,
    roundOffLabel: toRupee ? 'Round Off' : 'Rounding difference',
    hsnSummary: storedHsnRows(sale),
    ...(serviceCharge ? { serviceCharge } : {}),
    ...(serviceChargeGst ? { serviceChargeGst } : {}),
    ...(vatTotal ? { vatTotal } : {}),
  };
}
