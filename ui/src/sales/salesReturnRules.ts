// The rules of the sales return dialog: the reasons offered, the lines of the chosen
// sale with what is left to return, the typed return quantity, the invoice search,
// the refund figures and what Process Return sends.
//
// The refund is valued the way the back end books it, from the stored sale line. What a
// returned quantity of a line is worth is worked out part by part: its share (quantity
// returned ÷ sold) of the line's taxable amount, of the line's share of the bill discount
// (spread over the lines by their totals, to the paisa) and of each tax, each rounded to
// the paisa. A return is worth what everything returned of the line so far, this return
// included, is worth, less what the earlier returns of the line (its returned quantity)
// were worth; so the parts of a line add up to exactly the line. The return's subtotal,
// tax and total are the sums, rounded to the paisa.

import { round2 } from '../shell/gst';
import type { SaleDetail, SaleDetailItem } from '../shell/documents/documentText';
import type { SalesReturnCreated } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { SalesReturnCreated };

export const salesReturnReasons = ['Defective', 'Wrong item', 'Customer changed mind', 'Damaged', 'Expired', 'Other'] as const;

export const returnSteps = ['Select Invoice', 'Select Items', 'Reason', 'Review & Submit'] as const;

/** The dialog's working row for one line of the chosen sale. */
export interface ReturnLine {
  id: number;
  product_id: number;
  product_name: string;
  quantity: number;
  unit_price: number;
  hsn_code: string;
  gst_rate: number;
  cess_rate: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  vat_amount: number;
  taxable_amount: number;
  line_total: number;
  already_returned: number;
  returnable_qty: number;
  return_qty: number;
  selected: boolean;
}

const num = (value: number | null | undefined) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** Every line of the sale, each selected at all it has left to return. */
export function returnLinesOf(sale: Pick<SaleDetail, 'items'>): ReturnLine[] {
  return (sale.items ?? []).map((item: SaleDetailItem) => {
    const alreadyReturned = num(item.returned_qty);
    const returnable = Math.max(0, item.quantity - alreadyReturned);
    return {
      id: item.id,
      product_id: item.product_id,
      product_name: item.product_name,
      quantity: item.quantity,
      unit_price: item.unit_price,
      hsn_code: item.hsn_code ?? '',
      gst_rate: num(item.gst_rate),
      cess_rate: num(item.cess_rate),
      cgst_amount: num(item.cgst_amount),
      sgst_amount: num(item.sgst_amount),
      igst_amount: num(item.igst_amount),
      cess_amount: num(item.cess_amount),
      vat_amount: num(item.vat_amount),
      taxable_amount: num(item.taxable_amount),
      line_total: num(item.line_total),
      already_returned: alreadyReturned,
      returnable_qty: returnable,
      return_qty: returnable,
      selected: returnable > 0,
    };
  });
}

/** A typed return quantity: read as a decimal (unreadable is 0), kept between 0 and what is left. */
export function returnQtyEntry(line: Pick<ReturnLine, 'returnable_qty'>, text: string): number {
  const trimmed = text.trim();
  const typed = trimmed === '' ? 0 : Number(trimmed);
  const value = Number.isFinite(typed) ? typed : 0;
  return Math.min(Math.max(0, value), line.returnable_qty);
}

/** The lines that will be returned: selected, with a quantity above 0. */
export function selectedLines(lines: readonly ReturnLine[]): ReturnLine[] {
  return lines.filter((line) => line.selected && line.return_qty > 0 && line.returnable_qty > 0);
}

/** The completed sales whose invoice number or customer contains the text, as typed, in lower case. */
export function matchingSales<T extends { invoice_number: string; customer_name: string | null }>(rows: readonly T[], text: string): T[] {
  const wanted = text.toLowerCase();
  return rows.filter(
    (row) => row.invoice_number.toLowerCase().includes(wanted) || (row.customer_name ?? '').toLowerCase().includes(wanted),
  );
}

/** One returned line as it is booked. */
export interface ValuedLine {
  line: ReturnLine;
  /** Before tax, net of its share of the discounts: what this return adds to the line's refunds. */
  taxable: number;
  tax: number;
  total: number;
}

export interface ReturnTotals {
  lines: ValuedLine[];
  subtotal: number;
  cgst: number;
  sgst: number;
  igst: number;
  cess: number;
  vat: number;
  tax: number;
  total: number;
}

