import { describe, expect, test } from 'vitest';
import { formatDateTime } from '../shell/format';
import { hsnSummaryOfSale, saleToReceiptData, type SaleDetail, type SaleDetailItem } from './saleReceipt';

const item = (hsn: string | null, rate: number, taxable: number, changes: Partial<SaleDetailItem> = {}): SaleDetailItem => ({
  product_id: 1,
  item_code: null,
  product_name: 'Dish',
  hsn_code: hsn,
  unit_price: taxable,
  gst_rate: rate,
  cess_rate: 0,
  quantity: 1,
  discount: 0,
  taxable_amount: taxable,
  cgst_amount: (taxable * rate) / 200,
  sgst_amount: (taxable * rate) / 200,
  igst_amount: 0,
  cess_amount: 0,
  ...changes,
});

const sale = (items: SaleDetailItem[], changes: Partial<SaleDetail> = {}): SaleDetail => ({
  invoice_number: 'INV-1',
  items,
  subtotal: 0,
  cgst_amount: 0,
  sgst_amount: 0,
  igst_amount: 0,
  cess_amount: 0,
  tax_amount: 0,
  discount_amount: 0,
  total: 0,
  is_interstate: false,
  payment_method: 'cash',
  customer_name: null,
  customer_gstin: null,
  created_at: '2025-01-01 15:35:00',
  ...changes,
});

describe('hsnSummaryOfSale', () => {
  test('groups by code in first-seen order; no code is "N/A"; rates from the first item', () => {
    const rows = hsnSummaryOfSale(sale([item('2106', 5, 100), item(null, 18, 50), item('2106', 12, 200)]));
    expect(rows.map((r) => [r.hsn_code, r.taxable_value, r.cgst_rate, r.cgst_amount, r.total_tax])).toEqual([
      ['2106', 300, 2.5, 2.5 + 12, 5 + 24],
      ['N/A', 50, 9, 4.5, 9],
    ]);
  });

  test('interstate: IGST rate, no halves', () => {
    const rows = hsnSummaryOfSale(sale([item('1', 18, 100, { cgst_amount: 0, sgst_amount: 0, igst_amount: 18 })], { is_interstate: true }));
    expect(rows[0]).toMatchObject({ cgst_rate: 0, sgst_rate: 0, igst_rate: 18, igst_amount: 18, total_tax: 18 });
  });
});

describe('saleToReceiptData', () => {
  test('empty codes become empty texts; the stored time is shown local', () => {
    const receipt = saleToReceiptData(sale([item(null, 5, 100)]), { business_name: 'Cafe' }, '₹');
    expect(receipt.items[0]).toMatchObject({ item_code: '', hsn_code: '', notes: '' });
    expect(receipt).toMatchObject({ businessName: 'Cafe', businessAddress: '', currencySymbol: '₹', invoiceNumber: 'INV-1' });
    // The stored text is UTC: the receipt shows that moment in the local zone.
    expect(receipt.date).toBe(formatDateTime(new Date(Date.UTC(2025, 0, 1, 15, 35))));
  });
});
