// The rules of the purchase return dialog and the debit note: the purchase choices,
// the lines offered for return, the figures of the ticked lines, what Process Return
// sends, and the printed debit note.
import { round2 } from '../shell/gst';
import { formatMoney, formatQuantity } from '../shell/format';
import { printDocument } from '../shell/print';
import { purchaseLocalDate } from './purchaseRules';
import type { PurchaseDetail, PurchaseLine as StoredLine, PurchaseListRow, PurchaseReturnItemIn } from '../shell/records';

export const returnSteps = ['Select Purchase', 'Select Items', 'Reason & Confirm'] as const;

/** A purchase as the selector offers it: "number — vendor — amount (date)". */
export function purchaseChoiceLabel(row: PurchaseListRow, currencySymbol: string): string {
  return `${row.purchase_number} — ${row.supplier_name || 'Walk-in'} — ${formatMoney(row.total, currencySymbol)} (${purchaseLocalDate(row)})`;
}

export interface ReturnLine extends StoredLine {
  selected: boolean;
  return_qty: number;
}

/** Every purchased line, unticked, its return quantity the quantity bought. */
export function returnLines(purchase: PurchaseDetail): ReturnLine[] {
  return (purchase.items ?? []).map((item) => ({ ...item, selected: false, return_qty: item.quantity }));
}

/** The typed return quantity: 0 when empty or not a number, never above the quantity bought. */
export function returnQtyFromText(line: ReturnLine, text: string): number {
  const typed = text.trim() === '' ? 0 : Number(text);
  return Math.min(Number.isFinite(typed) ? typed : 0, line.quantity);
}

const lineRate = (line: ReturnLine) => line.gst_rate ?? 0;
/** A ticked line's tax, rounded on its own. */
const lineTax = (line: ReturnLine) => round2((line.return_qty * line.unit_price * lineRate(line)) / 100);

export interface ReturnFigures {
  count: number;
  subtotal: number;
  tax: number;
  total: number;
}

export function returnFigures(lines: readonly ReturnLine[]): ReturnFigures {
  let subtotal = 0;
  let tax = 0;
  let count = 0;
  for (const line of lines) {
    if (!line.selected) continue;
    count += 1;
    subtotal += line.return_qty * line.unit_price;
    tax += lineTax(line);
  }
  return { count, subtotal, tax, total: round2(subtotal + tax) };
}

/** A returned line as sent: the command does not read its `line_total`. */
export type SentReturnItem = PurchaseReturnItemIn & { line_total: number };

/** The ticked lines as Process Return sends them. */
export function returnItems(lines: readonly ReturnLine[]): SentReturnItem[] {
  return lines
    .filter((line) => line.selected)
    .map((line): SentReturnItem => ({
      product_id: line.product_id,
      product_name: line.product_name,
      hsn_code: line.hsn_code || '',
      quantity: line.return_qty,
      unit_price: line.unit_price,
      gst_rate: lineRate(line),
      gst_amount: lineTax(line),
      line_total: round2(line.return_qty * line.unit_price * (1 + lineRate(line) / 100)),
    }));
}

/** The reason as sent: null when empty, otherwise as typed. */
export function returnReason(text: string): string | null {
  return text === '' ? null : text;
}

// ---- the debit note ------------------------------------------------------------------

/** One printed line's cells: item, quantity, rate, tax, amount. */
export function debitNoteCells(items: readonly StoredLine[]): string[][] {
  return items.map((line) => [
    line.product_name,
    formatQuantity(line.quantity),
    line.unit_price.toFixed(2),
    line.gst_amount.toFixed(2),
    (line.quantity * line.unit_price).toFixed(2),
  ]);
}

export const DEBIT_NOTE_POPUP = { width: 500, height: 700, waitMs: 250 } as const;

const DEBIT_NOTE_STYLE = [
  '* { margin: 0; padding: 0; box-sizing: border-box; }',
  "body { font-family: 'Courier New', monospace; font-size: 12px; padding: 10px; max-width: 400px; margin: 0 auto; }",
  '.center { text-align: center; }',
  '.bold { font-weight: bold; }',
  '.dashed { border-top: 1px dashed #000; margin: 6px 0; }',
  'table { width: 100%; border-collapse: collapse; }',
  'td, th { padding: 2px 0; font-size: 11px; }',
  'th { text-align: left; border-bottom: 1px solid #000; }',
  '.total-row td { font-weight: bold; font-size: 14px; border-top: 2px solid #000; padding-top: 4px; }',
  '@media print { body { max-width: none; } }',
].join('\n');

/** The printed debit note: the note as shown, under its own style sheet. */
export function debitNoteDocument(returnNumber: string, noteHtml: string): string {
  return printDocument(`Debit Note - ${returnNumber}`, DEBIT_NOTE_STYLE, noteHtml);
}
