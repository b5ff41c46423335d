import { describe, expect, it } from 'vitest';
import partialReturns from '../../../tests/cases/partial_returns.json';
import { round2 } from '../shell/gst';
import type { SaleDetailItem } from '../shell/documents/documentText';
import {
  canGoNext,
  lineRefund,
  lineServiceCharge,
  matchingSales,
  refundFigures,
  reviewExtraColumns,
  shownDiscount,
  settlementFigures,
  returnItemsToSend,
  returnLinesOf,
  returnQtyEntry,
  selectedLines,
  type ReturnLine,
  type SalesReturnPreview,
} from './salesReturnRules';

let nextId = 1;
/** A sale line with CGST and SGST as the till works them out (each half rounded to the paisa). */
function taxed(
  name: string,
  quantity: number,
  unitPrice: number,
  taxable: number,
  gstRate: number,
  changes: Partial<SaleDetailItem> = {},
): SaleDetailItem {
  const half = Math.round((taxable * gstRate) / 2) / 100;
  return {
    id: nextId++,
    product_id: 1,
    item_code: null,
    product_name: name,
    hsn_code: null,
    quantity,
    unit_price: unitPrice,
    gst_rate: gstRate,
    cess_rate: 0,
    cgst_amount: half,
    sgst_amount: half,
    igst_amount: 0,
    cess_amount: 0,
    vat_amount: 0,
    discount: 0,
    taxable_amount: taxable,
    line_total: taxable + 2 * half,
    returned_qty: 0,
    ...changes,
  };
}

describe('returnLinesOf', () => {
  it('offers what is left of each line, selected at all of it; a fully returned line is not selected', () => {
    const lines = returnLinesOf({
      items: [taxed('Tea', 3, 118, 300, 18, { returned_qty: 1 }), taxed('Bag', 2, 59, 100, 18, { returned_qty: 2 })],
    });
    expect(lines.map((l) => [l.product_name, l.already_returned, l.returnable_qty, l.return_qty, l.selected])).toEqual([
      ['Tea', 1, 2, 2, true],
      ['Bag', 2, 0, 0, false],
    ]);
    expect(selectedLines(lines).map((l) => l.product_name)).toEqual(['Tea']);
  });

  it('reads a missing returned quantity and missing rates as 0', () => {
    const item = taxed('Tea', 2, 50, 100, 0);
    const [line] = returnLinesOf({ items: [{ ...item, returned_qty: undefined, vat_amount: undefined, hsn_code: null }] });
    expect([line.already_returned, line.returnable_qty, line.vat_amount, line.hsn_code]).toEqual([0, 2, 0, '']);
  });
});

describe('returnQtyEntry', () => {
  const line = { returnable_qty: 2 };
  it.each([
    ['1', 1],
    ['2', 2],
    ['5', 2],
    ['-1', 0],
    ['x', 0],
    ['', 0],
    ['1.5', 1.5],
    [' 1 ', 1],
  ])('%j on a line with 2 left gives %d', (text, expected) => {
    expect(returnQtyEntry(line, text)).toBe(expected);
  });
});

describe('selecting and moving on', () => {
  const [tea, bag] = returnLinesOf({ items: [taxed('Tea', 3, 118, 300, 18), taxed('Bag', 1, 59, 50, 18)] });
  it.each<[string, ReturnLine[], number]>([
    ['both selected', [tea, bag], 2],
    ['one unticked', [tea, { ...bag, selected: false }], 1],
    [
      'quantity 0 is not returned',
      [
        { ...tea, return_qty: 0 },
        { ...bag, selected: false },
      ],
      0,
    ],
  ])('%s', (_, lines, count) => {
    expect(selectedLines(lines)).toHaveLength(count);
    expect(canGoNext(1, true, lines, '')).toBe(count > 0);
  });
  it('needs a sale on the first step and a reason on the third', () => {
    expect([
      canGoNext(0, false, [], ''),
      canGoNext(0, true, [], ''),
      canGoNext(2, true, [tea], ''),
      canGoNext(2, true, [tea], 'Damaged'),
    ]).toEqual([false, true, false, true]);
  });
});

describe('matchingSales', () => {
  const rows = [
    { invoice_number: 'INV/0012', customer_name: 'Asha Rao' },
    { invoice_number: 'INV/0013', customer_name: null },
    { invoice_number: 'INV/0120', customer_name: 'Ravi' },
  ];
  it.each([
    ['0012', ['INV/0012']],
    ['inv/01', ['INV/0120']],
    ['ASHA', ['INV/0012']],
    [' asha', []],
    ['nobody', []],
  ])('%j finds %j', (text, expected) => {
    expect(matchingSales(rows, text).map((r) => r.invoice_number)).toEqual(expected);
  });
});

