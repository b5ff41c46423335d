import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  busiestChipText,
  dishMargin,
  foodCostNote,
  hourLabel,
  openOrdersWarning,
  orderTimeText,
  paymentChip,
  paymentRow,
  reconciliationCards,
  rupees,
  serviceFigures,
  shapeBars,
  tableTurnoverCells,
  todayRange,
  type DishPerformanceRow,
  type HourlyServiceRow,
  type KotReconciliation,
  type RestaurantReport,
} from './reportRules';

const originalTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = originalTz;
});

const report = (changes: Partial<RestaurantReport> = {}): RestaurantReport => ({
  bills: 0,
  revenue: 0,
  plates: 0,
  average_bill: 0,
  table_turns: 0,
  food_revenue: 0,
  bar_revenue: 0,
  voided_value: 0,
  voided_plates: 0,
  credit_outstanding: 0,
  food_cost: 0,
  shape: [],
  dishes: [],
  tables: [],
  payments: [],
  ...changes,
});

const hour = (h: number, revenue: number, bills = 1): HourlyServiceRow => ({ hour: h, bills, covers: 0, revenue });

describe('money and hour labels', () => {
  it.each([
    [1234.5, '₹1234.50'],
    [0, '₹0.00'],
    [null, '₹0.00'],
    [undefined, '₹0.00'],
    [Number.NaN, '₹0.00'],
    [-12, '₹-12.00'],
  ])('rupees(%j) is %j', (amount, text) => {
    expect(rupees(amount as number | null)).toBe(text);
  });

  it.each([
    [0, '12am'],
    [9, '9am'],
    [11, '11am'],
    [12, '12pm'],
    [13, '1pm'],
    [23, '11pm'],
  ])('hour %i reads %j', (h, label) => {
    expect(hourLabel(h)).toBe(label);
  });
});

describe('the busiest hour', () => {
  it.each<[string, HourlyServiceRow[], string | null]>([
    ['no hours', [], null],
    ['one hour', [hour(13, 500)], 'Busiest 1pm'],
    ['the largest wins', [hour(9, 100), hour(13, 900), hour(20, 400)], 'Busiest 1pm'],
    ['a tie keeps the earlier hour', [hour(12, 700), hour(19, 700)], 'Busiest 12pm'],
    ['hours with no revenue give no chip', [hour(10, 0), hour(11, 0)], null],
    ['a first hour of 0 then a later hour with revenue', [hour(8, 0), hour(21, 50)], 'Busiest 9pm'],
  ])('%s', (_, shape, chip) => {
    expect(busiestChipText(shape)).toBe(chip);
  });

  it('bars are shares of the largest hour, bills counted with their plural', () => {
    expect(shapeBars([hour(9, 250, 1), hour(13, 1000, 3)])).toEqual([
      { label: '9am', percent: 25, money: '₹250.00', bills: '1 bill' },
      { label: '1pm', percent: 100, money: '₹1000.00', bills: '3 bills' },
    ]);
    expect(shapeBars([hour(9, 0, 2)])[0].percent).toBe(0);
  });
});

describe('the Service figures', () => {
  it('a day of trade', () => {
    const figures = serviceFigures(
      report({
        bills: 4,
        revenue: 2150.5,
        plates: 11.4,
        average_bill: 537.625,
        table_turns: 1.3333,
        food_revenue: 1800,
        bar_revenue: 300.25,
        voided_value: 150,
        voided_plates: 2,
        credit_outstanding: 500,
      }),
    );
    expect(figures).toEqual([
      { label: 'Revenue', value: '₹2150.50', note: '4 bills' },
      { label: 'Average bill', value: '₹537.63', note: '11 plates served' },
      { label: 'Table turns', value: '1.3', note: 'bills per table used' },
      { label: 'Food / Bar', value: '₹1800.00 / ₹300.25' },
      { label: 'Sent back', value: '₹150.00', note: '2 plates', colour: '#d32f2f' },
      { label: 'Owed', value: '₹500.00', note: 'credit and part paid', colour: '#ed6c02' },
    ]);
  });

  it('no completed sales: zeros and no warning colours', () => {
    const figures = serviceFigures(report());
    expect(figures.map((f) => f.value)).toEqual(['₹0.00', '₹0.00', '0.0', '₹0.00 / ₹0.00', '₹0.00', '₹0.00']);
    expect(figures.map((f) => f.colour)).toEqual([undefined, undefined, undefined, undefined, undefined, undefined]);
    expect(figures[0].note).toBe('0 bills');
  });

  it.each<[string, Partial<RestaurantReport>, { lead: string; share: string } | null]>([
    ['no food cost, no note', { food_cost: 0, revenue: 100 }, null],
    ['a share of revenue', { food_cost: 300, revenue: 1200 }, { lead: 'Food cost ₹300.00 against ₹1200.00 taken — ', share: '25.0%' }],
    [
      'revenue 0: the share is taken against 1',
      { food_cost: 0.5, revenue: 0 },
      { lead: 'Food cost ₹0.50 against ₹0.00 taken — ', share: '50.0%' },
    ],
  ])('%s', (_, changes, note) => {
    expect(foodCostNote(report(changes))).toEqual(note);
  });

  it.each([
    [{ method: 'upi', bills: 2, amount: 750 }, 1000, { method: 'UPI', bills: 2, amount: '₹750.00', share: '75%' }],
    [{ method: 'cash', bills: 1, amount: 1 }, 3, { method: 'Cash', bills: 1, amount: '₹1.00', share: '33%' }],
    [{ method: 'card', bills: 1, amount: 10 }, 0, { method: 'Card', bills: 1, amount: '₹10.00', share: '—' }],
  ])('payment row %j of revenue %d', (row, revenue, cells) => {
    expect(paymentRow(row, revenue)).toEqual(cells);
  });
});

