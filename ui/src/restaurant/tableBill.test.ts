import { describe, expect, test } from 'vitest';
import { round2 } from '../shell/gst';
import { computeTableBill, type TableBill, type TableBillLine, type TableBillOptions } from './tableBill';

const gst = (price: number, quantity: number, rate: number): TableBillLine => ({ price, quantity, gst_rate: rate, tax_regime: 'gst' });
const vat = (price: number, quantity: number, rate: number): TableBillLine => ({ price, quantity, gst_rate: rate, tax_regime: 'vat' });

const options = (changes: Partial<TableBillOptions> = {}): TableBillOptions => ({
  gstEnabled: true,
  discount: 0,
  serviceChargeRate: 0,
  serviceChargeGstRate: 0,
  serviceChargeOutsideGst: false,
  ...changes,
});

type Expected = Partial<Omit<TableBill, 'lines'>> & { lines?: Partial<TableBill['lines'][number]>[] };

describe('computeTableBill', () => {
  test.each<[string, TableBillLine[], TableBillOptions, Expected]>([
    [
      'two GST lines, a discount spread by share, service charge with its own GST',
      [gst(100, 1, 5), gst(100, 3, 5)],
      options({ discount: 40, serviceChargeRate: 10, serviceChargeGstRate: 18 }),
      {
        gross: 400,
        discount: 40,
        taxable: 360,
        cgst: 9,
        sgst: 9,
        vat: 0,
        serviceCharge: 36,
        serviceChargeGst: 6.48,
        tax: 24.48,
        grand: 420.48,
        lines: [
          { taxable: 90, cgst: 2.25, sgst: 2.25, total: 4.5 },
          { taxable: 270, cgst: 6.75, sgst: 6.75, total: 13.5 },
        ],
      },
    ],
    [
      'a VAT line beside a GST line: service charge on the GST line only',
      [vat(200, 1, 10), gst(100, 1, 5)],
      options({ serviceChargeRate: 10, serviceChargeGstRate: 18 }),
      {
        gross: 300,
        outsideGstGross: 200,
        vat: 20,
        cgst: 2.5,
        sgst: 2.5,
        serviceCharge: 10,
        serviceChargeGst: 1.8,
        tax: 26.8,
        grand: 336.8,
        lines: [
          { taxable: 200, vat: 20, cgst: 0, sgst: 0, total: 20 },
          { taxable: 100, vat: 0, cgst: 2.5, total: 5 },
        ],
      },
    ],
    [
      'service charge on liquor too',
      [vat(200, 1, 10), gst(100, 1, 5)],
      options({ serviceChargeRate: 10, serviceChargeGstRate: 18, serviceChargeOutsideGst: true }),
      { serviceCharge: 30, serviceChargeGst: 5.4, grand: 300 + 30 + 25 + 5.4 },
    ],
    [
      'the VAT lines take their share of the discount out of the service-charge base',
      [vat(200, 1, 10), gst(200, 1, 5)],
      options({ discount: 100, serviceChargeRate: 10 }),
      { taxable: 300, vat: 15, cgst: 3.75, serviceCharge: 15, serviceChargeGst: 0 },
    ],
    [
      'GST off: no tax of any kind, the service charge is still charged',
      [vat(200, 1, 10), gst(100, 1, 5)],
      options({ gstEnabled: false, serviceChargeRate: 10, serviceChargeGstRate: 18 }),
      { cgst: 0, sgst: 0, vat: 0, serviceCharge: 10, serviceChargeGst: 0, tax: 0, grand: 310 },
    ],
    [
      'a discount above the gross is cut to the gross',
      [gst(100, 2, 5)],
      options({ discount: 500, serviceChargeRate: 10 }),
      { discount: 200, taxable: 0, cgst: 0, serviceCharge: 0, grand: 0 },
    ],
    ['a negative discount counts as nothing', [gst(100, 1, 0)], options({ discount: -25 }), { discount: 0, taxable: 100, grand: 100 }],
    [
      'interstate: IGST in place of the halves',
      [gst(100, 1, 18)],
      options({ isInterstate: true }),
      { igst: 18, cgst: 0, sgst: 0, tax: 18, grand: 118 },
    ],
    [
      'GST halves are rounded per line, VAT to the paisa too',
      [gst(33.33, 1, 5), vat(33.33, 1, 5)],
      options(),
      { cgst: 0.83, sgst: 0.83, vat: 1.67 },
    ],
    ['no lines', [], options({ discount: 10, serviceChargeRate: 10 }), { gross: 0, discount: 0, serviceCharge: 0, grand: 0, lines: [] }],
  ])('%s', (_name, lines, opts, expected) => {
    const bill = computeTableBill(lines, opts);
    const { lines: expectedLines, ...totals } = expected;
    for (const [key, value] of Object.entries(totals)) {
      expect(bill[key as keyof typeof totals], key).toBeCloseTo(value as number, 9);
    }
    if (expectedLines) {
      expect(bill.lines).toHaveLength(expectedLines.length);
      expectedLines.forEach((line, index) => {
        for (const [key, value] of Object.entries(line)) {
          expect(bill.lines[index][key as keyof typeof line], `line ${index} ${key}`).toBeCloseTo(value as number, 9);
        }
      });
    }
  });
});