const taxKeys = ['cgst_amount', 'sgst_amount', 'igst_amount', 'cess_amount', 'vat_amount'] as const;

/** Quantities this close count as the same (0.1 + 0.1 + 0.1 against 0.3). */
const quantityTolerance = 1e-9;

/**
 * Each line's share of the bill discount, by line id: spread over the lines by their
 * totals in line order, each share in paise and the shares adding up to the discount.
 */
function billDiscountShares(allLines: readonly Pick<ReturnLine, 'id' | 'line_total'>[], discountAmount: number): Map<number, number> {
  const ordered = [...allLines].sort((a, b) => a.id - b.id);
  let sumOfTotals = 0;
  for (const line of ordered) sumOfTotals += line.line_total;
  const shares = new Map<number, number>();
  if (!(sumOfTotals > 0)) return shares;
  let running = 0;
  let given = 0;
  for (const line of ordered) {
    running += line.line_total;
    const upTo = round2((num(discountAmount) * running) / sumOfTotals);
    shares.set(line.id, round2(upTo - given));
    given = upTo;
  }
  return shares;
}

/** What `returned` of a sold line is worth, part by part, each part rounded to the paisa. */
function worthOf(line: ReturnLine, discount: number, returned: number): { net: number; taxes: number[] } {
  const all = returned + quantityTolerance >= line.quantity;
  const part = (amount: number) => round2(all ? amount : (amount * returned) / line.quantity);
  return { net: part(line.taxable_amount) - part(discount), taxes: taxKeys.map((key) => part(line[key])) };
}

/**
 * The refund of the selected lines of a sale. `allLines` are every line of the sale:
 * the bill discount is spread over all of them by their totals.
 */
export function returnTotals(allLines: readonly ReturnLine[], discountAmount: number): ReturnTotals {
  const shares = billDiscountShares(allLines, discountAmount);
  const valued: ValuedLine[] = [];
  const taxSums = taxKeys.map(() => 0);
  let subtotal = 0;
  let tax = 0;
  for (const line of selectedLines(allLines)) {
    if (!(line.quantity > 0)) continue;
    const discount = shares.get(line.id) ?? 0;
    const before = worthOf(line, discount, line.already_returned);
    const after = worthOf(line, discount, line.already_returned + line.return_qty);
    const taxable = round2(after.net - before.net);
    let lineTax = 0;
    taxKeys.forEach((_, t) => {
      const part = round2(after.taxes[t] - before.taxes[t]);
      taxSums[t] += part;
      lineTax += part;
    });
    lineTax = round2(lineTax);
    subtotal += taxable;
    tax += lineTax;
    valued.push({ line, taxable, tax: lineTax, total: round2(taxable + lineTax) });
  }
  subtotal = round2(subtotal);
  tax = round2(tax);
  const [cgst, sgst, igst, cess, vat] = taxSums.map(round2);
  return { lines: valued, subtotal, cgst, sgst, igst, cess, vat, tax, total: round2(subtotal + tax) };
}

/** One element of the `items` that Process Return sends. */
export interface SalesReturnItemIn {
  sale_item_id: number;
  product_id: number;
  product_name: string;
  quantity: number;
  unit_price: number;
  tax_amount: number;
}

/** The selected lines as sent: each with its stored tax in proportion to the quantity returned. */
export function returnItemsToSend(lines: readonly ReturnLine[]): SalesReturnItemIn[] {
  return selectedLines(lines).map((line) => ({
    sale_item_id: line.id,
    product_id: line.product_id,
    product_name: line.product_name,
    quantity: line.return_qty,
    unit_price: line.unit_price,
    tax_amount:
      line.quantity > 0
        ? ((line.cgst_amount + line.sgst_amount + line.igst_amount + line.cess_amount) * line.return_qty) / line.quantity
        : 0,
  }));
}

/** What Next needs on each step: a sale, a selected line, a reason. */
export function canGoNext(step: number, hasSale: boolean, lines: readonly ReturnLine[], reason: string): boolean {
  if (step === 0) return hasSale;
  if (step === 1) return selectedLines(lines).length > 0;
  if (step === 2) return reason !== '';
  return false;
}

/** What the dialog hands its caller once a return is recorded. */
export interface SalesReturnCompletion extends SalesReturnCreated {
  reason: string;
  notes: string;
  customerName: string | null;
  customerGstin: string | null;
  items: SalesReturnItemIn[];
  returnTotals: ReturnTotals;
}
