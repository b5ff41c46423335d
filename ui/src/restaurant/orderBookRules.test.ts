import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  filterLabel,
  kindOf,
  kotText,
  liveLines,
  orderLabel,
  orderTotals,
  ORDER_FILTERS,
  reasonToSend,
  rowActions,
  shownOrders,
  tableBillOptions,
  viewCaption,
  viewFooter,
  type TableOrderSummary,
} from './orderBookRules';
import type { TableOrderItem } from '../shell/records';

const originalTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = originalTz;
});

let nextId = 1;
const row = (changes: Partial<TableOrderSummary> = {}): TableOrderSummary => ({
  id: nextId++,
  order_no: 3,
  kot_numbers: [],
  table_id: 1,
  table_name: 'T1',
  status: 'closed',
  opened_at: '2025-03-05 10:00:00',
  closed_at: '2025-03-05 11:00:00',
  notes: null,
  items: 2,
  plates: 3,
  value: 400,
  pending: 0,
  voided_value: 0,
  invoice_number: 'INV-1',
  sale_total: 420,
  payment_status: 'completed',
  payment_method: 'cash',
  sale_id: 9,
  due: 0,
  ...changes,
});

const running = (changes: Partial<TableOrderSummary> = {}) =>
  row({
    status: 'open',
    closed_at: null,
    sale_total: null,
    payment_status: null,
    payment_method: null,
    sale_id: null,
    due: null,
    invoice_number: null,
    ...changes,
  });

describe('the kind of an order', () => {
  it.each([
    ['open', null, 'running'],
    // Status decides before payment: an open order is running whatever its sale says.
    ['open', 'pending', 'running'],
    ['cancelled', 'completed', 'cancelled'],
    ['closed', 'pending', 'credit'],
    ['closed', 'partial', 'partial'],
    ['closed', 'refunded', 'refunded'],
    ['closed', 'completed', 'paid'],
    ['closed', null, 'paid'],
  ])('status %j, payment %j: %j', (status, payment, kind) => {
    expect(kindOf({ status, payment_status: payment })).toBe(kind);
  });
});

describe('totals and filters', () => {
  const rows = [
    running({ value: 350, opened_at: '2025-03-04 20:00:00' }),
    running({ value: 150 }),
    // A credit bill of 800 with 300 paid.
    row({ payment_status: 'partial', sale_total: 800, due: 500 }),
    row({ payment_status: 'pending', sale_total: 260, due: null }),
    row({ payment_status: 'pending', sale_total: null, due: null, value: 90 }),
    row({ payment_status: 'completed', sale_total: 420 }),
    row({ payment_status: 'refunded', sale_total: 100 }),
    row({ sale_id: null, sale_total: null, payment_status: null, value: 55 }),
    row({ status: 'cancelled', value: 75, sale_total: null, sale_id: null, payment_status: null }),
  ];

  it('running, taken, owed and cancelled over every row', () => {
    expect(orderTotals(rows)).toEqual({
      running: 500,
      taken: 420 + 100 + 55,
      owed: 500 + 260 + 90,
      cancelled: 75,
      tablesRunning: 2,
    });
  });

  it('a part-paid bill moves from Owed to Taken once paid off', () => {
    const before = row({ payment_status: 'partial', sale_total: 800, due: 500 });
    const after = { ...before, payment_status: 'completed', due: 0 };
    expect(orderTotals([before])).toMatchObject({ owed: 500, taken: 0 });
    expect(orderTotals([after])).toMatchObject({ owed: 0, taken: 800 });
  });

  it.each([
    ['all', 9, 'All (9)'],
    ['running', 2, 'Running (2)'],
    ['paid', 2, 'Paid (2)'],
    ['credit', 2, 'Credit (2)'],
    ['partial', 1, 'Part paid (1)'],
    ['cancelled', 1, 'Cancelled (1)'],
  ] as const)('filter %s shows %i rows', (filter, count, label) => {
    expect(shownOrders(rows, filter)).toHaveLength(count);
    const button = ORDER_FILTERS.find((f) => f.filter === filter)!;
    expect(filterLabel(rows, filter, button.label)).toBe(label);
  });

  it('refunded rows are under All only, and a filter with nothing has no count', () => {
    const refunded = [row({ payment_status: 'refunded' })];
    expect(ORDER_FILTERS.map((f) => filterLabel(refunded, f.filter, f.label))).toEqual([
      'All (1)',
      'Running',
      'Paid',
      'Credit',
      'Part paid',
      'Cancelled',
    ]);
  });
});

