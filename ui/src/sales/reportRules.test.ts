import { afterEach, describe, expect, test } from 'vitest';
import type { PurchaseListRow } from '../shell/records';
import {
  ledgerAmountText,
  ledgerDateText,
  ledgerTypeColour,
  netDifference,
  partyOptionLabel,
  purchaseView,
  purchasesTotal,
  rangeTotals,
  topVendors,
} from './reportRules';

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});
const inKolkata = <T>(run: () => T): T => {
  process.env.TZ = 'Asia/Kolkata';
  return run();
};

const purchase = (id: number, changes: Partial<PurchaseListRow> = {}): PurchaseListRow => ({
  id,
  purchase_number: `PB-${id}`,
  supplier_id: 2,
  supplier_name: 'Acme Traders',
  user_id: 1,
  subtotal: 100,
  tax_amount: 18,
  total: 118,
  status: 'completed',
  notes: null,
  purchase_date: '2025-07-14 22:05:09',
  ...changes,
});

describe('range cards', () => {
  test.each([
    ['no rows', [], 0, 0, 0],
    [
      'the average comes from the sums, not the rows',
      [
        { period: '2025-07-01', order_count: 1, total_sales: 100, average_order: 100 },
        { period: '2025-07-02', order_count: 3, total_sales: 500, average_order: 166.67 },
      ],
      600,
      4,
      150,
    ],
  ])('%s', (_, rows, totalSales, totalOrders, averageOrder) => {
    expect(rangeTotals(rows)).toEqual({ totalSales, totalOrders, averageOrder });
  });
});

describe('purchase reports', () => {
  test('a purchase shows its local date, number and supplier; missing ones show "-"', () => {
    inKolkata(() => {
      expect(purchaseView(purchase(3))).toMatchObject({ date: '2025-07-14', number: 'PB-3', vendor: 'Acme Traders' });
      // Made from an order: the stored date is UTC, shown on its local day.
      expect(purchaseView(purchase(4, { purchase_number: 'PUR-20250714-0001', purchase_date: '2025-07-14 20:00:00' })).date).toBe(
        '2025-07-15',
      );
      expect(purchaseView(purchase(5, { purchase_number: '', supplier_name: null, purchase_date: '' }))).toMatchObject({
        date: '-',
        number: '-',
        vendor: '-',
      });
    });
  });

  test('top vendors: summed by supplier, missing ones as "Unknown", largest first, ties in order of first purchase', () => {
    const purchases = [
      purchase(1, { supplier_name: null, total: 300 }),
      purchase(2, { supplier_name: 'Bala', total: 100 }),
      purchase(3, { supplier_name: null, total: 200 }),
      purchase(4, { supplier_name: 'Chand', total: 400 }),
      purchase(5, { supplier_name: 'Bala', total: 400 }),
    ];
    expect(topVendors(purchases)).toEqual([
      { vendor: 'Unknown', total: 500 },
      { vendor: 'Bala', total: 500 },
      { vendor: 'Chand', total: 400 },
    ]);
    expect(purchasesTotal(purchases)).toBe(1400);
  });

  test.each([
    ['sales above purchases', 600, 118, 482],
    ['purchases above sales', 118, 263.8, -145.8],
    // 10.10 + 20.20 of sales against a purchase of 30.30 is no difference at all, not "-0.00" in red.
    ['sales equal to the purchases', 10.1 + 20.2, 30.3, 0],
  ])('net difference: %s', (_, sales, purchases, net) => {
    expect(netDifference(sales, purchases)).toBe(net);
  });

  test('at most ten vendors', () => {
    const purchases = Array.from({ length: 12 }, (_, i) => purchase(i, { supplier_name: `V${i}`, total: i + 1 }));
    const vendors = topVendors(purchases).map((v) => v.vendor);
    expect(vendors).toEqual(['V11', 'V10', 'V9', 'V8', 'V7', 'V6', 'V5', 'V4', 'V3', 'V2']);
  });
});

describe('ledger cells', () => {
  test.each([
    ['2025-07-14 09:30:00', '14/07/2025'],
    ['2025-07-14', '14/07/2025'],
    ['', '-'],
  ])('date %s shows %s', (date, shown) => {
    expect(ledgerDateText(date)).toBe(shown);
  });

  test.each([
    ['Sale', 'success'],
    ['Purchase', 'primary'],
    ['Sales Return', 'warning'],
    ['Purchase Return', 'warning'],
  ])('a %s chip is %s', (type, colour) => {
    expect(ledgerTypeColour(type)).toBe(colour);
  });

  test.each([
    [0, '-'],
    [250, '250.00'],
  ])('amount %d shows %s', (amount, shown) => {
    expect(ledgerAmountText(amount)).toBe(shown);
  });

  test('the picker names the party and its type', () => {
    expect(partyOptionLabel({ name: 'Acme Traders', type: 'vendor' })).toBe('Acme Traders (vendor)');
  });
});
