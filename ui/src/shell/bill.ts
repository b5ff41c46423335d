// The arithmetic of a bill: what each line is taxed on, its tax parts and total,
// and the bill's subtotal, tax totals, discount, round-off, grand total and
// HSN-wise summary. The cart on screen, the sale sent to the back end, the
// receipt and the tax invoice all take their figures from here, and so does a
// settled table's bill (restaurant/tableBill.ts), so they agree.
//
// Every figure that is stored is whole paise, rounded by `round2` (the one rule,
// the documents' own): a line's taxable amount before its tax is worked out, each
// tax part by `splitGst`, the discount; the totals are sums of those pieces, so
// the printed pieces add up to the printed total.

import type { BillSums, LineFigures } from './documents/documentText';
import { basePriceFromInclusive, round2, splitGst, summariseByHsn, type HsnSummaryRow } from './gst';
import type { CartItem } from './documents/receipt';

// The cart line is the receipt's line too, so it lives with the receipt.
export type { CartItem };

/** What a screen hands the cart to start a line: the product's own fields. */
export type CartLineInput = Pick<
  CartItem,
  'product_id' | 'item_code' | 'product_name' | 'hsn_code' | 'unit_price' | 'gst_rate' | 'cess_rate'
>;

export type DiscountType = 'flat' | 'percent';

/** How tax is worked out on this bill. */
export interface TaxFlags {
  /** GST is switched on for the shop. */
  gstEnabled: boolean;
  /** Unit prices already hold GST and cess. */
  priceIncludesGst: boolean;
  /** IGST instead of CGST + SGST. */
  isInterstate: boolean;
}

export interface BillFlags extends TaxFlags {
  /** Round the grand total to the whole rupee. */
  autoRoundOff: boolean;
}

export interface BillDiscount {
  /** As entered: money, or a percentage of the subtotal. */
  discountAmount: number;
  discountType: DiscountType;
}

export interface BillTotals extends BillSums {
  roundOffAmount: number;
  /** The sum of the quantities, not the number of lines. */
  itemCount: number;
  hsnSummary: HsnSummaryRow[];
}

type PricedLine = Pick<CartItem, 'unit_price' | 'quantity' | 'discount' | 'gst_rate' | 'cess_rate'>;

/** Price times quantity less the line's own discount, tax as entered. */
export function lineAmount(line: PricedLine): number {
  return line.unit_price * line.quantity - line.discount;
}

/**
 * What the line is taxed on, to the paisa: its amount, or without the tax it holds when
 * prices include GST. A weighed line of 0.25 × 2376.02 is taxed on 594.00, as it prints.
 */
export function lineBase(line: PricedLine, flags: Pick<TaxFlags, 'priceIncludesGst'>): number {
  const amount = lineAmount(line);
  return flags.priceIncludesGst ? basePriceFromInclusive(amount, line.gst_rate, line.cess_rate) : round2(amount);
}

/**
 * The stored and printed figures of one line, in whole paise. With GST off the line
 * carries no tax and its total is its amount.
 */
export function lineFigures(line: PricedLine, flags: TaxFlags): LineFigures {
  if (!flags.gstEnabled) {
    const amount = round2(lineAmount(line));
    return { taxable_amount: amount, cgst_amount: 0, sgst_amount: 0, igst_amount: 0, cess_amount: 0, line_total: amount };
  }
  const base = lineBase(line, flags);
  const split = splitGst(base, line.gst_rate, line.cess_rate, flags.isInterstate);
  return {
    taxable_amount: base,
    cgst_amount: split.cgstAmount,
    sgst_amount: split.sgstAmount,
    igst_amount: split.igstAmount,
    cess_amount: split.cessAmount,
    line_total: round2(base + split.totalTax),
  };
}

/** The discount in money, to the paisa: a percentage is taken of the subtotal (without tax). */
export function discountInMoney(subtotal: number, discount: BillDiscount): number {
  return round2(discount.discountType === 'percent' ? (subtotal * discount.discountAmount) / 100 : discount.discountAmount);
}

/**
 * An amount shared among lines by their value, in whole paise that add up to it exactly:
 * each line takes what the running share reaches at its end less what it reached before,
 * so no paisa is lost or made and no line takes more than its own value (for an amount
 * up to their sum). A settled table's bill discount is shared this way.
 */
export function shareByValue(values: readonly number[], amount: number): number[] {
  const whole = values.reduce((sum, value) => sum + value, 0);
  let running = 0;
  let reached = 0;
  return values.map((value) => {
    running += value;
    const upTo = whole === 0 ? 0 : round2((running / whole) * amount);
    const share = round2(upTo - reached);
    reached = upTo;
    return share;
  });
}

/** The grand total and the round-off of a total before rounding. */
export function roundOff(total: number, autoRoundOff: boolean): { grandTotal: number; roundOffAmount: number } {
  const r = round2(total);
  if (!autoRoundOff || r <= 0) return { grandTotal: r, roundOffAmount: 0 };
  // Math.round sends exact halves up, as the rupee rounding wants.
  const grandTotal = Math.round(r);
  return { grandTotal, roundOffAmount: round2(grandTotal - r) };
}

/** Every figure of the bill. */
export function billTotals(items: readonly CartItem[], discount: BillDiscount, flags: BillFlags): BillTotals {
  let itemCount = 0;
  let amounts = 0;
  let subtotal = 0;
  let cgst = 0;
  let sgst = 0;
  let igst = 0;
  let cess = 0;
  for (const line of items) {
    const amount = round2(lineAmount(line));
    itemCount += line.quantity;
    amounts += amount;
    if (!flags.gstEnabled) {
      subtotal += amount;
      continue;
    }
    const base = lineBase(line, flags);
    subtotal += base;
    const split = splitGst(base, line.gst_rate, line.cess_rate, flags.isInterstate);
    cgst += split.cgstAmount;
    sgst += split.sgstAmount;
    igst += split.igstAmount;
    cess += split.cessAmount;
  }
  // The tax of the bill is the sum of the lines' rounded parts.
  const tax = cgst + sgst + igst + cess;
  const discountValue = discountInMoney(subtotal, discount);

  // The discount lowers the amount payable, never the taxable amounts or the tax.
  let before: number;
  if (!flags.gstEnabled) before = subtotal - discountValue;
  else if (flags.priceIncludesGst) before = amounts - discountValue;
  else before = subtotal + tax - discountValue;
  const { grandTotal, roundOffAmount } = roundOff(Math.max(0, before), flags.autoRoundOff);

  return {
    subtotal: round2(subtotal),
    cgstTotal: round2(cgst),
    sgstTotal: round2(sgst),
    igstTotal: round2(igst),
    cessTotal: round2(cess),
    taxTotal: round2(tax),
    discountValue: round2(discountValue),
    roundOffAmount,
    grandTotal,
    itemCount,
    hsnSummary: flags.gstEnabled ? hsnSummaryOf(items, flags) : [],
  };
}

/** The HSN-wise summary, every line entering with the base its tax is worked out on. */
function hsnSummaryOf(items: readonly CartItem[], flags: TaxFlags): HsnSummaryRow[] {
  const lines = items.map((line) => ({
    hsn_code: line.hsn_code,
    unit_price: lineBase(line, flags),
    quantity: 1,
    discount: 0,
    gst_rate: line.gst_rate,
    cess_rate: line.cess_rate,
  }));
  return summariseByHsn(lines, flags.isInterstate);
}