describe('the review: the refund as the back end books it', () => {
  // Unless a case says otherwise, the taxes add up to the tax and the pieces to the total.
  const preview = (figures: Partial<SalesReturnPreview>): SalesReturnPreview => {
    const sum = (...amounts: (number | undefined)[]) => round2(amounts.reduce<number>((total, amount) => total + (amount ?? 0), 0));
    const f = figures;
    const tax = f.tax_amount ?? sum(f.cgst_amount, f.sgst_amount, f.igst_amount, f.cess_amount, f.vat_amount);
    return {
      items: [],
      subtotal: 0,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 0,
      cess_amount: 0,
      vat_amount: 0,
      service_charge: 0,
      service_charge_gst: 0,
      round_off: 0,
      sale_rounded: true,
      adjusted: 0,
      ...f,
      tax_amount: tax,
      total: f.total ?? sum(f.subtotal, tax, f.service_charge, f.service_charge_gst, f.round_off),
    };
  };
  const shown = (figures: { label: string; amount: number }[]) => figures.map(({ label, amount }) => `${label} ${amount}`);

  it.each<[string, Partial<SalesReturnPreview>, boolean, string[]]>([
    ['intrastate', { subtotal: 100, cgst_amount: 9, sgst_amount: 9 }, false, ['Subtotal 100', 'CGST 9', 'SGST 9']],
    ['interstate with cess', { subtotal: 100, igst_amount: 18, cess_amount: 1 }, true, ['Subtotal 100', 'IGST 18', 'Cess 1']],
    [
      'a settled table with a bar line and a service charge',
      { subtotal: 250, cgst_amount: 5, sgst_amount: 5, vat_amount: 10, service_charge: 25, service_charge_gst: 1.25 },
      false,
      ['Subtotal 250', 'CGST 5', 'SGST 5', 'VAT 10', 'Service charge 25', 'GST on service charge 1.25'],
    ],
    [
      'a bill rounded up: the rounding its own figure',
      { subtotal: 95.76, cgst_amount: 2, sgst_amount: 2, round_off: 0.24 },
      false,
      ['Subtotal 95.76', 'CGST 2', 'SGST 2', 'Round Off 0.24'],
    ],
    [
      'a bill rounded down: its rounding below nothing, never a discount',
      { subtotal: 100.2, round_off: -0.2 },
      false,
      ['Subtotal 100.2', 'CGST 0', 'SGST 0', 'Round Off -0.2'],
    ],
    [
      'a bill not rounded: the paise its printed pieces missed its total by, as the receipt names them',
      { subtotal: 76.27, cgst_amount: 6.86, sgst_amount: 6.86, round_off: 0.01, sale_rounded: false },
      false,
      ['Subtotal 76.27', 'CGST 6.86', 'SGST 6.86', 'Rounding difference 0.01'],
    ],
    [
      'a bill rounded down by 0.01 whose printed pieces came to 151.03: its own rounding, then the paise beside it',
      { subtotal: 127.97, cgst_amount: 11.53, sgst_amount: 11.53, round_off: -0.01, total: 151 },
      false,
      ['Subtotal 127.97', 'CGST 11.53', 'SGST 11.53', 'Round Off -0.01', 'Rounding difference -0.02'],
    ],
    [
      'a bill not rounded, booked with no round-off: the paise beside its pieces alone',
      { subtotal: 76.27, cgst_amount: 6.86, sgst_amount: 6.86, total: 90, sale_rounded: false },
      false,
      ['Subtotal 76.27', 'CGST 6.86', 'SGST 6.86', 'Rounding difference 0.01'],
    ],
  ])('%s', (_, figures, interstate, expected) => {
    expect(shown(refundFigures(preview(figures), interstate))).toEqual(expected);
  });

  it("a line refunds its taxable value, its tax, its share of the table's service charge and of the rounding", () => {
    expect(lineRefund({ line_total: 150, tax_amount: 7.5, service_charge: 15, service_charge_gst: 0.75, round_off: 0 })).toBe(173.25);
    expect(lineRefund({ line_total: 47.88, tax_amount: 2, service_charge: 0, service_charge_gst: 0, round_off: 0.12 })).toBe(50);
    expect(
      lineRefund({
        line_total: 84.81,
        tax_amount: 15.28,
        service_charge: 0,
        service_charge_gst: 0,
        round_off: -0.01,
        rounding_difference: -0.02,
      }),
    ).toBe(100.06);
  });

  // Each row of the review adds up on screen: taxable + GST + the service charge share
  // (with its GST) + the round-off share is the row's total.
  it.each<
    [
      string,
      {
        line_total: number;
        tax_amount: number;
        service_charge: number;
        service_charge_gst: number;
        round_off: number;
        rounding_difference?: number;
      }[],
      boolean,
      boolean,
      boolean?,
    ]
  >([
    ['a shop bill', [{ line_total: 100, tax_amount: 18, service_charge: 0, service_charge_gst: 0, round_off: 0 }], false, false],
    [
      'a settled table',
      [{ line_total: 82.8, tax_amount: 4.14, service_charge: 8.28, service_charge_gst: 0.42, round_off: 0 }],
      true,
      false,
    ],
    ['a bill rounded up', [{ line_total: 47.88, tax_amount: 2, service_charge: 0, service_charge_gst: 0, round_off: 0.12 }], false, true],
    ['a bill rounded down', [{ line_total: 100.2, tax_amount: 0, service_charge: 0, service_charge_gst: 0, round_off: -0.2 }], false, true],
    [
      'a rounded bill whose pieces missed its total by a paisa',
      [{ line_total: 127.99, tax_amount: 23.04, service_charge: 0, service_charge_gst: 0, round_off: -0.01, rounding_difference: -0.02 }],
      false,
      true,
      true,
    ],
  ])('the review of %s shows the columns its rows need', (_, items, serviceCharge, roundOff, roundingDifference = false) => {
    const extra = reviewExtraColumns(items);
    expect(extra).toEqual({ serviceCharge, roundOff, roundingDifference });
    for (const item of items) {
      const shownPieces = [
        item.line_total,
        item.tax_amount,
        extra.serviceCharge ? lineServiceCharge(item) : 0,
        extra.roundOff ? item.round_off : 0,
        extra.roundingDifference ? (item.rounding_difference ?? 0) : 0,
      ];
      expect(round2(shownPieces.reduce((sum, piece) => sum + piece, 0))).toBe(lineRefund(item));
    }
  });

  it('a line shows only what came off it as its discount, never below nothing', () => {
    expect([0.2, 0, -0.01, null, undefined].map(shownDiscount)).toEqual([0.2, 0, 0, 0, 0]);
  });

  it.each<[string, number, number, string[]]>([
    ['paid in full: all of it refunded', 236, 0, ['Refund 236']],
    ['on credit: all of it set against the bill', 236, 236, ['Credit note 236', 'Adjusted against the bill 236', 'Refunded 0']],
    ['part paid: what was owed first, the rest handed back', 236, 72, ['Credit note 236', 'Adjusted against the bill 72', 'Refunded 164']],
  ])('%s', (_, total, adjusted, expected) => {
    expect(shown(settlementFigures(total, adjusted))).toEqual(expected);
  });

  // The back end's own table of partial returns, each refund as it is booked: the review
  // lists every piece of it, the pieces add up to the refund, none is below nothing, and a
  // whole bill returned in parts refunds what was paid.
  interface BookedRefund {
    subtotal: number;
    cgst?: number;
    sgst?: number;
    igst?: number;
    cess?: number;
    vat?: number;
    tax: number;
    service_charge?: number;
    service_charge_gst?: number;
    round_off?: number;
    rounding_difference?: number;
    total: number;
  }
  const cases: { what: string; sale?: { is_interstate?: boolean }; refunds: BookedRefund[]; paid: number }[] = partialReturns.cases;
  describe.each(cases)('$what', ({ sale, refunds, paid }) => {
    const interstate = sale?.is_interstate ?? false;
    const booked = refunds.map((refund) =>
      preview({
        subtotal: refund.subtotal,
        cgst_amount: refund.cgst ?? 0,
        sgst_amount: refund.sgst ?? 0,
        igst_amount: refund.igst ?? 0,
        cess_amount: refund.cess ?? 0,
        vat_amount: refund.vat ?? 0,
        tax_amount: refund.tax,
        service_charge: refund.service_charge ?? 0,
        service_charge_gst: refund.service_charge_gst ?? 0,
        round_off: refund.round_off ?? 0,
        total: refund.total,
      }),
    );
    it('shows every piece of each refund, adding up to it', () => {
      for (const [at, refund] of booked.entries()) {
        const figures = refundFigures(refund, interstate);
        const beside = figures.find(({ label }) => label === 'Rounding difference')?.amount ?? 0;
        expect(beside).toBe(refunds[at].rounding_difference ?? 0);
        expect(round2(figures.reduce((sum, { amount }) => sum + amount, 0))).toBe(refund.total);
        // Only the round-off of a bill rounded down, and the paise its printed pieces miss it by, are below nothing.
        expect(figures.every(({ label, amount }) => amount >= 0 || label === 'Round Off' || label === 'Rounding difference')).toBe(true);
      }
    });
    it('refunds the whole bill for what was paid', () => {
      expect(round2(booked.reduce((sum, refund) => sum + refund.total, 0))).toBe(paid);
    });
  });
});

describe('returnItemsToSend', () => {
  it('sends the selected lines with a share of the stored tax, in the order of the lines', () => {
    const lines = returnLinesOf({ items: [taxed('Tea', 4, 118, 400, 18), taxed('Bag', 1, 59, 50, 18)] });
    const items = returnItemsToSend([
      { ...lines[0], return_qty: 1 },
      { ...lines[1], selected: false },
    ]);
    expect(items).toEqual([
      { sale_item_id: lines[0].id, product_id: 1, product_name: 'Tea', quantity: 1, unit_price: 118, tax_amount: 18 },
    ]);
  });
});
