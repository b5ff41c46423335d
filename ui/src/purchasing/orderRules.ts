// The rules of purchase orders on screen: the status path and its colours, what the
// order view offers, the order dialog's starting fields and what it sends, and the
// printed purchase order.
import { printDocument } from '../shell/print';
import { rateText } from '../shell/documents/documentText';
import { emptyLine, lineFromStored, lineRecord, lineTotals, sentLines, type DraftLine } from './lineRules';
import { capitalised, stampLocalDate } from './purchaseRules';
import type { CreatePurchaseOrder, PurchaseOrder } from '../shell/records';
import type { VendorChoice } from './types';
import { formatQuantity } from '../shell/format';

export const purchaseOrderSteps = ['draft', 'sent', 'confirmed', 'received'] as const;

/** The status after this one on the path; none after received, for cancelled or any other text. */
export function nextStatus(status: string): string | null {
  const at = (purchaseOrderSteps as readonly string[]).indexOf(status);
  return at >= 0 && at < purchaseOrderSteps.length - 1 ? purchaseOrderSteps[at + 1] : null;
}

export type StatusColor = 'default' | 'info' | 'warning' | 'success' | 'error';

export function purchaseOrderStatusColor(status: string): StatusColor {
  switch (status) {
    case 'sent':
      return 'info';
    case 'confirmed':
      return 'warning';
    case 'received':
      return 'success';
    case 'cancelled':
      return 'error';
    default:
      return 'default';
  }
}

/** The stepper's active step: the status's place on the path; no stepper for a cancelled order. */
export function activeStep(status: string): number | null {
  if (status === 'cancelled') return null;
  return (purchaseOrderSteps as readonly string[]).indexOf(status);
}

export interface ViewActions {
  cancel: boolean;
  /** The status of the "Mark as …" button, or null when there is none. */
  markAs: string | null;
  convert: boolean;
}

/**
 * What the order view offers. Goods are received only by converting a confirmed
 * order into a purchase (the back end refuses to set "received" by hand), so a
 * confirmed order offers the conversion and no "Mark as Received".
 */
export function viewActions(status: string): ViewActions {
  const next = nextStatus(status);
  return {
    cancel: status !== 'cancelled' && status !== 'received',
    markAs: next === 'received' ? null : next,
    convert: status === 'confirmed',
  };
}

// ---- the order dialog ----------------------------------------------------------------

export interface OrderDraft {
  /** The vendor party; none when not chosen. */
  vendor: VendorChoice | null;
  notes: string;
  expectedDate: string;
  /** Never empty. */
  lines: DraftLine[];
}

/** The dialog's fields on opening: from the order being edited, or blank with one line. */
export function orderDraft(order: PurchaseOrder | null | undefined): OrderDraft {
  if (!order) return { vendor: null, notes: '', expectedDate: '', lines: [emptyLine()] };
  return {
    vendor: order.party_id ? { id: order.party_id, name: order.party_name } : null,
    notes: order.notes ?? '',
    expectedDate: order.expected_date ?? '',
    lines: order.items?.length ? order.items.map(lineFromStored) : [emptyLine()],
  };
}

export type OrderSaveStatus = 'draft' | 'sent';

export function canSaveOrder(draft: OrderDraft, status: OrderSaveStatus): boolean {
  return sentLines(draft.lines).length > 0 && (status === 'draft' || draft.vendor !== null);
}

/** What a save sends, or null when it cannot be saved with that status. */
export function orderRequest(draft: OrderDraft, userId: number, status: OrderSaveStatus): CreatePurchaseOrder | null {
  if (!canSaveOrder(draft, status)) return null;
  const { subtotal, tax, total } = lineTotals(draft.lines);
  return {
    party_id: draft.vendor?.id ?? null,
    user_id: userId,
    subtotal,
    tax_amount: tax,
    total,
    status,
    notes: draft.notes === '' ? null : draft.notes,
    expected_date: draft.expectedDate === '' ? null : draft.expectedDate,
    items: sentLines(draft.lines).map((line) => {
      const { tax_amount, ...fields } = lineRecord(line);
      return { ...fields, gst_amount: tax_amount };
    }),
  };
}

// ---- the order view and its printout -------------------------------------------------

export interface OrderFacts {
  /** [label, value] pairs of the left and right blocks. */
  left: [string, string][];
  right: [string, string][];
}

/** The labelled facts of an order; its date is the local date of its creation. */
export function orderFacts(order: PurchaseOrder): OrderFacts {
  const left: [string, string][] = [
    ['PO Number:', order.po_number],
    ['Date:', stampLocalDate(order.purchase_date)],
  ];
  if (order.expected_date) left.push(['Expected:', order.expected_date.slice(0, 10)]);
  const right: [string, string][] = [
    ['Vendor:', order.party_name || '—'],
    ['Status:', order.status.toUpperCase()],
  ];
  if (order.notes) right.push(['Notes:', order.notes]);
  return { left, right };
}

/** One printed line's cells: #, product, HSN, quantity, price, rate, tax, total. */
export function orderLineCells(order: PurchaseOrder): string[][] {
  return (order.items ?? []).map((line, index) => [
    String(index + 1),
    line.product_name,
    line.hsn_code || '—',
    formatQuantity(line.quantity),
    line.unit_price.toFixed(2),
    rateText(line.gst_rate),
    line.gst_amount.toFixed(2),
    line.line_total.toFixed(2),
  ]);
}

export const markAsLabel = (status: string) => `Mark as ${capitalised(status)}`;

export const ORDER_POPUP = { width: 800, height: 900, waitMs: 250 } as const;

const ORDER_PRINT_STYLE = [
  '* { margin: 0; padding: 0; box-sizing: border-box; }',
  'body { font-family: Arial, sans-serif; font-size: 13px; padding: 30px; max-width: 800px; margin: 0 auto; }',
  '.po-header { text-align: center; margin-bottom: 20px; }',
  'table { width: 100%; border-collapse: collapse; margin: 10px 0; }',
  'th, td { border: 1px solid #ccc; padding: 6px 8px; text-align: left; font-size: 12px; }',
  'th { background: #f5f5f5; font-weight: 600; }',
  '@media print { body { max-width: none; } }',
].join('\n');

/** The printed purchase order: the view's printable section under the order's own style sheet. */
export function purchaseOrderDocument(poNumber: string, sectionHtml: string): string {
  return printDocument(`Purchase Order - ${poNumber}`, ORDER_PRINT_STYLE, sectionHtml);
}
