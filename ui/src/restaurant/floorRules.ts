// The rules of the tables screen: each table's status worked out from the open
// orders, the running tallies of its cards, the floors, and the new-table form.

import type { CreateTable, RestaurantTable, TableOrder } from '../shell/records';

export type TableStatus = 'vacant' | 'occupied' | 'reserved';

export interface StatusLook {
  colour: string;
  /** The status's text shade on the light theme, where `colour` is too pale to read. */
  ink: string;
  label: string | null;
}

const LOOKS: Record<TableStatus, StatusLook> = {
  vacant: { colour: '#4CAF50', ink: '#1B5E20', label: 'Available' },
  occupied: { colour: '#FF9800', ink: '#9A3C00', label: 'Occupied' },
  reserved: { colour: '#2196F3', ink: '#0D47A1', label: 'Reserved' },
};

export function statusLook(status: string): StatusLook {
  return Object.hasOwn(LOOKS, status) ? LOOKS[status as TableStatus] : { colour: '#ccc', ink: '#616161', label: null };
}

/** The colour of a status's texts (its chip, the bill amounts) on a theme of `mode`. */
export function statusText(look: StatusLook, mode: 'light' | 'dark'): string {
  return mode === 'dark' ? look.colour : look.ink;
}

export interface Tally {
  items: number;
  plates: number;
  total: number;
}

export interface TableTallies {
  food: Tally;
  bar: Tally;
}

const emptyTally = (): Tally => ({ items: 0, plates: 0, total: 0 });
const numberOr0 = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** The tallies of every open order, keyed by its table; voided lines leave them. */
export function talliesOf(orders: readonly TableOrder[], barEnabled: boolean): Map<number, TableTallies> {
  const byTable = new Map<number, TableTallies>();
  for (const order of orders) {
    const tallies = byTable.get(order.table_id) ?? { food: emptyTally(), bar: emptyTally() };
    for (const line of order.items ?? []) {
      if (line.voided_at) continue;
      const tally = barEnabled && line.is_bar ? tallies.bar : tallies.food;
      const quantity = numberOr0(line.quantity);
      tally.items += 1;
      tally.plates += quantity;
      tally.total += numberOr0(line.price) * quantity;
    }
    byTable.set(order.table_id, tallies);
  }
  return byTable;
}

/** A reserved table stays reserved; any other is occupied while an order is open on it. */
export function workedOutStatus(table: Pick<RestaurantTable, 'id' | 'status'>, openTables: ReadonlySet<number>): string {
  if (table.status === 'reserved') return 'reserved';
  return openTables.has(table.id) ? 'occupied' : 'vacant';
}

export interface FloorState {
  /** The tables as listed, each with its worked-out status. */
  tables: RestaurantTable[];
  tallies: Map<number, TableTallies>;
  floors: string[];
  /** The stored statuses to bring into line. */
  writes: { id: number; status: string }[];
}

export function floorState(listed: readonly RestaurantTable[], open: readonly TableOrder[], barEnabled: boolean): FloorState {
  const openTables = new Set(open.map((order) => order.table_id));
  const writes: { id: number; status: string }[] = [];
  const tables = listed.map((table) => {
    const status = workedOutStatus(table, openTables);
    if (status !== table.status) writes.push({ id: table.id, status });
    return { ...table, status };
  });
  const floors: string[] = [];
  for (const table of tables) if (!floors.includes(table.floor)) floors.push(table.floor);
  return { tables, tallies: talliesOf(open, barEnabled), floors, writes };
}

/**
 * The floor at a held position: the selection is kept by position across reloads;
 * when floors have gone, it falls back to the last one left.
 */
export function selectedFloorIndex(floors: readonly string[], held: number): number {
  if (floors.length === 0) return 0;
  return Math.min(Math.max(held, 0), floors.length - 1);
}

/** The tables of the selected floor (all of them when there is no floor). */
export function tablesOnFloor<T extends Pick<RestaurantTable, 'floor'>>(
  tables: readonly T[],
  floors: readonly string[],
  held: number,
): T[] {
  if (floors.length === 0) return [...tables];
  const floor = floors[selectedFloorIndex(floors, held)];
  return tables.filter((table) => table.floor === floor);
}

export function statusCounts(tables: readonly Pick<RestaurantTable, 'status'>[]): { vacant: number; occupied: number } {
  let vacant = 0;
  let occupied = 0;
  for (const table of tables) {
    if (table.status === 'vacant') vacant += 1;
    else if (table.status === 'occupied') occupied += 1;
  }
  return { vacant, occupied };
}

export interface TallyRow {
  label: string;
  items: number;
  plates: number;
  bill: string;
}

/** The rows of a card's tally grid: one unlabelled row, or "Food" and "Bar" when the bar is kept apart. */
export function tallyRows(tallies: TableTallies, barEnabled: boolean): TallyRow[] {
  const row = (label: string, t: Tally): TallyRow => ({ label, items: t.items, plates: t.plates, bill: '₹' + t.total.toFixed(2) });
  return barEnabled ? [row('Food', tallies.food), row('Bar', tallies.bar)] : [row('', tallies.food)];
}

/** The running bill a card's name tells (food and bar together), or null when nothing runs. */
export function runningBillText(tallies: TableTallies | undefined): string | null {
  return tallies ? '₹' + (tallies.food.total + tallies.bar.total).toFixed(2) : null;
}

// ---- the new-table form ------------------------------------------------------

export interface NewTableForm {
  name: string;
  capacity: string;
  floor: string;
}

export const emptyTableForm: NewTableForm = { name: '', capacity: '4', floor: 'Main' };

export const DEFAULT_SEATS = 4;

/**
 * The seats typed: the whole number at the start of the text ("2.5" gives 2). A text
 * with no number, or a number below one seat, gives 4: a table has at least one seat.
 */
export function seatsOf(text: string): number {
  const match = /^\s*([+-]?\d+)/.exec(text);
  const seats = match ? Number.parseInt(match[1], 10) : Number.NaN;
  return Number.isSafeInteger(seats) && seats >= 1 ? seats : DEFAULT_SEATS;
}

export function canCreateTable(form: NewTableForm): boolean {
  return form.name.trim() !== '';
}

/** What is sent to create a table: the name as typed, the seats, the floor or "Main". */
export function createTableData(form: NewTableForm): CreateTable | null {
  if (!canCreateTable(form)) return null;
  return { name: form.name, capacity: seatsOf(form.capacity), floor: form.floor === '' ? 'Main' : form.floor };
}
