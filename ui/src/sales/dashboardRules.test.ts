import { describe, expect, test } from 'vitest';
import {
  greeting,
  partyBalances,
  potentialMargin,
  recentWindow,
  replyCount,
  restockChipColour,
  salesTrend,
  topCustomers,
  type SalesPeriodRow,
} from './dashboardRules';
import type { Party } from './partyCustomer';

const party = (name: string, changes: Partial<Party> = {}): Party => ({
  id: 1,
  name,
  mobile: '',
  email: '',
  gstin: '',
  type: 'customer',
  billing_address: '',
  state_code: '',
  notes: '',
  created_at: '2025-03-01 10:00:00',
  total_sales: 0,
  total_purchases: 0,
  opening_balance: 0,
  ...changes,
});


describe('dates and counts', () => {
  test.each([
    [new Date(2025, 2, 31, 23, 59), '2025-03-01', '2025-03-31'],
    [new Date(2025, 0, 10, 0, 5), '2024-12-11', '2025-01-10'],
    [new Date(2024, 2, 1, 12, 0), '2024-01-31', '2024-03-01'],
  ])('the window ending %s runs from %s to %s (local days)', (now, from, to) => {
    expect(recentWindow(now)).toEqual({ from, to });
  });

  test.each([
    [[], 0],
    [[{}, {}, {}], 3],
    [null, 0],
    [undefined, 0],
    [{ length: 4 }, 0],
    ['abc', 0],
  ])('a reply %j counts %i', (reply, count) => {
    expect(replyCount(reply)).toBe(count);
  });

  test.each([
    ['restaurant', "Welcome back! Here's an overview of your restaurant."],
    ['retail', "Welcome back! Here's an overview of your store."],
    ['retail_amc', "Welcome back! Here's an overview of your store."],
    ['service', "Welcome back! Here's an overview of your store."],
    [undefined, "Welcome back! Here's an overview of your store."],
  ])('mode %s greets with %s', (mode, line) => {
    expect(greeting(mode)).toBe(line);
  });
});

describe('party totals', () => {
  test.each([
    ['no parties', [], 0, 0],
    ['sales 500, purchases 800: payables only', [party('A', { total_sales: 500, total_purchases: 800 })], 0, 300],
    ['sales 800, purchases 500: receivables only', [party('A', { total_sales: 800, total_purchases: 500 })], 300, 0],
    ['even balance adds nothing', [party('A', { total_sales: 400, total_purchases: 400 })], 0, 0],
    ['missing totals count as 0', [party('A', { total_sales: undefined, total_purchases: 250 })], 0, 250],
    [
      'several parties add up each side, opening balance left out',
      [
        party('A', { total_sales: 100, opening_balance: 1000 }),
        party('B', { total_purchases: 40 }),
        party('C', { total_sales: 60, total_purchases: 10 }),
        party('D', { total_sales: 5, total_purchases: 25 }),
      ],
      150,
      60,
    ],
  ])('%s', (_, parties, receivables, payables) => {
    expect(partyBalances(parties)).toEqual({ receivables, payables });
  });

  test('top customers: customers and both only, highest first, ties in list order, at most five, zeros left out', () => {
    const parties = [
      party('Anand', { total_sales: 300 }),
      party('Bhatt', { total_sales: 900, type: 'vendor' }),
      party('Chitra', { total_sales: 500, type: 'both' }),
      party('Dev', { total_sales: 300 }),
      party('Esha', { total_sales: 0 }),
      party('Farid', { total_sales: -20 }),
      party('Gita', { total_sales: 700 }),
      party('Hari', { total_sales: 100 }),
      party('Indu', { total_sales: 50 }),
      party('Jai', { total_sales: undefined }),
    ];
    expect(topCustomers(parties)).toEqual([
      { name: 'Gita', total: 700 },
      { name: 'Chitra', total: 500 },
      { name: 'Anand', total: 300 },
      { name: 'Dev', total: 300 },
      { name: 'Hari', total: 100 },
    ]);
  });

  test('no customer with sales gives an empty top list', () => {
    expect(topCustomers([party('Esha'), party('Bhatt', { type: 'vendor', total_sales: 50 })])).toEqual([]);
  });
});

describe('sales trend', () => {
  const day = (n: number): SalesPeriodRow => ({
    period: `2025-03-${String(n).padStart(2, '0')}`,
    order_count: n,
    total_sales: n * 100,
    average_order: 100,
  });
  test.each([
    [[3, 9, 20], [3, 9, 20]],
    [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], [6, 7, 8, 9, 10, 11, 12]],
    [[], []],
  ])('days with sales %j show %j', (days, shown) => {
    expect(salesTrend(days.map(day)).map((r) => r.order_count)).toEqual(shown);
  });
});

describe('stock overview', () => {
  test.each([
    [{ cost_value: 42, retail_value: 70 }, 28],
    [{ cost_value: 0, retail_value: 0 }, 0],
    [{ cost_value: 48, retail_value: -60 }, -108],
  ])('%o leaves a margin of %d', (stock, margin) => {
    expect(potentialMargin(stock)).toBe(margin);
  });

  test.each([
    [0, 'error'],
    [-1, 'error'],
    [0.25, 'warning'],
    [3, 'warning'],
  ])('stock %d shows a %s chip', (stock, colour) => {
    expect(restockChipColour(stock)).toBe(colour);
  });
});