/** Every money figure of a bill, by name, the lines' included. */
function figuresOf(bill: TableBill): [string, number][] {
  const { lines, ...totals } = bill;
  return [
    ...Object.entries(totals),
    ...lines.flatMap((line, index) => Object.entries(line).map(([key, value]): [string, number] => [`line ${index} ${key}`, value])),
  ];
}

describe("every figure a settled table stores is whole paise, as the till's are", () => {
  test.each<[string, TableBillLine[], TableBillOptions, Expected]>([
    [
      '1 × 10.70 under VAT 5 %: the VAT is 0.54 and the bill 11.24, not 11.235',
      [vat(10.7, 1, 5)],
      options(),
      { gross: 10.7, vat: 0.54, tax: 0.54, grand: 11.24, lines: [{ taxable: 10.7, vat: 0.54, total: 0.54 }] },
    ],
    [
      '1 × 10.70 at GST 5 % with 10 % service at 18 %: the service charge and its GST to the paisa',
      [gst(10.7, 1, 5)],
      options({ serviceChargeRate: 10, serviceChargeGstRate: 18 }),
      {
        cgst: 0.27,
        sgst: 0.27,
        serviceCharge: 1.07,
        serviceChargeGst: 0.19, // 0.1926
        tax: 0.73,
        grand: 12.5,
        lines: [{ taxable: 10.7, cgst: 0.27, sgst: 0.27, total: 0.54 }],
      },
    ],
    [
      'a discount of 10 over three lines of 10: shared in paise that add up to it',
      [gst(10, 1, 5), gst(10, 1, 5), gst(10, 1, 5)],
      options({ discount: 10, serviceChargeRate: 10, serviceChargeGstRate: 18 }),
      {
        discount: 10,
        taxable: 20,
        cgst: 0.51,
        serviceCharge: 2,
        serviceChargeGst: 0.36,
        tax: 1.38,
        grand: 23.38,
        lines: [{ taxable: 6.67 }, { taxable: 6.66 }, { taxable: 6.67 }],
      },
    ],
    [
      'a bar line and a kitchen line sharing a discount: the service charge leaves out the bar line as discounted',
      [vat(80.5, 2, 10), gst(33.33, 1, 5)],
      options({ discount: 15, serviceChargeRate: 12.5, serviceChargeGstRate: 18 }),
      // Shares of 12.43 and 2.57 out of 161 and 33.33; the service charge on 30.76 only.
      { discount: 15, taxable: 179.33, lines: [{ taxable: 148.57, vat: 14.86 }, { taxable: 30.76 }], serviceCharge: 3.85 },
    ],
    [
      'a typed discount of a fraction of a paisa is taken to the paisa',
      [gst(100, 1, 0)],
      options({ discount: 10.006 }),
      { discount: 10.01, taxable: 89.99, grand: 89.99 },
    ],
  ])('%s', (_name, lines, opts, expected) => {
    const bill = computeTableBill(lines, opts);
    const { lines: expectedLines, ...totals } = expected;
    for (const [key, value] of Object.entries(totals)) expect(bill[key as keyof typeof totals], key).toBe(value);
    expectedLines?.forEach((line, index) => {
      for (const [key, value] of Object.entries(line))
        expect(bill.lines[index][key as keyof typeof line], `line ${index} ${key}`).toBe(value);
    });
    for (const [name, value] of figuresOf(bill)) expect(value, name).toBe(round2(value));
    // The bill is its pieces as they print: nothing is left for a rounding line.
    const paise = (amount: number) => Math.round(amount * 100);
    expect(paise(bill.grand)).toBe(paise(bill.taxable) + paise(bill.serviceCharge) + paise(bill.tax));
    expect(bill.lines.reduce((sum, line) => sum + paise(line.taxable), 0)).toBe(paise(bill.taxable));
  });
});
