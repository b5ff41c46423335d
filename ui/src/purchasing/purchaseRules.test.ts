import { afterEach, describe, expect, it } from 'vitest';
import { emptyLine, recomputeLine } from './lineRules';
import {
  debitNoteData,
  defaultRange,
  orderCounts,
  orderEditable,
  purchaseBillData,
  purchaseLocalDate,
  purchaseRequest,
  returnStatus,
  searchOrders,
  stampLocalMinute,
} from './purchaseRules';
import type { VendorParty } from './types';
import type { PurchaseDetail, PurchaseListRow, PurchaseOrder, PurchaseReturn } from '../shell/records';

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});
const inKolkata = <T>(run: () => T): T => {
  process.env.TZ = 'Asia/Kolkata';
  return run();
};

const row = (changes: Partial<PurchaseListRow> = {}): PurchaseListRow => ({
  id: 4,
  purchase_number: 'PO/25-26/0004',
  supplier_id: 2,
  supplier_name: 'Acme Traders',
  user_id: 1,
  subtotal: 201,
  tax_amount: 30.12,
  total: 231.12,
  status: 'completed',
  notes: null,
  purchase_date: '2025-07-14 22:05:09',
  ...changes,
});

const settings = {
  business_name: 'Kiran Kirana',
  business_address: 'MG Road, Pune',
  business_phone: '020-5550100',
  business_gstin: '27AAAPL1234C1ZV',
  business_state_code: '27',
  currency_symbol: '₹',
};

describe('dates', () => {
  it('the first range is the last 30 local days', () => {
    expect(defaultRange(new Date(2025, 2, 5, 23, 59))).toEqual({ from: '2025-02-03', to: '2025-03-05' });
    expect(defaultRange(new Date(2025, 0, 10))).toEqual({ from: '2024-12-11', to: '2025-01-10' });
  });

  it.each([
    // a direct purchase is dated in local time already
    ['PO/25-26/0004', '2025-07-14 22:05:09', '2025-07-14'],
    // one made from an order is dated in UTC
    ['PUR-20250715-0001', '2025-07-14 22:05:09', '2025-07-15'],
    ['PUR-20250714-0002', '2025-07-14 10:00:00', '2025-07-14'],
    // a series prefix that merely looks alike is not a dated number
    ['PUR-0001', '2025-07-14 22:05:09', '2025-07-14'],
  ])('%s dated %s shows %s', (purchase_number, purchase_date, shown) => {
    inKolkata(() => expect(purchaseLocalDate({ purchase_number, purchase_date })).toBe(shown));
  });

  it('a return time is shown local, to the minute', () => {
    inKolkata(() => expect(stampLocalMinute('2025-07-14 20:15:42')).toBe('2025-07-15 01:45'));
  });
});

describe('what Save Purchase sends', () => {
  const withProduct = recomputeLine({
    ...emptyLine(),
    product_id: 1,
    product_name: 'Soap',
    hsn_code: '3401',
    quantity: 1,
    unit_price: 100,
    gst_rate: 18,
  });
  const second = recomputeLine({ ...emptyLine(), product_id: 2, product_name: 'Rice', quantity: 2, unit_price: 50.5, gst_rate: 12 });
  const blank = recomputeLine({ ...emptyLine(), quantity: 1, unit_price: 50 });

  it('the lines with a product and their totals', () => {
    const sent = purchaseRequest({ vendor: { id: 7, name: 'Acme Traders' }, lines: [withProduct, blank, second], notes: 'Bill 42' }, 1);
    expect(sent).toEqual({
      supplier_id: 7,
      user_id: 1,
      subtotal: 201,
      tax_amount: 18 + 12.12,
      total: 118 + 113.12,
      notes: 'Bill 42',
      items: [
        {
          product_id: 1,
          product_name: 'Soap',
          hsn_code: '3401',
          quantity: 1,
          unit_price: 100,
          gst_rate: 18,
          tax_amount: 18,
          line_total: 118,
        },
        {
          product_id: 2,
          product_name: 'Rice',
          hsn_code: '',
          quantity: 2,
          unit_price: 50.5,
          gst_rate: 12,
          tax_amount: 12.12,
          line_total: 113.12,
        },
      ],
    });
    expect(sent?.total.toFixed(2)).toBe('231.12');
    expect(sent).not.toHaveProperty('purchase_date');
  });

  it('walk-in and no notes send null', () => {
    const sent = purchaseRequest({ vendor: null, lines: [withProduct], notes: '' }, 3);
    expect([sent?.supplier_id, sent?.notes, sent?.user_id]).toEqual([null, null, 3]);
  });

  it.each([
    ['nobody signed in', [withProduct], null],
    ['no line with a product', [blank], 1],
    ['no lines', [], 1],
  ])('nothing is sent with %s', (_, lines, user) => {
    expect(purchaseRequest({ vendor: null, lines, notes: '' }, user)).toBeNull();
  });
});

