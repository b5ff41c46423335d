import { describe, expect, it } from 'vitest';
import {
  debitNoteCells,
  debitNoteDocument,
  purchaseChoiceLabel,
  returnFigures,
  returnItems,
  returnLines,
  returnQtyFromText,
  returnReason,
  type ReturnLine,
} from './returnRules';
import type { PurchaseDetail, PurchaseListRow, PurchaseLine as StoredLine } from '../shell/records';

const stored = (changes: Partial<StoredLine> = {}): StoredLine => ({
  product_id: 1,
  product_name: 'Soap',
  hsn_code: '3401',
  quantity: 10,
  unit_price: 20,
  gst_rate: 18,
  gst_amount: 36,
  line_total: 236,
  ...changes,
});
const ticked = (changes: Partial<ReturnLine> = {}): ReturnLine => ({ ...stored(), selected: true, return_qty: 1, ...changes });

describe('choosing a purchase', () => {
  const row = (changes: Partial<PurchaseListRow>): PurchaseListRow => ({
    id: 1,
    purchase_number: 'PO/25-26/0001',
    supplier_id: 2,
    supplier_name: 'Acme Traders',
    user_id: 1,
    subtotal: 100,
    tax_amount: 18,
    total: 118,
    status: 'completed',
    notes: null,
    purchase_date: '2025-07-14 10:05:00',
    ...changes,
  });

  it.each([
    [{}, 'PO/25-26/0001 — Acme Traders — ₹118.00 (2025-07-14)'],
    [{ supplier_name: null }, 'PO/25-26/0001 — Walk-in — ₹118.00 (2025-07-14)'],
    [{ supplier_name: '' }, 'PO/25-26/0001 — Walk-in — ₹118.00 (2025-07-14)'],
  ])('%j', (changes, label) => {
    expect(purchaseChoiceLabel(row(changes), '₹')).toBe(label);
  });

  it('every purchased line is offered unticked at its full quantity, a product twice as two lines', () => {
    const detail = { items: [stored(), stored({ quantity: 4 })] } as PurchaseDetail;
    expect(returnLines(detail).map((l) => [l.selected, l.return_qty])).toEqual([
      [false, 10],
      [false, 4],
    ]);
  });
});

describe('the return quantity', () => {
  it.each([
    ['12', 10],
    ['3.5', 3.5],
    ['', 0],
    ['-2', -2],
    ['x', 0],
  ])('typing %j on a line of 10 gives %s', (text, qty) => {
    expect(returnQtyFromText(ticked(), text)).toBe(qty);
  });
});

describe('the figures of the ticked lines', () => {
  it('three lines of 1 at 0.10 with 18 %: each tax rounded on its own', () => {
    const lines = [0, 1, 2].map(() => ticked({ unit_price: 0.1, gst_rate: 18 }));
    const figures = returnFigures(lines);
    expect(figures.count).toBe(3);
    expect(figures.subtotal.toFixed(2)).toBe('0.30');
    expect(figures.tax).toBe(0.06);
    expect(figures.total).toBe(0.36);
    expect(returnItems(lines).map((i) => i.gst_amount)).toEqual([0.02, 0.02, 0.02]);
  });

  it('unticked lines count for nothing and are not sent', () => {
    const lines = [ticked({ return_qty: 2 }), ticked({ selected: false, return_qty: 5 })];
    expect(returnFigures(lines)).toEqual({ count: 1, subtotal: 40, tax: 7.2, total: 47.2 });
    expect(returnItems(lines)).toHaveLength(1);
  });

  it('what Process Return sends per line', () => {
    const lines = [ticked({ return_qty: 3, unit_price: 33.33, hsn_code: '' }), ticked({ gst_rate: undefined as unknown as number })];
    expect(returnItems(lines)).toEqual([
      {
        product_id: 1,
        product_name: 'Soap',
        hsn_code: '',
        quantity: 3,
        unit_price: 33.33,
        gst_rate: 18,
        gst_amount: 18,
        line_total: 117.99,
      },
      { product_id: 1, product_name: 'Soap', hsn_code: '3401', quantity: 1, unit_price: 20, gst_rate: 0, gst_amount: 0, line_total: 20 },
    ]);
  });

  it('nothing ticked', () => {
    expect(returnFigures([ticked({ selected: false })])).toEqual({ count: 0, subtotal: 0, tax: 0, total: 0 });
  });

  it.each([
    ['', null],
    ['   ', '   '],
    ['Damaged', 'Damaged'],
  ])('reason %j is sent as %j', (text, sent) => {
    expect(returnReason(text)).toBe(sent);
  });
});

describe('the debit note', () => {
  it('line cells carry no currency symbol', () => {
    expect(debitNoteCells([stored({ quantity: 2, unit_price: 12.5, gst_amount: 4.5 })])).toEqual([['Soap', '2', '12.50', '4.50', '25.00']]);
  });

  it('the document', () => {
    const html = debitNoteDocument('DN-20250714-0001', '<div>note</div>');
    expect(html).toContain('<title>Debit Note - DN-20250714-0001</title>');
    expect(html).toContain(
      "body { font-family: 'Courier New', monospace; font-size: 12px; padding: 10px; max-width: 400px; margin: 0 auto; }",
    );
    expect(html).toContain('.dashed { border-top: 1px dashed #000; margin: 6px 0; }');
    expect(html).toContain('<body><div>note</div></body>');
  });
});
