import { describe, expect, test } from 'vitest';
import { billTotals, lineFigures, roundOff, shareByValue, type BillDiscount, type BillFlags, type CartItem } from './bill';

const line = (changes: Partial<CartItem> = {}): CartItem => ({
  product_id: 1,
  item_code: 'A1',
  product_name: 'Item',
  hsn_code: '1001',
  unit_price: 100,
  gst_rate: 0,
  cess_rate: 0,
  quantity: 1,
  discount: 0,
  notes: '',
  ...changes,
});

const flags = (changes: Partial<BillFlags> = {}): BillFlags => ({
  gstEnabled: true,
  priceIncludesGst: false,
  isInterstate: false,
  autoRoundOff: false,
  ...changes,
});

const flat = (amount = 0): BillDiscount => ({ discountAmount: amount, discountType: 'flat' });
const percent = (amount: number): BillDiscount => ({ discountAmount: amount, discountType: 'percent' });

describe('billTotals', () => {
  test.each([
    {
      name: 'GST off, 99.50 with round-off: +0.50 up to 100',
      items: [line({ unit_price: 99.5, gst_rate: 18 })],
      discount: flat(),
      flags: flags({ gstEnabled: false, autoRoundOff: true }),
      want: { subtotal: 99.5, taxTotal: 0, cgstTotal: 0, roundOffAmount: 0.5, grandTotal: 100, hsnSummary: [] },
    },
    {
      name: 'exclusive, intrastate, 15.00 at 5 %: tax is the sum of rounded halves',
      items: [line({ unit_price: 15, gst_rate: 5 })],
      discount: flat(),
      flags: flags(),
      want: { subtotal: 15, cgstTotal: 0.38, sgstTotal: 0.38, igstTotal: 0, taxTotal: 0.76, grandTotal: 15.76 },
    },
    {
      name: 'the same line between states',
      items: [line({ unit_price: 15, gst_rate: 5 })],
      discount: flat(),
      flags: flags({ isInterstate: true }),
      want: { cgstTotal: 0, sgstTotal: 0, igstTotal: 0.75, taxTotal: 0.75, grandTotal: 15.75 },
    },
    {
      name: 'inclusive, 118.00 at 18 %',
      items: [line({ unit_price: 118, gst_rate: 18 })],
      discount: flat(),
      flags: flags({ priceIncludesGst: true }),
      want: { subtotal: 100, cgstTotal: 9, sgstTotal: 9, taxTotal: 18, grandTotal: 118 },
    },
    {
      name: 'inclusive with 10 percent off: 10 % of the base, taken off the amount as entered',
      items: [line({ unit_price: 118, gst_rate: 18 })],
      discount: percent(10),
      flags: flags({ priceIncludesGst: true }),
      want: { subtotal: 100, taxTotal: 18, discountValue: 10, grandTotal: 108 },
    },
    {
      name: 'exclusive with a flat discount: tax untouched',
      items: [line({ unit_price: 200, gst_rate: 12 })],
      discount: flat(24),
      flags: flags(),
      want: { subtotal: 200, cgstTotal: 12, sgstTotal: 12, taxTotal: 24, discountValue: 24, grandTotal: 200 },
    },
    {
      name: 'exclusive with 5 percent off',
      items: [line({ unit_price: 200, gst_rate: 12 })],
      discount: percent(5),
      flags: flags(),
      want: { discountValue: 10, grandTotal: 214 },
    },
    {
      name: 'a flat discount larger than the bill: 0.00 and no round-off',
      items: [line({ unit_price: 40.3 })],
      discount: flat(100),
      flags: flags({ autoRoundOff: true }),
      want: { grandTotal: 0, roundOffAmount: 0, discountValue: 100 },
    },
    {
      name: 'interstate with cess: 200 at 28 % + 12 %',
      items: [line({ unit_price: 200, gst_rate: 28, cess_rate: 12 })],
      discount: flat(),
      flags: flags({ isInterstate: true }),
      want: { igstTotal: 56, cessTotal: 24, taxTotal: 80, grandTotal: 280 },
    },
    {
      name: 'inclusive with cess: the base leaves out both',
      items: [line({ unit_price: 140, gst_rate: 28, cess_rate: 12 })],
      discount: flat(),
      flags: flags({ priceIncludesGst: true }),
      want: { subtotal: 100, cgstTotal: 14, sgstTotal: 14, cessTotal: 12, taxTotal: 40, grandTotal: 140 },
    },
    {
      name: 'a line discount lowers the taxable amount',
      items: [line({ unit_price: 50, quantity: 2, discount: 10, gst_rate: 18 })],
      discount: flat(),
      flags: flags(),
      want: { subtotal: 90, cgstTotal: 8.1, sgstTotal: 8.1, taxTotal: 16.2, grandTotal: 106.2 },
    },
    {
      name: 'round-off on: 10.49 goes down to 10',
      items: [line({ unit_price: 10.49 })],
      discount: flat(),
      flags: flags({ autoRoundOff: true }),
      want: { grandTotal: 10, roundOffAmount: -0.49 },
    },
    {
      name: 'round-off on: 10.50 goes up to 11',
      items: [line({ unit_price: 10.5 })],
      discount: flat(),
      flags: flags({ autoRoundOff: true }),
      want: { grandTotal: 11, roundOffAmount: 0.5 },
    },
    {
      name: 'round-off off keeps the paise',
      items: [line({ unit_price: 10.49 })],
      discount: flat(),
      flags: flags({ autoRoundOff: false }),
      want: { grandTotal: 10.49, roundOffAmount: 0 },
    },
    {
      name: 'two lines of 3 and 2 units count 5',
      items: [line({ product_id: 1, quantity: 3, unit_price: 10 }), line({ product_id: 2, quantity: 2, unit_price: 5 })],
      discount: flat(),
      flags: flags({ gstEnabled: false }),
      want: { itemCount: 5, subtotal: 40, grandTotal: 40 },
    },
    {
      name: 'an empty cart',
      items: [],
      discount: flat(),
      flags: flags({ autoRoundOff: true }),
      want: { subtotal: 0, taxTotal: 0, grandTotal: 0, roundOffAmount: 0, itemCount: 0, hsnSummary: [] },
    },
  ])('$name', ({ items, discount, flags: f, want }) => {
    expect(billTotals(items, discount, f)).toMatchObject(want);
  });

  test('the summary takes each line at its base and groups by HSN code, "N/A" without one', () => {
    const totals = billTotals(
      [
        line({ product_id: 1, hsn_code: '0401', unit_price: 118, gst_rate: 18 }),
        line({ product_id: 2, hsn_code: '', unit_price: 105, gst_rate: 5 }),
        line({ product_id: 3, hsn_code: '0401', unit_price: 59, quantity: 2, gst_rate: 18 }),
      ],
      flat(),
      flags({ priceIncludesGst: true }),
    );
    expect(totals.hsnSummary).toEqual([
      {
        hsn_code: '0401',
        taxable_value: 200,
        cgst_rate: 9,
        cgst_amount: 18,
        sgst_rate: 9,
        sgst_amount: 18,
        igst_rate: 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 36,
      },
      {
        hsn_code: 'N/A',
        taxable_value: 100,
        cgst_rate: 2.5,
        cgst_amount: 2.5,
        sgst_rate: 2.5,
        sgst_amount: 2.5,
        igst_rate: 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 5,
      },
    ]);
    expect(totals.subtotal).toBe(300);
    expect(totals.grandTotal).toBe(341);
  });

  test('the bill adds up to the sum of its lines as stored', () => {
    const items = [
      line({ product_id: 1, unit_price: 15, gst_rate: 5, quantity: 3 }),
      line({ product_id: 2, unit_price: 33.33, gst_rate: 18, quantity: 7 }),
      line({ product_id: 3, unit_price: 249, gst_rate: 28, cess_rate: 12 }),
    ];
    for (const f of [flags(), flags({ isInterstate: true }), flags({ priceIncludesGst: true })]) {
      const totals = billTotals(items, flat(), f);
      const lines = items.map((item) => lineFigures(item, f));
      const sum = (pick: (l: (typeof lines)[number]) => number) => Math.round(lines.reduce((s, l) => s + pick(l), 0) * 100) / 100;
      expect(sum((l) => l.taxable_amount)).toBe(totals.subtotal);
      expect(sum((l) => l.cgst_amount)).toBe(totals.cgstTotal);
      expect(sum((l) => l.igst_amount)).toBe(totals.igstTotal);
      expect(sum((l) => l.cess_amount)).toBe(totals.cessTotal);
    }
  });
});

