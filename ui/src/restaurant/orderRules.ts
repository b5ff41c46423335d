// The rules of the order-taking dialog: which dishes a typed text asks the catalogue
// for, the "2x tea" quantity prefix, adding a dish to the lines on screen, the lines a
// save sends, the running total and the main button's caption, whether lines are
// left unsaved, and the keys a quick waiter types before the dialog is ready.

import { formatAmount } from '../shell/format';
import type { IncomingItem } from './types';
import type { TableOrderItem } from '../shell/records';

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

const PREFIX = /^\s*(\d{1,3})(?:\s*[*xX×]\s*|\s+)(.+)$/s;

/** "2x tea", "3 * dal", "2 naan": a quantity (1 or more) and the rest; else the whole text. */
export function parseQuantityPrefix(text: string): { quantity: number | null; term: string } {
  const match = PREFIX.exec(text);
  if (!match) return { quantity: null, term: text };
  const quantity = Number.parseInt(match[1], 10);
  if (quantity < 1) return { quantity: null, term: text };
  return { quantity, term: match[2] };
}

// The same shape with a sign: what a waiter means as a quantity, even when it is not one.
const SIGNED_PREFIX = /^\s*([+-]?\d{1,3})(?:\s*[*xX×]\s*|\s+)(.+)$/s;

/**
 * Why a typed text adds nothing: a quantity of 0 or less before the dish ("-5 naan"); else
 * "". `offered`: the dishes found for the text.
 */
export function prefixProblem(offered: readonly Dish[], typed: string): string {
  const match = SIGNED_PREFIX.exec(typed);
  if (!match || Number.parseInt(match[1], 10) >= 1) return '';
  // A dish whose own name or code reads so ("0 Sugar Cola") is simply offered.
  return offered.length > 0 ? '' : 'Quantity must be more than 0';
}

/** How many dishes the field offers. */
export const DISH_OPTIONS = 30;

/** The catalogue's first saleable products matching a text (all of them for ""), at most DISH_OPTIONS. */
export type DishSearch = (text: string) => Promise<Dish[]>;

/**
 * The dishes offered for a typed text: the catalogue's matches of the whole text, or,
 * when there are none, of the dish after a quantity ("2x tea" finds the teas).
 */
export async function findDishes(typed: string, search: DishSearch): Promise<Dish[]> {
  const needle = typed.trim();
  const direct = await search(needle);
  if (direct.length > 0 || needle === '') return direct;
  const term = parseQuantityPrefix(typed).term.trim();
  if (term === '' || term.toLowerCase() === needle.toLowerCase()) return [];
  return search(term);
}

/** What the dish field says when Enter finds no dish for the text typed. */
export function dishNotFoundText(typed: string): string {
  return `No dish found for ${typed.trim()}`;
}

/** The option the waiter moved to by the arrow keys or the pointer, and the text it was moved on. */
export interface MovedTo {
  text: string;
  id: number;
}

/**
 * The dish Enter takes in the dish field, decided against the text typed and the dishes
 * found for it: the option the waiter moved to on this text, else the first one offered;
 * null when none is.
 */
export function dishOnEnter<T extends { id: number }>(offered: readonly T[], typed: string, movedTo: MovedTo | null): T | null {
  const moved = movedTo && movedTo.text === typed ? offered.find((dish) => dish.id === movedTo.id) : undefined;
  return moved ?? offered[0] ?? null;
}

