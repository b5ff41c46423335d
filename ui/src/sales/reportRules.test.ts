import { afterEach, describe, expect, test } from 'vitest';
import type { PurchaseListRow, PurchaseReturn } from '../shell/records';
import {
  ledgerAmountText,
  ledgerDateText,
  ledgerEntries,
  ledgerTypeColour,
  netDifference,
  partyOptionLabel,
  purchaseView,
  purchasesTotal,
  rangeTotals,
  runningBalance,
  topVendors,
  type LedgerEntry,
  type LedgerSale,
  type LedgerSalesReturn,
  type LedgerSources,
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

const sale = (id: number, changes: Partial<LedgerSale> = {}): LedgerSale => ({
  id,
  invoice_number: `INV/${id}`,
  customer_id: 7,
  total: 250,
  status: 'completed',
  created_at: '2025-07-14 04:00:00',
  ...changes,
});

const salesReturn = (id: number, sale_id: number, changes: Partial<LedgerSalesReturn> = {}): LedgerSalesReturn => ({
  id,
  return_number: `CN/${id}`,
  sale_id,
  total: 40,
  created_at: '2025-07-15 04:00:00',
  ...changes,
});

const purchaseReturn = (
  id: number,
  changes: Partial<PurchaseReturn> = {},
): Pick<PurchaseReturn, 'id' | 'return_number' | 'party_name' | 'total' | 'created_at'> => ({
  id,
  return_number: `DN-20250716-000${id}`,
  party_name: 'Acme Traders',
  total: 50,
  created_at: '2025-07-16 04:00:00',
  ...changes,
});

const sources = (changes: Partial<LedgerSources>): LedgerSources => ({
  customerId: 7,
  sales: [],
  purchases: [],
  salesReturns: [],
  purchaseReturns: [],
  ...changes,
});

const acme = { name: 'Acme Traders' };
const brief = (entries: LedgerEntry[]) => entries.map((e) => [e.type, e.ref, e.debit, e.credit]);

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

describe('party ledger', () => {
  test('a party\u2019s sale, purchase, purchase return and sales return, in date order, with the running balance', () => {
    inKolkata(() => {
      const entries = ledgerEntries(
        acme,
        sources({
          sales: [sale(1, { created_at: '2025-07-14 04:00:00' })],
          purchases: [purchase(2, { purchase_date: '2025-07-13 10:00:00', total: 300 })],
          salesReturns: [salesReturn(3, 1, { created_at: '2025-07-17 04:00:00' })],
          purchaseReturns: [purchaseReturn(4, { created_at: '2025-07-16 04:00:00' })],
        }),
      );
      expect(entries.map((e) => e.date)).toEqual([
        '2025-07-13 10:00:00',
        '2025-07-14 09:30:00',
        '2025-07-16 09:30:00',
        '2025-07-17 09:30:00',
      ]);
      const rows = runningBalance(100, entries);
      expect(rows.map((r) => [r.type, r.debit, r.credit, r.balance])).toEqual([
        ['Purchase', 0, 300, -200],
        ['Sale', 250, 0, 50],
        ['Purchase Return', 50, 0, 100],
        ['Sales Return', 0, 40, 60],
      ]);
    });
  });

  test('opening 100, a sale of 250 and a purchase return of 50 give 350 then 400', () => {
    const entries = ledgerEntries(
      acme,
      sources({
        sales: [sale(1, { created_at: '2025-07-14 04:00:00' })],
        purchaseReturns: [purchaseReturn(2, { created_at: '2025-07-15 04:00:00' })],
      }),
    );
    expect(runningBalance(100, entries).map((r) => r.balance)).toEqual([350, 400]);
    expect(runningBalance(undefined, entries).map((r) => r.balance)).toEqual([250, 300]);
  });

  test.each([
    [
      'every bill returned',
      0,
      [
        [10.1, 0],
        [20.2, 0],
        [0, 10.1],
        [0, 20.2],
      ],
      [10.1, 30.3, 20.2, 0],
    ],
    [
      'bills settled by a purchase of the same amount',
      0,
      [
        [10.1, 0],
        [20.2, 0],
        [0, 30.3],
      ],
      [10.1, 30.3, 0],
    ],
    [
      'an opening balance in paise',
      0.1,
      [
        [0.2, 0],
        [0, 0.3],
      ],
      [0.3, 0],
    ],
  ])('the balance stays to the paisa: %s', (_, opening, amounts, balances) => {
    const entries: LedgerEntry[] = amounts.map(([debit, credit], i) => ({
      date: `2025-07-1${i}`,
      type: 'Sale',
      ref: `R${i}`,
      debit,
      credit,
    }));
    expect(runningBalance(opening, entries).map((r) => r.balance)).toEqual(balances);
  });

  test('only the party\u2019s own documents enter', () => {
    const entries = inKolkata(() =>
      ledgerEntries(
        acme,
        sources({
          sales: [sale(1), sale(2, { customer_id: 8 }), sale(3, { customer_id: null })],
          purchases: [purchase(4), purchase(5, { supplier_name: 'Acme Traders Ltd' }), purchase(6, { supplier_name: null })],
          // A return of another customer's sale is not this party's.
          salesReturns: [salesReturn(7, 1), salesReturn(8, 2)],
          purchaseReturns: [purchaseReturn(9), purchaseReturn(10, { party_name: 'acme traders' }), purchaseReturn(11, { party_name: '' })],
        }),
      ),
    );
    expect(brief(entries)).toEqual([
      ['Sale', 'INV/1', 250, 0],
      ['Purchase', 'PB-4', 0, 118],
      ['Sales Return', 'CN/7', 0, 40],
      ['Purchase Return', 'DN-20250716-0009', 50, 0],
    ]);
  });

  test('a party without a customers row has no sales, and no sales returns', () => {
    const entries = ledgerEntries(
      acme,
      sources({ customerId: null, sales: [sale(1, { customer_id: null })], salesReturns: [salesReturn(2, 1)] }),
    );
    expect(entries).toEqual([]);
  });

  test('a cancelled sale is no debit and a return of it no credit', () => {
    const entries = ledgerEntries(
      acme,
      sources({
        sales: [sale(1, { status: 'cancelled', total: 900 }), sale(2, { total: 120 })],
        salesReturns: [salesReturn(3, 1, { total: 900 })],
      }),
    );
    expect(brief(entries)).toEqual([['Sale', 'INV/2', 120, 0]]);
  });

  test('references fall back to the document id, missing totals to 0', () => {
    const entries = ledgerEntries(
      acme,
      sources({
        sales: [sale(1, { invoice_number: '', total: null })],
        purchases: [purchase(2, { purchase_number: '' })],
        salesReturns: [salesReturn(3, 1, { return_number: null })],
        purchaseReturns: [purchaseReturn(4, { return_number: '' })],
      }),
    );
    expect(entries.map((e) => e.ref).sort()).toEqual(['INV-1', 'PO-2', 'PR-4', 'SR-3']);
    expect(entries.find((e) => e.type === 'Sale')?.debit).toBe(0);
  });

  test('entries of the same moment keep the order sales, purchases, sales returns, purchase returns; undated first', () => {
    inKolkata(() => {
      const entries = ledgerEntries(
        acme,
        sources({
          sales: [sale(1, { created_at: '2025-07-14 04:30:00' })],
          purchases: [purchase(2, { purchase_date: '2025-07-14 10:00:00' }), purchase(5, { purchase_date: '' })],
          salesReturns: [salesReturn(3, 1, { created_at: '2025-07-14 04:30:00' })],
          purchaseReturns: [purchaseReturn(4, { created_at: '2025-07-14 04:30:00' })],
        }),
      );
      expect(entries.map((e) => e.ref)).toEqual(['PB-5', 'INV/1', 'PB-2', 'CN/3', 'DN-20250716-0004']);
    });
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
