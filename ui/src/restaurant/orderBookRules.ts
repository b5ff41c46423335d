// The rules of the orders screen: the kind of each order, the filters and their
// counts, the totals, which actions a row offers, and the table bill it prints.

import type { SettingsMap } from '../accounts';
import type { TableBillOptions } from './tableBill';
import type { TableOrderItem, TableOrderSummary } from '../shell/records';
import { formatQuantity } from '../shell/format';

// The replies these rules read, declared once with the records.
export type { TableOrderSummary };

export type OrderKind = 'running' | 'cancelled' | 'credit' | 'partial' | 'refunded' | 'paid';
export type KindColour = 'warning' | 'default' | 'error' | 'info' | 'success';

const KINDS: Record<OrderKind, { label: string; colour: KindColour }> = {
  running: { label: 'Running', colour: 'warning' },
  cancelled: { label: 'Cancelled', colour: 'default' },
  credit: { label: 'Credit', colour: 'error' },
  partial: { label: 'Part paid', colour: 'warning' },
  refunded: { label: 'Refunded', colour: 'info' },
  paid: { label: 'Paid', colour: 'success' },
};

export function kindOf(row: Pick<TableOrderSummary, 'status' | 'payment_status'>): OrderKind {
  if (row.status === 'open') return 'running';
  if (row.status === 'cancelled') return 'cancelled';
  if (row.payment_status === 'pending') return 'credit';
  if (row.payment_status === 'partial') return 'partial';
  if (row.payment_status === 'refunded') return 'refunded';
  return 'paid';
}

export function kindLook(kind: OrderKind): { label: string; colour: KindColour } {
  return KINDS[kind];
}

export type OrderFilter = 'all' | Exclude<OrderKind, 'refunded'>;

/** The filter buttons, in order; refunded orders show under "All" only. */
export const ORDER_FILTERS: readonly { filter: OrderFilter; label: string }[] = [
  { filter: 'all', label: 'All' },
  { filter: 'running', label: 'Running' },
  { filter: 'paid', label: 'Paid' },
  { filter: 'credit', label: 'Credit' },
  { filter: 'partial', label: 'Part paid' },
  { filter: 'cancelled', label: 'Cancelled' },
];

export function shownOrders<T extends TableOrderSummary>(rows: readonly T[], filter: OrderFilter): T[] {
  return filter === 'all' ? [...rows] : rows.filter((row) => kindOf(row) === filter);
}

/** A filter's label with its count in parentheses when above 0. */
export function filterLabel(rows: readonly TableOrderSummary[], filter: OrderFilter, label: string): string {
  const count = shownOrders(rows, filter).length;
  return count > 0 ? `${label} (${count})` : label;
}

const amount = (value: number | null | undefined): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export interface OrderTotals {
  running: number;
  taken: number;
  owed: number;
  cancelled: number;
  tablesRunning: number;
}

/** The totals over every listed order, whatever the filter. */
export function orderTotals(rows: readonly TableOrderSummary[]): OrderTotals {
  const totals: OrderTotals = { running: 0, taken: 0, owed: 0, cancelled: 0, tablesRunning: 0 };
  for (const row of rows) {
    const kind = kindOf(row);
    if (kind === 'running') totals.running += amount(row.value);
    else if (kind === 'cancelled') totals.cancelled += amount(row.value);
    else if (kind === 'credit' || kind === 'partial') totals.owed += amount(row.due ?? row.sale_total ?? row.value);
    else totals.taken += amount(row.sale_total ?? row.value);
    if (row.status === 'open') totals.tablesRunning += 1;
  }
  return totals;
}

/** "₹" and two decimals, whatever the currency setting; a missing amount counts 0. */
export function rupees(value: number | null | undefined): string {
  return '₹' + amount(value).toFixed(2);
}

export const tablesWord = (count: number) => ` table${count === 1 ? '' : 's'}`;

