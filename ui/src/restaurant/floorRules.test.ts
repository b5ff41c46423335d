import { describe, expect, it } from 'vitest';
import { getContrastRatio } from '@mui/material/styles';
import { blend } from '@mui/system/colorManipulator';
import { darkTheme, lightTheme } from '../shell/theme';
import {
  createTableData,
  emptyTableForm,
  floorState,
  seatsOf,
  statusCounts,
  statusLook,
  statusText,
  runningBillText,
  tablesOnFloor,
  tallyRows,
  talliesOf,
} from './floorRules';
import type { RestaurantTable, TableOrder, TableOrderItem } from '../shell/records';

const table = (id: number, changes: Partial<RestaurantTable> = {}): RestaurantTable => ({
  id,
  name: `T${id}`,
  capacity: 4,
  status: 'vacant',
  position_x: 0,
  position_y: 0,
  floor: 'Main',
  is_active: true,
  ...changes,
});

let lineId = 1;
const line = (changes: Partial<TableOrderItem> = {}): TableOrderItem => ({
  id: lineId++,
  product_id: 1,
  name: 'Dal',
  code: null,
  price: 150,
  quantity: 1,
  gst_rate: 5,
  is_bar: false,
  tax_regime: 'gst',
  kot_number: null,
  sent_at: null,
  voided_at: null,
  void_reason: null,
  ...changes,
});

const order = (tableId: number, items: TableOrderItem[]): TableOrder => ({
  id: tableId * 10,
  order_no: 1,
  table_id: tableId,
  status: 'open',
  opened_at: '2025-03-05 10:00:00',
  items,
});

describe('statuses worked out from the open orders', () => {
  it.each([
    ['occupied with no open order becomes vacant', 'occupied', false, 'vacant', true],
    ['vacant with an open order becomes occupied', 'vacant', true, 'occupied', true],
    ['reserved with an open order stays reserved', 'reserved', true, 'reserved', false],
    ['reserved with no order stays reserved', 'reserved', false, 'reserved', false],
    ['vacant with no order is not written', 'vacant', false, 'vacant', false],
    ['occupied with an order is not written', 'occupied', true, 'occupied', false],
  ])('%s', (_, stored, hasOrder, shown, written) => {
    const state = floorState([table(1, { status: stored })], hasOrder ? [order(1, [])] : [], false);
    expect(state.tables[0].status).toBe(shown);
    expect(state.writes).toEqual(written ? [{ id: 1, status: shown }] : []);
  });

  it.each([
    ['vacant', '#4CAF50', 'Available'],
    ['occupied', '#FF9800', 'Occupied'],
    ['reserved', '#2196F3', 'Reserved'],
    ['closed', '#ccc', null],
    ['toString', '#ccc', null],
  ])('status %j looks %j %j', (status, colour, label) => {
    expect(statusLook(status)).toMatchObject({ colour, label });
  });

  // The chip's ground is the status colour at 1/8 over the page; the card is plain paper.
  it.each(
    ['vacant', 'occupied', 'reserved', 'closed'].flatMap((status) =>
      [lightTheme, darkTheme].map((theme) => [status, theme.palette.mode, theme] as const),
    ),
  )('status %j on the %s theme reads at 4.5:1 or more', (status, mode, theme) => {
    const look = statusLook(status);
    const text = statusText(look, mode);
    const chipGround = blend(theme.palette.background.paper, look.colour, 0x20 / 255);
    expect(getContrastRatio(text, theme.palette.background.paper)).toBeGreaterThanOrEqual(4.5);
    expect(getContrastRatio(text, theme.palette.background.default)).toBeGreaterThanOrEqual(4.5);
    expect(getContrastRatio(text, chipGround)).toBeGreaterThanOrEqual(4.5);
  });

  it.each([
    ['nothing running', undefined, null],
    ['food and bar together', { food: { items: 1, plates: 2, total: 400 }, bar: { items: 1, plates: 1, total: 300 } }, '₹700.00'],
    ['a bill of nothing yet', { food: { items: 0, plates: 0, total: 0 }, bar: { items: 0, plates: 0, total: 0 } }, '₹0.00'],
  ])('the running bill a card is named with: %s', (_, tallies, expected) => {
    expect(runningBillText(tallies)).toBe(expected);
  });

  it('the header counts cover every floor', () => {
    const state = floorState(
      [table(1, { floor: 'Garden' }), table(2, { floor: 'Main' }), table(3, { floor: 'Main', status: 'reserved' })],
      [order(2, [])],
      false,
    );
    expect(statusCounts(state.tables)).toEqual({ vacant: 1, occupied: 1 });
  });
});