describe('a row and its actions', () => {
  it.each([
    ['order number', { order_no: 12 }, '#12'],
    ['no order number: the id', { order_no: null, id: 77 }, '#77'],
  ])('%s', (_, changes, label) => {
    expect(orderLabel(row(changes))).toBe(label);
  });

  it.each([
    [[], '—'],
    [[2, 9, 10], '#2 #9 #10'],
  ])('tickets %j read %j', (numbers, text) => {
    expect(kotText({ kot_numbers: numbers })).toBe(text);
  });

  it.each<[string, TableOrderSummary, boolean, Partial<ReturnType<typeof rowActions>>]>([
    ['paid bill: reprint only', row(), true, { print: 'reprint', printEnabled: true, recordPayment: false, running: false }],
    ['credit bill: record a payment', row({ payment_status: 'pending' }), true, { recordPayment: true }],
    ['part-paid bill: record a payment', row({ payment_status: 'partial' }), true, { recordPayment: true }],
    ['refunded bill: no payment', row({ payment_status: 'refunded' }), true, { recordPayment: false }],
    ['running with new lines: send', running({ pending: 2 }), true, { running: true, send: true, takePaymentEnabled: true, print: 'bill' }],
    ['running, kitchen tickets off: no send', running({ pending: 2 }), false, { send: false }],
    ['running, all sent: no send', running({ pending: 0 }), true, { send: false }],
    ['running, every line voided: no print, no payment', running({ items: 0 }), true, { printEnabled: false, takePaymentEnabled: false }],
    [
      'cancelled without a sale: the bill can be printed',
      row({ status: 'cancelled', sale_id: null }),
      true,
      { print: 'bill', printEnabled: true, running: false },
    ],
  ])('%s', (_, r, kotEnabled, expected) => {
    expect(rowActions(r, kotEnabled)).toMatchObject(expected);
  });

  it.each([
    ['  Guests left  ', 'Guests left'],
    ['   ', null],
    ['', null],
  ])('reason %j is sent as %j', (typed, sent) => {
    expect(reasonToSend(typed)).toBe(sent);
  });

  it.each([
    [{ items: 1, plates: 2 }, '1 item · 2 plates'],
    [{ items: 3, plates: 1.5 }, '3 items · 1.5 plates'],
  ])('view footer %j', (r, text) => {
    expect(viewFooter(r)).toBe(text);
  });

  it('view caption: opening, closing, invoice and method when set', () => {
    const time = (t: string) => `<${t}>`;
    expect(viewCaption(row(), time)).toBe('Opened <2025-03-05 10:00:00> · closed <2025-03-05 11:00:00> · INV-1 · cash');
    expect(viewCaption(running(), time)).toBe('Opened <2025-03-05 10:00:00>');
  });
});

describe("the guest's bill of an unbilled order", () => {
  it.each([
    [{}, { serviceChargeRate: 0, serviceChargeGstRate: 5, serviceChargeOutsideGst: false }],
    [
      { service_charge_rate: '10', service_charge_gst_rate: '18', service_charge_on_liquor: 'true' },
      { serviceChargeRate: 10, serviceChargeGstRate: 18, serviceChargeOutsideGst: true },
    ],
    [
      { service_charge_rate: 'ten', service_charge_gst_rate: 'x' },
      { serviceChargeRate: 0, serviceChargeGstRate: 0 },
    ],
    [
      { service_charge_rate: ' ', service_charge_gst_rate: '' },
      { serviceChargeRate: 0, serviceChargeGstRate: 5 },
    ],
  ])('settings %j', (settings, options) => {
    expect(tableBillOptions(settings, true)).toMatchObject({ ...options, discount: 0, isInterstate: false, gstEnabled: true });
  });

  it('voided lines are left off the bill', () => {
    const line = (id: number, voided: string | null): TableOrderItem => ({
      id,
      product_id: 1,
      name: 'Tea',
      code: null,
      price: 20,
      quantity: 1,
      gst_rate: 5,
      is_bar: false,
      tax_regime: 'gst',
      kot_number: 1,
      sent_at: null,
      voided_at: voided,
      void_reason: null,
    });
    expect(liveLines([line(1, null), line(2, '2025-03-05 10:00:00'), line(3, null)]).map((l) => l.id)).toEqual([1, 3]);
  });
});
