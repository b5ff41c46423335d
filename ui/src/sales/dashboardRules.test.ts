import { describe, expect, test } from 'vitest';
import {
  countReply,
  greeting,
  partyFigures,
  potentialMargin,
  recentWindow,
  restockChipColour,
  salesTrend,
  type SalesPeriodRow,
} from './dashboardRules';

describe('dates and counts', () => {
  test.each([
    [new Date(2025, 2, 31, 23, 59), '2025-03-01', '2025-03-31'],
    [new Date(2025, 0, 10, 0, 5), '2024-12-11', '2025-01-10'],
    [new Date(2024, 2, 1, 12, 0), '2024-01-31', '2024-03-01'],
  ])('the window ending %s runs from %s to %s (local days)', (now, from, to) => {
    expect(recentWindow(now)).toEqual({ from, to });
  });

  test.each([
    [0, 0],
    [3, 3],
    [-1, 0],
    [2.5, 0],
    [[{}, {}], 0],
    [null, 0],
    [undefined, 0],
    ['4', 0],
  ])('a count reply %j counts %i', (reply, count) => {
    expect(countReply(reply)).toBe(count);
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

describe('party figures', () => {
  test.each([
    [
      'as answered',
      {
        receivables: 150,
        payables: 60.5,
        top_customers: [
          { name: 'Gita', total: 700 },
          { name: 'Anand', total: 300 },
        ],
      },
      {
        receivables: 150,
        payables: 60.5,
        customers: [
          { name: 'Gita', total: 700 },
          { name: 'Anand', total: 300 },
        ],
      },
    ],
    ['none yet', { receivables: 0, payables: 0, top_customers: [] }, { receivables: 0, payables: 0, customers: [] }],
    ['not an object', null, { receivables: 0, payables: 0, customers: [] }],
    ['a list', [], { receivables: 0, payables: 0, customers: [] }],
    [
      'unreadable members',
      { receivables: 'x', top_customers: [null, { name: 'Dev' }, { total: 5 }] },
      { receivables: 0, payables: 0, customers: [{ name: 'Dev', total: 0 }] },
    ],
  ])('%s', (_, reply, figures) => {
    expect(partyFigures(reply)).toEqual(figures);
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
    [
      [3, 9, 20],
      [3, 9, 20],
    ],
    [
      [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
      [6, 7, 8, 9, 10, 11, 12],
    ],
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