/** The quantity a chosen dish takes from the typed text, or null when it takes none. */
export function quantityOnChoosing(dish: Dish, typed: string): number | null {
  const needle = typed.trim().toLowerCase();
  const inDish = [dish.name, dish.item_code, dish.sku].some((field) => typeof field === 'string' && field.toLowerCase().includes(needle));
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

/** A line as far as saving it goes: which stored line (if any), which dish, how many. */
const savedShape = (line: ScreenLine) => `${'id' in line ? line.id : 'new'}:${line.product_id}:${line.quantity}`;

/** True when saving would change the order: pending lines added, changed or removed since it was read. */
export function hasUnsavedLines(loaded: readonly ScreenLine[], effective: readonly ScreenLine[]): boolean {
  const before = pendingLines(loaded).map(savedShape);
  const now = pendingLines(effective).map(savedShape);
  return before.length !== now.length || before.some((shape, i) => shape !== now[i]);
}

// ---- keys typed before the dialog is ready -------------------------------------------
// A quick waiter types F2, the table, Enter and "2 biry", Enter before the dialog has
// mounted, loaded its tables or read the table's order. Those keys are kept in order
// and played here against the same rules the fields follow, so they land where they
// would have landed had the dialog been ready.

/** A key kept for later: one typed character, "Backspace" or "Enter". */
export type TypedKey = string;

/** The keys kept while the dialog is not ready for them. */
export interface TypeAhead {
  keys: TypedKey[];
  listening: boolean;
}

export function isTypedKey(key: string): boolean {
  return key.length === 1 || key === 'Backspace' || key === 'Enter';
}

/** The first table whose name holds the text (any case): the one the table field highlights. */
export function tableForText<T extends { name: string }>(tables: readonly T[], text: string): T | null {
  const needle = text.toLowerCase();
  if (needle.trim() === '') return null;
  return tables.find((table) => table.name.toLowerCase().includes(needle)) ?? null;
}

/**
 * Plays kept keys into the table field from its current text: an Enter on a text that
 * names a table chooses it and leaves the keys after it; an Enter naming none is ignored.
 */
export function typeTable<T extends { name: string }>(
  text: string,
  keys: readonly TypedKey[],
  tables: readonly T[],
): { text: string; chosen: T | null; rest: TypedKey[] } {
  let typed = text;
  for (let i = 0; i < keys.length; i += 1) {
    const key = keys[i];
    if (key === 'Enter') {
      const chosen = tableForText(tables, typed);
      if (chosen) return { text: chosen.name, chosen, rest: keys.slice(i + 1) };
    } else if (key === 'Backspace') {
      typed = typed.slice(0, -1);
    } else {
      typed += key;
    }
  }
  return { text: typed, chosen: null, rest: [] };
}

/** The dish and quantity fields and the lines, as kept keys leave them. */
export interface DishTyping {
  lines: ScreenLine[];
  search: string;
  quantityText: string;
  picked: Dish | null;
  /** The field the next key goes to. */
  focus: 'dish' | 'quantity';
  /** The quantity field's text is selected, so the next digit replaces it. */
  quantitySelected: boolean;
  /** The text an Enter found no dish for, named under the field until the next key; else "". */
  missed: string;
}

/** Adds the dish with the quantity and starts the next dish, as the Add step does. */
function added(state: DishTyping, dish: Dish, quantity: number): DishTyping {
  return {
    lines: addDish(state.lines, dish, quantity),
    search: '',
    quantityText: '1',
    picked: null,
    focus: 'dish',
    quantitySelected: false,
    missed: '',
  };
}

async function dishKey(state: DishTyping, key: TypedKey, find: (text: string) => Promise<Dish[]>): Promise<DishTyping> {
  if (key === 'Backspace') return { ...state, search: state.search.slice(0, -1), missed: '' };
  if (key !== 'Enter') return { ...state, search: state.search + key, missed: '' };
  // Enter chooses the highlighted option: the first one offered.
  const [first] = await find(state.search);
  if (!first) return state.search.trim() === '' ? state : { ...state, missed: state.search.trim() };
  const quantity = quantityOnChoosing(first, state.search);
  if (quantity !== null) return added(state, first, quantity);
  return { ...state, picked: first, focus: 'quantity', quantitySelected: true, missed: '' };
}

function quantityKey(state: DishTyping, key: TypedKey): DishTyping {
  if (key === 'Enter') {
    return state.picked ? added(state, state.picked, quantityOfText(state.quantityText)) : { ...state, focus: 'dish' };
  }
  const kept = state.quantitySelected ? '' : state.quantityText;
  const quantityText = key === 'Backspace' ? kept.slice(0, -1) : cleanQuantityText(kept + key);
  return { ...state, quantityText, quantitySelected: false };
}

/** Plays kept keys into the dish and quantity fields; `find` answers the dishes a text offers. */
export async function typeDishes(
  start: DishTyping,
  keys: readonly TypedKey[],
  find: (text: string) => Promise<Dish[]>,
): Promise<DishTyping> {
  let state = start;
  for (const key of keys) state = state.focus === 'dish' ? await dishKey(state, key, find) : quantityKey(state, key);
  return state;
}
