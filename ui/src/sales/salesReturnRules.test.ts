import { describe, expect, it } from 'vitest';
import partialReturns from '../../../tests/cases/partial_returns.json';
import { round2 } from '../shell/gst';
import type { SaleDetailItem } from '../shell/documents/documentText';
import {
  canGoNext,
  matchingSales,
  returnItemsToSend,
  returnLinesOf,
  returnQtyEntry,
  returnTotals,
  selectedLines,
  type ReturnLine,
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

describe('returnTotals: the refund as it is booked', () => {
  // The same bills and the same stored figures as the back end's own valuation cases.
  interface Case {
    what: string;
    items: SaleDetailItem[];
    billDiscount: number;
    index: number;
    quantity: number;
    taxable: number;
    tax: number;
  }
  const cases: Case[] = [
    {
      what: 'one unit sold at 118.00 including 18 %',
      items: [taxed('Tea', 1, 118, 100, 18)],
      billDiscount: 0,
      index: 0,
      quantity: 1,
      taxable: 100,
      tax: 18,
    },
    { what: 'one of four', items: [taxed('Tea', 4, 118, 400, 18)], billDiscount: 0, index: 0, quantity: 1, taxable: 100, tax: 18 },
    {
      what: 'a line discount',
      items: [taxed('Tea', 2, 100, 180, 5, { discount: 20 })],
      billDiscount: 0,
      index: 0,
      quantity: 1,
      taxable: 90,
      tax: 4.5,
    },
    {
      what: 'a bill discount, first line',
      items: [taxed('Tea', 1, 118, 100, 18), taxed('Bag', 1, 59, 50, 18)],
      billDiscount: 15,
      index: 0,
      quantity: 1,
      taxable: 90,
      tax: 18,
    },
    {
      what: 'a bill discount, second line',
      items: [taxed('Tea', 1, 118, 100, 18), taxed('Bag', 1, 59, 50, 18)],
      billDiscount: 15,
      index: 1,
      quantity: 1,
      taxable: 45,
      tax: 9,
    },
    {
      what: 'half of a discounted line',
      items: [taxed('Tea', 2, 118, 200, 18), taxed('Bag', 1, 59, 50, 18)],
      billDiscount: 29.5,
      index: 0,
      quantity: 1,
      taxable: 88.2,
      tax: 18,
    },
    // Each tax to the paisa: a third of 2.50 CGST and of 2.50 SGST.
    { what: 'to the paisa', items: [taxed('Tea', 3, 33.34, 100, 5)], billDiscount: 0, index: 0, quantity: 1, taxable: 33.33, tax: 1.66 },
  ];
  it.each(cases)('$what', ({ items, billDiscount, index, quantity, taxable, tax }) => {
    const lines = returnLinesOf({ items }).map((line, i) =>
      i === index ? { ...line, return_qty: quantity } : { ...line, selected: false },
    );
    const totals = returnTotals(lines, billDiscount);
    expect(totals.lines).toHaveLength(1);
    expect(totals.lines[0].taxable).toBe(taxable);
    expect(totals.lines[0].tax).toBe(tax);
    expect(totals.subtotal).toBe(taxable);
    expect(totals.tax).toBe(tax);
    expect(totals.total).toBe(Math.round((taxable + tax) * 100) / 100);
  });

  // The back end's own table of partial returns: each return shows what it will refund,
  // and a whole bill returned in parts refunds what was paid.
  describe.each(partialReturns.cases)('$what', ({ lines: sold, discount, returns, refunds, paid }) => {
    const returned = sold.map(() => 0);
    const shown = returns.map((pairs) => {
      const items = sold.map((line, i) => ({
        ...taxed(`Line ${i}`, line.quantity, line.unit_price, 0, 0),
        ...line,
        id: i + 1,
        returned_qty: returned[i],
      }));
      const chosen = new Map(pairs.map(([i, quantity]) => [i + 1, quantity]));
      const lines = returnLinesOf({ items }).map((line) =>
        chosen.has(line.id) ? { ...line, return_qty: chosen.get(line.id) ?? 0 } : { ...line, selected: false },
      );
      for (const [i, quantity] of pairs) returned[i] += quantity;
      const totals = returnTotals(lines, discount);
      return { subtotal: totals.subtotal, tax: totals.tax, total: totals.total };
    });
    it('shows each refund as it is booked', () => {
      expect(shown).toEqual(refunds);
    });
    it.runIf(returned.every((quantity, i) => quantity === sold[i].quantity))('refunds the whole bill for what was paid', () => {
      expect(round2(shown.reduce((sum, refund) => sum + refund.total, 0))).toBe(paid);
    });
  });

  it('splits the tax of an intrastate return into halves, and an interstate one into IGST', () => {
    const [intra] = returnLinesOf({ items: [taxed('Tea', 4, 118, 400, 18)] });
    const quarter = returnTotals([{ ...intra, return_qty: 1 }], 0);
    expect([quarter.subtotal, quarter.cgst, quarter.sgst, quarter.igst, quarter.total]).toEqual([100, 9, 9, 0, 118]);

    const [inter] = returnLinesOf({
      items: [taxed('Tea', 2, 118, 200, 18, { cgst_amount: 0, sgst_amount: 0, igst_amount: 36, cess_amount: 2, line_total: 238 })],
    });
    const one = returnTotals([{ ...inter, return_qty: 1 }], 0);
    expect([one.igst, one.cess, one.cgst, one.tax, one.total]).toEqual([18, 1, 0, 19, 119]);
  });

  it('counts VAT in the refund as the back end does', () => {
    const [bar] = returnLinesOf({
      items: [taxed('Beer', 2, 220, 400, 0, { cgst_amount: 0, sgst_amount: 0, vat_amount: 40, line_total: 440 })],
    });
    const one = returnTotals([{ ...bar, return_qty: 1 }], 0);
    expect([one.vat, one.tax, one.total]).toEqual([20, 20, 220]);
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
