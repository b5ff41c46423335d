// The inventory screen's rules: stock status and fill of a level, what the level choice
// and search ask for, the shortage, the month's movement figures, the
// adjustment sent, and the CSV text of the movement ledger.

import { csvText } from '../shell/csv';
import { formatQuantity, toDate } from '../shell/format';
import { decimalOr, parseDecimal } from './numbers';
import type { InventoryMovement, LevelSummary, StockAdjustment, StockLevel } from '../shell/records';

export type StockStatus = 'out' | 'low' | 'ok';

export const STOCK_STATUS: Readonly<
  Record<StockStatus, { chip: string; color: 'error' | 'warning' | 'success'; variant: 'filled' | 'outlined'; hex: string }>
> = {
  out: { chip: 'OUT', color: 'error', variant: 'filled', hex: '#C62828' },
  low: { chip: 'LOW', color: 'warning', variant: 'filled', hex: '#E65100' },
  ok: { chip: 'OK', color: 'success', variant: 'outlined', hex: '#2E7D32' },
};

type Stock = Pick<StockLevel, 'stock_quantity' | 'low_stock_threshold'>;

export function stockStatus(level: Stock): StockStatus {
  if (level.stock_quantity <= 0) return 'out';
  if (level.stock_quantity <= level.low_stock_threshold) return 'low';
  return 'ok';
}

/** How full a level's bar is, in percent (an empty bar for a stock below zero). */
export function fillLevel(level: Stock): number {
  if (level.low_stock_threshold <= 0) return 100;
  return Math.max(0, Math.min(100, Math.round((level.stock_quantity / (level.low_stock_threshold * 3)) * 100)));
}

export type LevelChoice = 'all' | 'low' | 'out';

export interface LevelFigures {
  total: number;
  healthy: number;
  low: number;
  out: number;
  costValue: number;
  retailValue: number;
}

/** The figures of the Stock Levels tab, over the loaded levels. */
export function levelFigures(levels: readonly StockLevel[]): LevelFigures {
  let low = 0;
  let out = 0;
  let costValue = 0;
  let retailValue = 0;
  for (const level of levels) {
    const status = stockStatus(level);
    if (status === 'low') low += 1;
    else if (status === 'out') out += 1;
    costValue += level.stock_quantity * level.cost_price;
    retailValue += level.stock_quantity * level.price;
  }
  return { total: levels.length, healthy: levels.length - low - out, low, out, costValue, retailValue };
}

export interface SummaryFigures extends LevelFigures {
  reorderValue: number;
}

/**
 * The screen's figures as the back end added them up over the loaded level list; all
 * zero until they arrive. "Low" counts what the Low choice lists, out of stock included.
 */
export function summaryFigures(summary: LevelSummary | null): SummaryFigures {
  if (!summary) return { total: 0, healthy: 0, low: 0, out: 0, costValue: 0, retailValue: 0, reorderValue: 0 };
  return {
    total: summary.total,
    healthy: summary.healthy,
    low: summary.low,
    out: summary.out,
    costValue: summary.cost_value,
    retailValue: summary.retail_value,
    reorderValue: summary.reorder_value,
  };
}

/**
 * What the Stock Levels tab asks the back end for: Low and Out list the low-stock list
 * (Out only what is at or below 0 of it), a search narrows it by name, SKU and category.
 */
export function levelNarrowing(choice: LevelChoice, search: string): { lowStockOnly: boolean; outOnly: boolean; search: string } {
  return { lowStockOnly: choice !== 'all', outOnly: choice === 'out', search };
}

export function shortage(level: Stock): number {
  return Math.max(0, level.low_stock_threshold - level.stock_quantity);
}

export function reorderValue(rows: readonly StockLevel[]): number {
  return rows.reduce((sum, level) => sum + shortage(level) * level.cost_price, 0);
}

const contains = (text: string | null | undefined, needle: string) => (text ?? '').toLowerCase().includes(needle);

export const movementTypeColours: Readonly<Record<string, 'error' | 'success' | 'warning' | 'info'>> = {
  sale: 'error',
  purchase: 'success',
  adjustment: 'warning',
  return: 'info',
};

export function movementColour(type: string): 'error' | 'success' | 'warning' | 'info' | 'default' {
  return movementTypeColours[type] ?? 'default';
}

/** A movement type as shown: "sale" reads "Sale", "purchase_return" "Purchase_return". */
export function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

const two = (n: number) => String(n).padStart(2, '0');

/** The local date as year-month-day. */
export function localDateText(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

/** A stored (UTC) timestamp as the local "YYYY-MM-DD HH:MM"; the text itself when it is no date. */
export function movementDate(createdAt: string): string {
  const date = toDate(createdAt);
  if (!date) return createdAt.slice(0, 16).replace('T', ' ');
  return `${localDateText(date)} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** The movements the search leaves: product name or SKU, any letter case. */
export function shownMovements(movements: readonly InventoryMovement[], search: string): InventoryMovement[] {
  const needle = search.toLowerCase();
  if (needle === '') return [...movements];
  return movements.filter((m) => contains(m.product_name, needle) || contains(m.sku, needle));
}

/** This local month's count, stock added and stock removed. */
export function monthFigures(movements: readonly InventoryMovement[], now: Date) {
  let count = 0;
  let added = 0;
  let removed = 0;
  for (const movement of movements) {
    const date = toDate(movement.created_at);
    if (!date || date.getFullYear() !== now.getFullYear() || date.getMonth() !== now.getMonth()) continue;
    count += 1;
    if (movement.quantity_change > 0) added += movement.quantity_change;
    else removed += -movement.quantity_change;
  }
  return { count, added, removed };
}

export const ADJUSTMENT_TYPES: readonly { value: string; label: string }[] = [
  { value: 'purchase', label: 'Stock In (Purchase)' },
  { value: 'adjustment', label: 'Adjustment (+/-)' },
  { value: 'return', label: 'Customer Return' },
];

export const MOVEMENT_FILTERS: readonly { value: string; label: string }[] = [
  { value: '', label: 'All Types' },
  { value: 'purchase', label: 'Stock In' },
  { value: 'adjustment', label: 'Adjustment' },
  { value: 'sale', label: 'Sale' },
  { value: 'return', label: 'Return' },
];

/** A quantity the adjustment can send: a number that is not 0. */
export function adjustableQuantity(text: string): boolean {
  const value = parseDecimal(text);
  return Number.isFinite(value) && value !== 0;
}

/** The adjustment sent, or none when the quantity is empty, unreadable or 0. */
export function stockAdjustment(
  productId: number,
  type: string,
  quantityText: string,
  reason: string,
  userId: number,
): StockAdjustment | null {
  if (!adjustableQuantity(quantityText)) return null;
  return {
    product_id: productId,
    adjustment_type: type,
    quantity_change: decimalOr(quantityText, 0),
    reason: reason === '' ? null : reason,
    user_id: userId,
  };
}

// ---- CSV --------------------------------------------------------------------

export const CSV_HEADER = ['Date', 'Product', 'SKU', 'Type', 'Qty Change', 'Reason', 'User'];

export function movementsCsv(movements: readonly InventoryMovement[]): string {
  return csvText(
    CSV_HEADER,
    movements.map((m) => [
      movementDate(m.created_at),
      m.product_name,
      m.sku ?? '',
      m.type,
      formatQuantity(m.quantity_change),
      m.reason ?? '',
      m.user_name,
    ]),
  );
}

export function csvFileName(now: Date): string {
  return `inventory-adjustments-${localDateText(now)}.csv`;
}