describe('the Menu and Tables tabs', () => {
  const dish = (revenue: number, cost: number): DishPerformanceRow => ({
    product_id: 1,
    name: 'Paneer tikka',
    is_bar: false,
    plates: 2,
    revenue,
    cost,
    orders: 1,
  });

  it.each([
    ['no recipe', dish(400, 0), { cost: null, margin: null, colour: 'default' }],
    ['above 60%', dish(400, 100), { cost: '₹100.00', margin: '75%', colour: 'success' }],
    ['exactly 60% is a warning', dish(100, 40), { cost: '₹40.00', margin: '60%', colour: 'warning' }],
    ['exactly 30% is an error', dish(100, 70), { cost: '₹70.00', margin: '30%', colour: 'error' }],
    ['cost above revenue: negative margin', dish(100, 150), { cost: '₹150.00', margin: '-50%', colour: 'error' }],
    ['no revenue with a cost: margin 0', dish(0, 20), { cost: '₹20.00', margin: '0%', colour: 'error' }],
  ])('%s', (_, d, expected) => {
    expect(dishMargin(d)).toEqual(expected);
  });

  it.each([
    [
      { table_name: 'T1', covers: 8, turns: 2, revenue: 1500, average_bill: 750, average_minutes: 47.5 },
      { name: 'T1', seats: '8', turns: 2, revenue: '₹1500.00', averageBill: '₹750.00', sitting: '48 min' },
    ],
    [
      { table_name: '7', covers: 0, turns: 1, revenue: 0, average_bill: 0, average_minutes: 0 },
      { name: '7', seats: '—', turns: 1, revenue: '₹0.00', averageBill: '₹0.00', sitting: '0 min' },
    ],
  ])('table row %j', (row, cells) => {
    expect(tableTurnoverCells(row)).toEqual(cells);
  });
});

describe('kitchen against billing', () => {
  const rec = (changes: Partial<KotReconciliation> = {}): KotReconciliation => ({
    rows: [],
    voids: [],
    sent_value: 1200,
    billed_value: 900,
    voided_value: 100,
    unaccounted_value: 0,
    open_orders: 0,
    credit_value: 300,
    ...changes,
  });

  it('the five cards, the last raised only when something is unaccounted for', () => {
    expect(reconciliationCards(rec())).toEqual([
      { caption: 'Sent to the kitchen', value: '₹1200.00' },
      { caption: 'Billed in the ledger', value: '₹900.00', tone: 'success' },
      { caption: 'Sent back by guests', value: '₹100.00' },
      { caption: 'On credit / part paid', value: '₹300.00', tone: 'warning' },
      { caption: 'Unaccounted for', value: '₹0.00', alarm: false },
    ]);
    expect(reconciliationCards(rec({ unaccounted_value: 200 }))[4]).toEqual({
      caption: 'Unaccounted for',
      value: '₹200.00',
      tone: 'error',
      alarm: true,
    });
  });

  it.each([
    [0, null],
    [1, '1 table is still open in this period.'],
    [2, '2 tables are still open in this period.'],
  ])('%i open orders', (n, start) => {
    const text = openOrdersWarning(n);
    if (start === null) expect(text).toBeNull();
    else {
      expect(text?.startsWith(start)).toBe(true);
      expect(text).toContain('or this figure will never balance.');
    }
  });

  it.each([
    [null, null],
    ['completed', { label: 'Paid', colour: 'success' }],
    ['partial', { label: 'Part paid', colour: 'warning' }],
    ['pending', { label: 'Credit', colour: 'warning' }],
    ['refunded', { label: 'Refunded', colour: 'warning' }],
    ['written_off', { label: 'written_off', colour: 'warning' }],
    ['constructor', { label: 'constructor', colour: 'warning' }],
  ])('payment chip of %j', (status, chip) => {
    expect(paymentChip(status)).toEqual(chip);
  });

  it.each([
    // Stored in UTC, shown in the shop's zone: 13:15 UTC is 6:45 pm in India.
    ['2025-03-05 13:15:00', /^05\/03\/(20)?25, 6:45\s?pm$/i],
    // Past the local midnight, the local date is the next day.
    ['2025-03-05 19:00:00', /^06\/03\/(20)?25, 12:30\s?am$/i],
    ['', /^—$/],
    ['not a time', /^—$/],
  ])('the time stored as %j', (stored, shown) => {
    expect(orderTimeText(stored)).toMatch(shown);
  });
});

describe('the starting range', () => {
  it.each([
    ['mid-afternoon in India', Date.UTC(2025, 2, 5, 9, 0), '2025-03-05'],
    // Between local midnight and 05:30 the UTC date is still the day before.
    ['just after local midnight', Date.UTC(2025, 2, 5, 19, 0), '2025-03-06'],
    ['just before local midnight', Date.UTC(2025, 2, 5, 18, 29), '2025-03-05'],
  ])('%s', (_, moment, day) => {
    expect(todayRange(new Date(moment))).toEqual({ from: day, to: day });
  });
});
