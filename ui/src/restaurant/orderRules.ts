// The rules of the order-taking dialog: which dishes a typed text offers, the
// "2x tea" quantity prefix, adding a dish to the lines on screen, the lines a
// save sends, the running total and the main button's caption.

import { formatAmount } from '../shell/format';
import type { IncomingItem, TableOrderItem } from './types';

/** A dish as the catalogue lists it. */
export interface Dish {
  id: number;
  name: string;
  item_code: string | null;
  sku: string | null;
  barcode: string | null;
  price: number;
  gst_rate: number;
  tax_regime: string | null;
  is_bar: boolean;
  is_raw_material: boolean;
}

/** A line on screen: as loaded (with an id) or new (shaped like a line to save). */
export type ScreenLine = TableOrderItem | (IncomingItem & Partial<Pick<TableOrderItem, 'kot_number' | 'voided_at'>>);

export type LineState = 'pending' | 'sent' | 'voided';

export function lineState(line: ScreenLine): LineState {
  if (line.voided_at) return 'voided';
  if (line.kot_number !== null && line.kot_number !== undefined) return 'sent';
  return 'pending';
}

/** Money on the restaurant screens: "₹" and two decimals, whatever the shop's symbol. */
export function rupees(amount: number): string {
  return '₹' + formatAmount(amount);
}

/** The dishes offered: everything but raw materials. */
export function dishesOf(products: readonly Dish[]): Dish[] {
  return products.filter((product) => !product.is_raw_material);
}

const PREFIX = /^\s*(\d{1,3})(?:\s*[*xX×]\s*|\s+)(.+)$/s;

/** "2x tea", "3 * dal", "2 naan": a quantity (1 or more) and the rest; else the whole text. */
export function parseQuantityPrefix(text: string): { quantity: number | null; term: string } {
  const match = PREFIX.exec(text);
  if (!match) return { quantity: null, term: text };
  const quantity = Number.parseInt(match[1], 10);
  if (quantity < 1) return { quantity: null, term: text };
  return { quantity, term: match[2] };
}

const MAX_OPTIONS = 30;

function matches(dish: Dish, needle: string): boolean {
  return [dish.name, dish.item_code, dish.sku, dish.barcode].some(
    (field) => typeof field === 'string' && field.toLowerCase().includes(needle),
  );
}

/** The dishes offered for a typed text, at most 30. */
export function dishOptions(dishes: readonly Dish[], typed: string): Dish[] {
  const needle = typed.trim().toLowerCase();
  if (needle === '') return dishes.slice(0, MAX_OPTIONS);
  const direct = dishes.filter((dish) => matches(dish, needle)).slice(0, MAX_OPTIONS);
  if (direct.length > 0) return direct;
  const term = parseQuantityPrefix(typed).term.trim().toLowerCase();
  if (term === '' || term === needle) return [];
  return dishes.filter((dish) => matches(dish, term)).slice(0, MAX_OPTIONS);
}

/** The quantity a chosen dish takes from the typed text, or null when it takes none. */
export function quantityOnChoosing(dish: Dish, typed: string): number | null {
  const needle = typed.trim().toLowerCase();
  const inDish = [dish.name, dish.item_code, dish.sku].some(
    (field) => typeof field === 'string' && field.toLowerCase().includes(needle),
  );
  return inDish ? null : parseQuantityPrefix(typed).quantity;
}

/** The quantity field keeps digits only, at most three. */
export function cleanQuantityText(text: string): string {
  return text.replace(/\D/g, '').slice(0, 3);
}

/** The quantity the field adds: at least 1, and 1 when it does not read. */
export function quantityOfText(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? 1 : Math.max(1, value);
}

/** Adds a dish: a pending line of the same product grows, else a new pending line is appended. */
export function addDish(lines: readonly ScreenLine[], dish: Dish, quantity: number): ScreenLine[] {
  const index = lines.findIndex((line) => lineState(line) === 'pending' && line.product_id === dish.id);
  if (index >= 0) {
    return lines.map((line, i) => (i === index ? { ...line, quantity: line.quantity + quantity } : line));
  }
  const added: IncomingItem = {
    product_id: dish.id,
    name: dish.name,
    code: dish.item_code || dish.sku || null,
    price: dish.price,
    quantity,
    gst_rate: dish.gst_rate,
    tax_regime: dish.tax_regime || 'gst',
    is_bar: Boolean(dish.is_bar),
  };
  return [...lines, added];
}

/** The minus and plus buttons of a pending line; a line that reaches 0 goes. */
export function changeQuantity(lines: readonly ScreenLine[], index: number, by: number): ScreenLine[] {
  const line = lines[index];
  if (!line || lineState(line) !== 'pending') return [...lines];
  const quantity = line.quantity + by;
  if (quantity <= 0) return lines.filter((_, i) => i !== index);
  return lines.map((item, i) => (i === index ? { ...item, quantity } : item));
}

/** The lines on screen plus the picked dish with the typed quantity, as adding would put it. */
export function effectiveLines(lines: readonly ScreenLine[], picked: Dish | null, quantityText: string): ScreenLine[] {
  return picked ? addDish(lines, picked, quantityOfText(quantityText)) : [...lines];
}

/** What a save sends: the pending lines. */
export function pendingLines(lines: readonly ScreenLine[]): ScreenLine[] {
  return lines.filter((line) => lineState(line) === 'pending');
}

/** The sum of price × quantity over the lines that are not voided. */
export function runningTotal(lines: readonly ScreenLine[]): number {
  return lines.reduce((sum, line) => (lineState(line) === 'voided' ? sum : sum + line.price * line.quantity), 0);
}

export function saveCaption(hasOrder: boolean, effective: readonly ScreenLine[], kotEnabled: boolean): string {
  if (hasOrder && effective.length === 0) return 'Clear table';
  const pending = pendingLines(effective).length;
  if (kotEnabled && pending > 0) return `Save & print KOT (${pending}) — Ctrl+S`;
  return 'Save order (Ctrl+S)';
}