export function orderLabel(row: Pick<TableOrderSummary, 'order_no' | 'id'>): string {
  return `#${row.order_no ?? row.id}`;
}

export function kotText(row: Pick<TableOrderSummary, 'kot_numbers'>): string {
  return row.kot_numbers.length === 0 ? '—' : row.kot_numbers.map((n) => `#${n}`).join(' ');
}

/** The value shown for a row: its sale's total once billed, else the running value. */
export function rowValue(row: Pick<TableOrderSummary, 'sale_total' | 'value'>): number {
  return row.sale_total ?? amount(row.value);
}

export interface RowActions {
  /** Reprint for a row with a sale, else print the guest's bill. */
  print: 'reprint' | 'bill';
  printEnabled: boolean;
  recordPayment: boolean;
  /** The running-order actions. */
  running: boolean;
  send: boolean;
  takePaymentEnabled: boolean;
}

export function rowActions(row: TableOrderSummary, kotEnabled: boolean): RowActions {
  const kind = kindOf(row);
  const running = kind === 'running';
  const hasSale = row.sale_id !== null && row.sale_id !== undefined;
  return {
    print: hasSale ? 'reprint' : 'bill',
    printEnabled: hasSale || row.items > 0,
    recordPayment: !running && hasSale && (kind === 'credit' || kind === 'partial'),
    running,
    send: running && kotEnabled && row.pending > 0,
    takePaymentEnabled: running && row.items > 0,
  };
}

export function emptyListText(listed: number): string {
  return listed === 0 ? 'No orders in this period. Press F2 to take one.' : 'No orders of that kind in this period.';
}

export function cancelText(row: Pick<TableOrderSummary, 'kot_numbers'>): string {
  return row.kot_numbers.length > 0
    ? 'Food from this table has already gone to the kitchen. Cancelling leaves it cooked and unpaid, so the reason is recorded and it will show on the end-of-day reconciliation.'
    : 'Nothing has gone to the kitchen, so this simply frees the table.';
}

/** The reason sent with a cancellation: trimmed, or null when nothing is left. */
export function reasonToSend(typed: string): string | null {
  const reason = typed.trim();
  return reason === '' ? null : reason;
}

/** "3 items · 5 plates" under the lines of the view dialog. */
export function viewFooter(row: Pick<TableOrderSummary, 'items' | 'plates'>): string {
  return `${row.items} item${row.items === 1 ? '' : 's'} · ${formatQuantity(row.plates)} plates`;
}

/** The caption of the view dialog: when it opened and closed, its invoice and how it was paid. */
export function viewCaption(
  row: Pick<TableOrderSummary, 'opened_at' | 'closed_at' | 'invoice_number' | 'payment_method'>,
  time: (stored: string) => string,
): string {
  let text = `Opened ${time(row.opened_at)}`;
  if (row.closed_at) text += ` · closed ${time(row.closed_at)}`;
  if (row.invoice_number) text += ` · ${row.invoice_number}`;
  if (row.payment_method) text += ` · ${row.payment_method}`;
  return text;
}

// ---- the guest's bill of an order not yet billed --------------------------------

/** A setting read as a number: `empty` when it is blank, 0 when it does not read. */
function rateSetting(text: string | undefined, empty: number): number {
  if (text === undefined || text.trim() === '') return empty;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** The bill options of an unbilled order: intrastate, no discount, the shop's service charge. */
export function tableBillOptions(settings: SettingsMap, gstEnabled: boolean): TableBillOptions {
  return {
    gstEnabled,
    discount: 0,
    serviceChargeRate: rateSetting(settings.service_charge_rate, 0),
    serviceChargeGstRate: rateSetting(settings.service_charge_gst_rate, 5),
    serviceChargeOutsideGst: settings.service_charge_on_liquor === 'true',
    isInterstate: false,
  };
}

export function liveLines(items: readonly TableOrderItem[]): TableOrderItem[] {
  return items.filter((line) => !line.voided_at);
}
