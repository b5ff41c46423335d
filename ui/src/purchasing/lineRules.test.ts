import { describe, expect, it } from 'vitest';
import {
  canSaveLines,
  editLine,
  emptyLine,
  hasTypedLines,
  lineFromStored,
  lineTotals,
  numberFromText,
  productLabel,
  recomputeLine,
  sentLines,
  type DraftLine,
} from './lineRules';
import type { ProductChoice } from './types';

const products: ProductChoice[] = [
  { id: 1, name: 'Soap', item_code: 'SP01', hsn_code: '3401', cost_price: 20, gst_rate: 18, unit: 'Nos' },
  { id: 2, name: 'Rice', item_code: null, hsn_code: null, cost_price: 48.5, gst_rate: 5 },
];

const line = (changes: Partial<DraftLine>): DraftLine => recomputeLine({ ...emptyLine(), product_id: 1, ...changes });

describe("a line's tax and total", () => {
  it.each([
    // quantity, price, rate, tax, total
    [3, 100, 18, 54, 354],
    [3, 33.33, 18, 18, 117.99], // 99.99 × 18 % = 17.9982
    [1, 10.25, 5, 0.51, 10.76], // 0.5125 rounds half up
    [2, 10.125, 5, 1.01, 21.26], // 1.0125
    [0, 50, 18, 0, 0],
    [-2, 10, 10, -2, -22],
  ])('%s × %s at %s per cent: tax %s, total %s', (quantity, unit_price, gst_rate, tax, total) => {
    const edited = recomputeLine({ ...emptyLine(), quantity, unit_price, gst_rate });
    expect(edited.tax_amount).toBe(tax);
    expect(edited.line_total).toBe(total);
  });
});

describe('editing a line', () => {
  it('choosing a product fills name, HSN, cost price and rate and keeps the quantity', () => {
    const edited = editLine({ ...emptyLine(), quantity: 4 }, 'product_id', 1, products);
    expect(edited).toEqual({
      product_id: 1,
      product_name: 'Soap',
      hsn_code: '3401',
      quantity: 4,
      unit_price: 20,
      gst_rate: 18,
      tax_amount: 14.4,
      line_total: 94.4,
    });
  });

  it('a product without an HSN code leaves the code empty', () => {
    const edited = editLine({ ...emptyLine(), hsn_code: '9999' }, 'product_id', 2, products);
    expect(edited.hsn_code).toBe('');
    expect(edited.unit_price).toBe(48.5);
  });

  it('choosing no product again sets 0 and keeps the other fields', () => {
    const chosen = editLine(emptyLine(), 'product_id', 1, products);
    const cleared = editLine(chosen, 'product_id', 0, products);
    expect(cleared).toEqual({ ...chosen, product_id: 0 });
  });

  it('a product missing from the list only sets the id', () => {
    const edited = editLine({ ...emptyLine(), unit_price: 7 }, 'product_id', 99, products);
    expect(edited.product_id).toBe(99);
    expect(edited.product_name).toBe('');
    expect(edited.unit_price).toBe(7);
  });

  it('a number field recomputes the line', () => {
    const edited = editLine(line({ unit_price: 100, gst_rate: 18 }), 'quantity', 2, products);
    expect([edited.tax_amount, edited.line_total]).toEqual([36, 236]);
  });
});

describe('totals run over the lines that are sent', () => {
  it('two lines and a line without a product: 231.12, not 281.12', () => {
    const lines = [
      line({ quantity: 1, unit_price: 100, gst_rate: 18 }),
      line({ quantity: 2, unit_price: 50.5, gst_rate: 12 }),
      recomputeLine({ ...emptyLine(), quantity: 1, unit_price: 50 }),
    ];
    const totals = lineTotals(lines);
    expect(totals.subtotal).toBe(201);
    expect(totals.tax).toBe(18 + 12.12);
    expect(totals.total.toFixed(2)).toBe('231.12');
    expect(sentLines(lines)).toHaveLength(2);
  });

  it('the subtotal is not rounded', () => {
    expect(lineTotals([line({ quantity: 2, unit_price: 10.125, gst_rate: 5 })]).subtotal).toBe(20.25);
    expect(lineTotals([line({ quantity: 3, unit_price: 0.333, gst_rate: 0 })]).subtotal).toBeCloseTo(0.999, 12);
  });

  it.each([
    [[emptyLine()], false],
    [[emptyLine(), line({})], true],
    [[], false],
  ])('saving allowed: %#', (lines, allowed) => {
    expect(canSaveLines(lines)).toBe(allowed);
    if (!allowed) expect(lineTotals(lines)).toEqual({ subtotal: 0, tax: 0, total: 0 });
  });
});

describe('small rules', () => {
  it.each([
    ['', 0],
    ['  ', 0],
    ['abc', 0],
    ['12.5', 12.5],
    ['-3', -3],
    ['1e3', 1000],
  ])('number from %j', (text, value) => {
    expect(numberFromText(text)).toBe(value);
  });

  it.each([
    ['no lines', [], false],
    ['new lines only', [emptyLine(), emptyLine()], false],
    ['a product chosen', [emptyLine(), line({})], true],
    ['a quantity typed', [{ ...emptyLine(), quantity: 3 }], true],
    ['a price typed', [{ ...emptyLine(), unit_price: 12 }], true],
    ['a rate typed', [{ ...emptyLine(), gst_rate: 5 }], true],
  ] as const)('typed into the lines, %s: %s', (_, lines, typed) => {
    expect(hasTypedLines(lines)).toBe(typed);
  });

  it('product labels', () => {
    expect(productLabel(products[0])).toBe('SP01 — Soap');
    expect(productLabel(products[1])).toBe('Rice');
  });

  it('an order line keeps its stored amounts on screen', () => {
    const stored = {
      product_id: 1,
      product_name: 'Soap',
      hsn_code: '',
      quantity: 3,
      unit_price: 10,
      gst_rate: 18,
      gst_amount: 5,
      line_total: 35,
    };
    const { gst_amount, ...rest } = stored;
    expect(lineFromStored(stored)).toEqual({ ...rest, tax_amount: gst_amount });
  });
});
