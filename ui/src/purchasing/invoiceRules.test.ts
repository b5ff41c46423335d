import { describe, expect, it } from 'vitest';
import { invoiceItemCells, invoiceSizes, invoiceTotals, stateLine } from './invoiceRules';
import type { PurchaseBillData } from './purchaseRules';

describe('the printed purchase bill', () => {
  it('sizes by paper', () => {
    expect(invoiceSizes('A4')).toMatchObject({ body: '11px', vendorName: '18px', small: '9px', title: '13px', totalsWidth: '35%' });
    expect(invoiceSizes('A5')).toMatchObject({ body: '9px', vendorName: '14px', small: '7.5px', title: '11px', totalsWidth: '45%' });
  });

  it.each([
    ['29', 'Karnataka (29)'],
    ['27', 'Maharashtra (27)'],
    ['25', 'Dadra & Nagar Haveli and Daman & Diu (26)'],
    ['', null],
    [undefined, null],
  ])('state %j', (code, line) => {
    expect(stateLine(code)).toBe(line);
  });

  it('item cells', () => {
    expect(
      invoiceItemCells([
        {
          product_name: 'Soap',
          hsn_code: '3401',
          quantity: 3,
          unit: 'Box',
          unit_price: 33.33,
          gst_rate: 18,
          tax_amount: 18,
          line_total: 117.99,
        },
        { product_name: 'Rice', hsn_code: '', quantity: 2.5, unit_price: 40, gst_rate: 0, tax_amount: 0, line_total: 100 },
      ]),
    ).toEqual([
      ['1', 'Soap', '3401', '3', 'Box', '33.33', '18%', '18.00', '117.99'],
      ['2', 'Rice', '-', '2.5', 'Nos', '40.00', '0%', '0.00', '100.00'],
    ]);
  });

  it('totals and the amount in words', () => {
    const data = { subtotal: 201, taxAmount: 18 + 12.12, total: 118 + 113.12, currencySymbol: '₹' } as PurchaseBillData;
    expect(invoiceTotals(data)).toEqual({
      subtotal: '₹201.00',
      tax: '₹30.12',
      total: '₹231.12',
      rounding: null,
      words: 'Two Hundred and Thirty One Rupees and Twelve Paise Only',
    });
  });

  it.each([
    // 3 x 33.333 = 99.999 prints 100.00; tax 18.00 on it; the lines' own totals make 117.99.
    ['a weighed quantity whose subtotal prints a paisa up', 99.999, 18, 117.99, '-₹0.01'],
    ['tax rounded per line, a paisa under the sum', 10.004, 1.8, 11.81, '+₹0.01'],
    ['parts that add up', 100, 18, 118, null],
  ])('%s: the totals close with %j', (_name, subtotal, taxAmount, total, rounding) => {
    const totals = invoiceTotals({ subtotal, taxAmount, total, currencySymbol: '₹' } as PurchaseBillData);
    expect(totals.rounding).toBe(rounding);
  });
});