describe('the printed purchase bill', () => {
  const vendors: VendorParty[] = [
    { id: 9, name: 'acme traders', mobile: '1111111111' },
    { id: 7, name: 'Acme Traders', mobile: '9845012345', gstin: '29ABCDE1234F1ZW', billing_address: 'Hubli', state_code: '29' },
    { id: 8, name: 'Acme Traders', mobile: '2222222222' },
  ];
  const detail: PurchaseDetail = {
    ...row(),
    party_id: 2,
    supplier_name: 'Acme Traders',
    party_name: 'Acme Traders',
    notes: 'Paid in cash',
    items: [
      {
        product_id: 1,
        product_name: 'Soap',
        hsn_code: '3401',
        quantity: 1,
        unit_price: 100,
        gst_rate: 18,
        gst_amount: 18,
        line_total: 118,
      },
      {
        product_id: 5,
        product_name: 'Old item',
        hsn_code: '',
        quantity: 2,
        unit_price: 50.5,
        gst_rate: 12,
        gst_amount: 12.12,
        line_total: 113.12,
      },
    ],
  };
  const products = [{ id: 1, name: 'Soap', cost_price: 100, gst_rate: 18, unit: 'Box' }];

  it('the vendor is the first party of exactly that name; lines carry the tax and the unit', () => {
    expect(purchaseBillData(row(), detail, vendors, products, settings)).toEqual({
      purchaseNumber: 'PO/25-26/0004',
      date: '2025-07-14',
      businessName: 'Kiran Kirana',
      businessAddress: 'MG Road, Pune',
      businessPhone: '020-5550100',
      businessGstin: '27AAAPL1234C1ZV',
      businessStateCode: '27',
      vendorName: 'Acme Traders',
      vendorAddress: 'Hubli',
      vendorPhone: '9845012345',
      vendorGstin: '29ABCDE1234F1ZW',
      vendorStateCode: '29',
      items: [
        {
          product_name: 'Soap',
          hsn_code: '3401',
          quantity: 1,
          unit: 'Box',
          unit_price: 100,
          gst_rate: 18,
          tax_amount: 18,
          line_total: 118,
        },
        { product_name: 'Old item', hsn_code: '', quantity: 2, unit_price: 50.5, gst_rate: 12, tax_amount: 12.12, line_total: 113.12 },
      ],
      subtotal: 201,
      taxAmount: 30.12,
      total: 231.12,
      notes: 'Paid in cash',
      currencySymbol: '₹',
    });
  });

  it('a walk-in purchase without a readable detail prints "Unknown Vendor" and no lines', () => {
    const data = purchaseBillData(row({ supplier_id: null, supplier_name: null }), null, vendors, [], { currency_symbol: '₹' });
    expect(data.vendorName).toBe('Unknown Vendor');
    expect(data.items).toEqual([]);
    expect(data.businessGstin).toBe('');
    for (const key of ['vendorAddress', 'vendorPhone', 'vendorGstin', 'vendorStateCode', 'businessStateCode', 'notes']) {
      expect(data).not.toHaveProperty(key);
    }
  });

  it('a supplier whose name no party carries prints the name alone', () => {
    const data = purchaseBillData(row({ supplier_name: 'Acme Traders Pvt' }), null, vendors, [], settings);
    expect(data.vendorName).toBe('Acme Traders Pvt');
    expect(data).not.toHaveProperty('vendorPhone');
  });
});

describe('the purchase orders tab', () => {
  const order = (po_number: string, party_name: string, status: string) => ({ po_number, party_name, status }) as PurchaseOrder;
  const orders = [
    order('PO-20250714-0001', 'Acme Traders', 'draft'),
    order('PO-20250714-0002', '', 'sent'),
    order('PO-20250714-0003', 'Balaji Stores', 'confirmed'),
    order('PO-20250715-0001', 'Acme Traders', 'received'),
    order('PO-20250715-0002', 'Acme Traders', 'draft'),
  ];

  it('counts the loaded orders', () => {
    expect(orderCounts(orders)).toEqual({ total: 5, draft: 2, confirmed: 1, received: 1 });
    expect(orderCounts(orders.filter((o) => o.status === 'sent'))).toEqual({ total: 1, draft: 0, confirmed: 0, received: 0 });
  });

  it.each([
    ['', 5],
    ['acme', 3],
    ['0715', 2],
    ['BALAJI', 1],
    ['nobody', 0],
  ])('search %j keeps %s', (text, count) => {
    expect(searchOrders(orders, text)).toHaveLength(count);
  });

  it.each([
    ['draft', true],
    ['sent', true],
    ['confirmed', false],
    ['received', false],
    ['cancelled', false],
  ])('%s editable: %s', (status, editable) => {
    expect(orderEditable(status)).toBe(editable);
  });
});

describe('the debit note data', () => {
  const ret: PurchaseReturn = {
    id: 3,
    return_number: 'DN-20250714-0001',
    purchase_id: 4,
    purchase_number: 'PO/25-26/0004',
    party_id: 2,
    party_name: 'Acme Traders',
    user_id: 1,
    user_name: 'Kiran',
    reason: '',
    items: [],
    subtotal: 100,
    tax_amount: 18,
    total: 118,
    status: '',
    created_at: '2025-07-14 20:15:42',
  };

  it('from the return and the settings, with a local date', () => {
    inKolkata(() =>
      expect(debitNoteData(ret, { business_name: 'Kiran Kirana', currency_symbol: 'Rs.' })).toEqual({
        returnNumber: 'DN-20250714-0001',
        purchaseNumber: 'PO/25-26/0004',
        date: '2025-07-15 01:45:42',
        reason: '',
        vendorName: 'Acme Traders',
        items: [],
        subtotal: 100,
        taxAmount: 18,
        total: 118,
        businessName: 'Kiran Kirana',
        businessAddress: '',
        businessPhone: '',
        businessGstin: '',
        currencySymbol: 'Rs.',
      }),
    );
  });

  it.each([
    ['', 'completed', 'success'],
    ['completed', 'completed', 'success'],
    ['pending', 'pending', 'warning'],
  ])('status %j lists as %s', (status, label, color) => {
    expect(returnStatus(status)).toEqual({ label, color });
  });
});
