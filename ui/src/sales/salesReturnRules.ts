// The rules of the sales return dialog: the reasons offered, the lines of the chosen
// sale with what is left to return, the typed return quantity, the invoice search,
// what Process Return sends, and the refund as the review shows it.
//
// The refund is the back end's: it values a return once, the same way whether it is
// previewed for the review or recorded (each line worth its share of what was paid for
// the sale), so the review shows exactly what is booked.

import { ROUNDING_DIFFERENCE, printedDifference, round2 } from '../shell/gst';
import type { SaleDetail, SaleDetailItem } from '../shell/documents/documentText';
import type { SalesReturnCreated, SalesReturnItem, SalesReturnPreview } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { SalesReturnCreated, SalesReturnItem, SalesReturnPreview };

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

type LineRefundPieces = Pick<SalesReturnItem, 'line_total' | 'tax_amount' | 'service_charge' | 'service_charge_gst' | 'round_off'> &
  Partial<Pick<SalesReturnItem, 'rounding_difference'>>;

/**
 * What a booked line refunds: its taxable value, its taxes, its share of a table's
 * service charge with its GST, its round-off (below nothing on a bill rounded down) and
 * its share of the paise the bill's printed pieces missed its total by.
 */
export function lineRefund(line: LineRefundPieces): number {
  return round2(
    line.line_total +
      line.tax_amount +
      line.service_charge +
      line.service_charge_gst +
      (line.round_off ?? 0) +
      (line.rounding_difference ?? 0),
  );
}

/** A line's share of a table's service charge with that charge's GST. */
export function lineServiceCharge(line: Pick<SalesReturnItem, 'service_charge' | 'service_charge_gst'>): number {
  return round2(line.service_charge + line.service_charge_gst);
}

/**
 * The review's columns beside the taxable value and the GST, so that each row adds up to
 * its total: the service charge share when any line has one, the round-off when any has one,
 * and the rounding difference (the paise the printed pieces missed the total by) likewise.
 */
export function reviewExtraColumns(items: readonly LineRefundPieces[]): {
  serviceCharge: boolean;
  roundOff: boolean;
  roundingDifference: boolean;
} {
  return {
    serviceCharge: items.some((item) => lineServiceCharge(item) > 0),
    roundOff: items.some((item) => (item.round_off ?? 0) !== 0),
    roundingDifference: items.some((item) => (item.rounding_difference ?? 0) !== 0),
  };
}

/**
 * What a return's round-off is called: on a sale rounded to the rupee its share of that
 * rounding, "Round Off"; on one that was not, the paise its printed pieces missed its total
 * by, as the receipt calls them.
 */
export function roundOffLabel(saleRounded: boolean): string {
  return saleRounded ? 'Round Off' : ROUNDING_DIFFERENCE;
}

/** A returned line's discount as printed: only what came off it, never below nothing. */
export function shownDiscount(discount: number | null | undefined): number {
  return typeof discount === 'number' && discount > 0 ? discount : 0;
}

/**
 * How a credit note settles: all of it refunded ("Refund"), or, on a bill not fully paid,
 * its value first set against what is owed and only the rest handed back.
 */
export function settlementFigures(total: number, adjusted: number): { label: string; amount: number }[] {
  if (!(adjusted > 0)) return [{ label: 'Refund', amount: total }];
  return [
    { label: 'Credit note', amount: total },
    { label: 'Adjusted against the bill', amount: adjusted },
    { label: 'Refunded', amount: round2(Math.max(0, total - adjusted)) },
  ];
}

/**
 * The figures under the review, each a label and its amount, adding up to the refund:
 * the subtotal; the IGST of an interstate sale, else the CGST and SGST; then, when they
 * are not 0, the cess, the VAT, a table's service charge and its GST, the round-off
 * (the share of the bill's own rounding, below nothing for a rounding down, named as
 * `roundOffLabel` names it) and the rounding difference (the paise the printed pieces
 * miss the total by beside it).
 */
export function refundFigures(preview: SalesReturnPreview, interstate: boolean): { label: string; amount: number }[] {
  const figures = [{ label: 'Subtotal', amount: preview.subtotal }];
  if (interstate) figures.push({ label: 'IGST', amount: preview.igst_amount });
  else figures.push({ label: 'CGST', amount: preview.cgst_amount }, { label: 'SGST', amount: preview.sgst_amount });
  const extras: [string, number][] = [
    ['Cess', preview.cess_amount],
    ['VAT', preview.vat_amount],
    ['Service charge', preview.service_charge],
    ['GST on service charge', preview.service_charge_gst],
  ];
  for (const [label, amount] of extras) if (amount > 0) figures.push({ label, amount });
  if (preview.round_off !== 0) figures.push({ label: roundOffLabel(preview.sale_rounded), amount: preview.round_off });
  // What the total holds beyond those: the paise the printed pieces miss it by.
  const difference = printedDifference(preview.total, [
    preview.subtotal,
    preview.tax_amount,
    preview.service_charge,
    preview.service_charge_gst,
    preview.round_off,
  ]);
  if (difference !== 0) figures.push({ label: ROUNDING_DIFFERENCE, amount: difference });
  return figures;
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
  /** The refund as the review showed it, line by line. */
  preview: SalesReturnPreview;
}
