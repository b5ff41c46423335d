import { describe, expect, test } from 'vitest';
import { formatDateTime } from '../shell/format';
import { hsnSummaryOfSale, saleToReceiptData, type SaleDetail, type SaleDetailItem } from './saleReceipt';

const item = (hsn: string | null, rate: number, taxable: number, changes: Partial<SaleDetailItem> = {}): SaleDetailItem => ({
  id: 1,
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
  line_total: taxable + (taxable * rate) / 100,
  ...changes,
});

const sale = (items: SaleDetailItem[], changes: Partial<SaleDetail> = {}): SaleDetail => ({
  id: 1,
  invoice_number: 'INV-1',
  status: 'completed',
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
  test('groups by code and rate in first-seen order; no code is "N/A"', () => {
    const rows = hsnSummaryOfSale(sale([item('2106', 5, 100), item(null, 18, 50), item('2106', 12, 200), item('2106', 5, 20)]));
    expect(rows.map((r) => [r.hsn_code, r.taxable_value, r.cgst_rate, r.cgst_amount, r.total_tax])).toEqual([
      ['2106', 120, 2.5, 3, 6],
      ['N/A', 50, 9, 4.5, 9],
      ['2106', 200, 6, 12, 24],
    ]);
  });

  test('a bar line under VAT has no GST row', () => {
    const bar = item(null, 10, 200, { cgst_amount: 0, sgst_amount: 0, vat_amount: 20 });
    expect(hsnSummaryOfSale(sale([item('2106', 5, 100), bar])).map((r) => r.hsn_code)).toEqual(['2106']);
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

describe('a settled table reprinted', () => {
  // Lines 100 and 300 at 5 %, 40 off spread over them, 10 % service at 18 %: the
  // lines carry the discount; the service charge and its GST come on top.
  const lines = [item(null, 5, 90, { unit_price: 100, discount: 10 }), item(null, 5, 270, { unit_price: 300, discount: 30 })];
  const settled = sale(lines, {
    order_type: 'dine_in',
    subtotal: 400,
    discount_amount: 40,
    cgst_amount: 9,
    sgst_amount: 9,
    tax_amount: 18 + 6.48,
    service_charge: 36,
    vat_amount: 0,
    total: 420.48,
  });

  test('shows the service charge and its GST, and no round-off: its lines add up to the total', () => {
    const receipt = saleToReceiptData(settled, {}, '₹');
    expect(receipt).toMatchObject({ serviceCharge: 36, serviceChargeGst: 6.48, roundOffAmount: 0, grandTotal: 420.48 });
    expect(receipt.vatTotal).toBeUndefined();
  });

  test('a bar line under VAT shows its VAT; a sale without extras shows none', () => {
    const bar = item(null, 10, 200, { cgst_amount: 0, sgst_amount: 0, vat_amount: 20, line_total: 220 });
    const withVat = saleToReceiptData(
      sale([bar], { order_type: 'dine_in', subtotal: 200, tax_amount: 20, vat_amount: 20, total: 220 }),
      {},
      '₹',
    );
    expect(withVat).toMatchObject({ vatTotal: 20, roundOffAmount: 0 });
    expect(withVat.serviceCharge).toBeUndefined();
    expect(withVat.serviceChargeGst).toBeUndefined();
  });

  test('its lines carry no HSN code: no HSN summary, only a line with a code of its own makes a row', () => {
    expect(saleToReceiptData(settled, {}, '₹').hsnSummary).toEqual([]);
    const coded = sale([...lines, item('2106', 5, 100)], { order_type: 'dine_in' });
    expect(hsnSummaryOfSale(coded).map((r) => [r.hsn_code, r.taxable_value])).toEqual([['2106', 100]]);
  });

  test('the terms and footer come from the settings', () => {
    const receipt = saleToReceiptData(settled, { invoice_terms: 'No refunds', invoice_footer_note: 'Thank you' }, 'Rs');
    expect(receipt).toMatchObject({ termsAndConditions: 'No refunds', footerNote: 'Thank you', currencySymbol: 'Rs' });
  });
});
