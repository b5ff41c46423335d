// The bill lines of the purchase and purchase order dialogs: editing a line, its tax
// and total, and the totals of the lines that are sent. A line without a product is
// never sent, so it never counts in the totals either: the stored totals always equal
// the stored lines.
import { round2 } from '../shell/gst';
import type { ProductChoice } from './types';
import type { PurchaseLine as StoredLine } from '../shell/records';

/** A line on screen; `tax_amount` is the line's tax (an order line sends it as `gst_amount`). */
export interface DraftLine {
  /** 0 until a product is chosen. */
  product_id: number;
  product_name: string;
  hsn_code: string;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  tax_amount: number;
  line_total: number;
}

export type LineField = 'product_id' | 'quantity' | 'unit_price' | 'gst_rate';

export interface LineTotals {
  subtotal: number;
  tax: number;
  total: number;
}

export function emptyLine(): DraftLine {
  return { product_id: 0, product_name: '', hsn_code: '', quantity: 1, unit_price: 0, gst_rate: 0, tax_amount: 0, line_total: 0 };
}

/**
 * Whether anything was typed into the lines: a product chosen, or a quantity, price or
 * rate other than a new line's. Closing a dialog over such lines asks first.
 */
export function hasTypedLines(lines: readonly DraftLine[]): boolean {
  const fresh = emptyLine();
  return lines.some(
    (line) =>
      line.product_id !== fresh.product_id ||
      line.quantity !== fresh.quantity ||
      line.unit_price !== fresh.unit_price ||
      line.gst_rate !== fresh.gst_rate,
  );
}

/** A number field's text as a number: 0 when it is empty or not a number. */
export function numberFromText(text: string): number {
  if (text.trim() === '') return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** A product as the line picker lists it: "code — name", or the name alone. */
export function productLabel(product: ProductChoice): string {
  return product.item_code ? `${product.item_code} — ${product.name}` : product.name;
}

/** Tax and total of a line from its quantity, price and rate. */
export function recomputeLine(line: DraftLine): DraftLine {
  const base = line.quantity * line.unit_price;
  const tax = round2((base * line.gst_rate) / 100);
  return { ...line, tax_amount: tax, line_total: round2(base + tax) };
}

/**
 * Sets one field of a line and recomputes it. Choosing a listed product copies its
 * name, HSN code, cost price and GST rate (the quantity stays); choosing no product
 * (0) keeps the other fields.
 */
export function editLine(line: DraftLine, field: LineField, value: number, products: readonly ProductChoice[]): DraftLine {
  let next: DraftLine = { ...line, [field]: value };
  if (field === 'product_id') {
    const product = value > 0 ? products.find((p) => p.id === value) : undefined;
    if (product) {
      next = {
        ...next,
        product_name: product.name,
        hsn_code: product.hsn_code ?? '',
        unit_price: product.cost_price,
        gst_rate: product.gst_rate,
      };
    }
  }
  return recomputeLine(next);
}

/** The lines that are sent: those with a product. */
export function sentLines(lines: readonly DraftLine[]): DraftLine[] {
  return lines.filter((line) => line.product_id > 0);
}

/** A sent line's eight fields, the tax as `tax_amount`. */
export function lineRecord(line: DraftLine): DraftLine {
  return {
    product_id: line.product_id,
    product_name: line.product_name,
    hsn_code: line.hsn_code,
    quantity: line.quantity,
    unit_price: line.unit_price,
    gst_rate: line.gst_rate,
    tax_amount: line.tax_amount,
    line_total: line.line_total,
  };
}

export function canSaveLines(lines: readonly DraftLine[]): boolean {
  return sentLines(lines).length > 0;
}

/** Subtotal (quantity × price, unrounded), tax and total over the lines that are sent. */
export function lineTotals(lines: readonly DraftLine[]): LineTotals {
  let subtotal = 0;
  let tax = 0;
  let total = 0;
  for (const line of sentLines(lines)) {
    subtotal += line.quantity * line.unit_price;
    tax += line.tax_amount;
    total += line.line_total;
  }
  return { subtotal, tax, total };
}

/** An order's stored line on screen, with its stored amounts. */
export function lineFromStored(line: StoredLine): DraftLine {
  return {
    product_id: line.product_id,
    product_name: line.product_name,
    hsn_code: line.hsn_code ?? '',
    quantity: line.quantity,
    unit_price: line.unit_price,
    gst_rate: line.gst_rate,
    tax_amount: line.gst_amount,
    line_total: line.line_total,
  };
}

export function removeLine(lines: readonly DraftLine[], index: number): DraftLine[] {
  return lines.filter((_, i) => i !== index);
}

export function replaceLine(lines: readonly DraftLine[], index: number, line: DraftLine): DraftLine[] {
  return lines.map((current, i) => (i === index ? line : current));
}