describe('the tallies of a card', () => {
  it('a voided line leaves the tally: one line of 2 plates at 150 gives items 1, plates 2, ₹300.00', () => {
    const tallies = talliesOf([order(1, [line({ quantity: 2 }), line({ quantity: 3, voided_at: '2025-03-05 10:05:00' })])], false);
    expect(tallyRows(tallies.get(1)!, false)).toEqual([{ label: '', items: 1, plates: 2, bill: '₹300.00' }]);
  });

  it('with the bar kept apart, a food-only order shows a Bar row of zeros', () => {
    const tallies = talliesOf([order(1, [line({ quantity: 2, price: 100 })])], true);
    expect(tallyRows(tallies.get(1)!, true)).toEqual([
      { label: 'Food', items: 1, plates: 2, bill: '₹200.00' },
      { label: 'Bar', items: 0, plates: 0, bill: '₹0.00' },
    ]);
  });

  it.each([
    [
      'bar kept apart',
      true,
      [
        { label: 'Food', items: 1, plates: 1, bill: '₹150.00' },
        { label: 'Bar', items: 1, plates: 2, bill: '₹400.00' },
      ],
    ],
    ['bar not kept apart: one row', false, [{ label: '', items: 2, plates: 3, bill: '₹550.00' }]],
  ])('a bar line, %s', (_, barEnabled, rows) => {
    const tallies = talliesOf([order(1, [line(), line({ is_bar: true, price: 200, quantity: 2 })])], barEnabled);
    expect(tallyRows(tallies.get(1)!, barEnabled)).toEqual(rows);
  });

  it('an open order without lines has a tally of zeros; a table without an order has none', () => {
    const tallies = talliesOf([order(1, [])], false);
    expect(tallyRows(tallies.get(1)!, false)).toEqual([{ label: '', items: 0, plates: 0, bill: '₹0.00' }]);
    expect(tallies.has(2)).toBe(false);
  });

  it('a missing price or quantity counts 0', () => {
    const odd = line({ price: null as unknown as number, quantity: 2 });
    const tallies = talliesOf([order(1, [odd, line({ quantity: undefined as unknown as number })])], false);
    expect(tallies.get(1)!.food).toEqual({ items: 2, plates: 2, total: 0 });
  });
});

describe('floors', () => {
  const listed = [table(1, { floor: 'Garden' }), table(2, { floor: 'Main' }), table(3, { floor: 'Main' }), table(4, { floor: 'Roof' })];

  it('floors come in the order they first occur', () => {
    expect(floorState(listed, [], false).floors).toEqual(['Garden', 'Main', 'Roof']);
  });

  it.each([
    [0, [1]],
    [1, [2, 3]],
    [2, [4]],
    // The floor that was selected has gone: the last floor left is shown.
    [5, [4]],
  ])('position %i shows tables %j', (held, ids) => {
    const { tables, floors } = floorState(listed, [], false);
    expect(tablesOnFloor(tables, floors, held).map((t) => t.id)).toEqual(ids);
  });

  it('one floor: every table, whatever the position', () => {
    const { tables, floors } = floorState([table(1), table(2)], [], false);
    expect(floors).toEqual(['Main']);
    expect(tablesOnFloor(tables, floors, 0).map((t) => t.id)).toEqual([1, 2]);
  });

  it('a new floor sorting first moves the held position onto it', () => {
    const before = floorState([table(2, { floor: 'Main' }), table(4, { floor: 'Roof' })], [], false);
    expect(tablesOnFloor(before.tables, before.floors, 1).map((t) => t.id)).toEqual([4]);
    const after = floorState([table(1, { floor: 'Garden' }), ...before.tables], [], false);
    expect(tablesOnFloor(after.tables, after.floors, 1).map((t) => t.id)).toEqual([2]);
  });
});

describe('the new-table form', () => {
  it.each([
    ['4', 4],
    ['6', 6],
    ['2.5', 2],
    ['12 seats', 12],
    ['0', 4],
    ['', 4],
    ['abc', 4],
    // A table has at least one seat.
    ['-3', 4],
  ])('capacity %j gives %i seats', (typed, seats) => {
    expect(seatsOf(typed)).toBe(seats);
  });

  it.each([
    ['a blank name sends nothing', { name: '   ' }, null],
    ['the name is sent with its blanks', { name: ' Patio 1 ' }, { name: ' Patio 1 ', capacity: 4, floor: 'Main' }],
    ['an empty floor is Main', { name: 'T9', capacity: '6', floor: '' }, { name: 'T9', capacity: 6, floor: 'Main' }],
    ['the floor as typed', { name: 'G1', capacity: '0', floor: 'Garden' }, { name: 'G1', capacity: 4, floor: 'Garden' }],
  ])('%s', (_, changes, data) => {
    expect(createTableData({ ...emptyTableForm, ...changes })).toEqual(data);
  });
});