describe('lineFigures', () => {
  test.each([
    {
      name: 'inclusive 118 at 18 %',
      line: line({ unit_price: 118, gst_rate: 18 }),
      flags: flags({ priceIncludesGst: true }),
      want: { taxable_amount: 100, cgst_amount: 9, sgst_amount: 9, igst_amount: 0, cess_amount: 0, line_total: 118 },
    },
    {
      name: 'exclusive 15 at 5 %: the line total takes the tax rounded as a whole',
      line: line({ unit_price: 15, gst_rate: 5 }),
      flags: flags(),
      want: { taxable_amount: 15, cgst_amount: 0.38, sgst_amount: 0.38, igst_amount: 0, cess_amount: 0, line_total: 15.75 },
    },
    {
      name: 'interstate 3 × 0.10 at 12 %: cents, not binary noise',
      line: line({ unit_price: 0.1, quantity: 3, gst_rate: 12 }),
      flags: flags({ isInterstate: true }),
      want: { taxable_amount: 0.3, cgst_amount: 0, sgst_amount: 0, igst_amount: 0.04, cess_amount: 0, line_total: 0.34 },
    },
    {
      name: 'GST off: no tax, the total is the amount',
      line: line({ unit_price: 50, quantity: 2, discount: 5, gst_rate: 18 }),
      flags: flags({ gstEnabled: false }),
      want: { taxable_amount: 95, cgst_amount: 0, sgst_amount: 0, igst_amount: 0, cess_amount: 0, line_total: 95 },
    },
  ])('$name', ({ line: l, flags: f, want }) => {
    expect(lineFigures(l, f)).toEqual(want);
  });
});

describe('roundOff', () => {
  test.each([
    [237.4, true, 237, -0.4],
    [0.5, true, 1, 0.5],
    [0, true, 0, 0],
    [12.345, false, 12.35, 0],
  ])('%s (round-off %s) gives %s with %s', (total, on, grand, adjustment) => {
    expect(roundOff(total, on)).toEqual({ grandTotal: grand, roundOffAmount: adjustment });
  });
});

describe('shareByValue', () => {
  test.each<[string, number[], number, number[]]>([
    ['three lines of 10 share 10', [10, 10, 10], 10, [3.33, 3.34, 3.33]],
    ['by value', [100, 300], 40, [10, 30]],
    ['a line of a paisa beside a large one', [0.01, 100], 50, [0, 50]],
    ['the whole of every line', [12.25, 33.33], 45.58, [12.25, 33.33]],
    ['lines worth nothing share nothing', [0, 0], 5, [0, 0]],
    ['no lines', [], 5, []],
  ])('%s', (_name, values, amount, shares) => {
    const got = shareByValue(values, amount);
    expect(got).toEqual(shares);
    got.forEach((share, index) => expect(share).toBeLessThanOrEqual(values[index]));
  });
});
