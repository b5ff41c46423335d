import { describe, expect, test } from 'vitest';
import { halfRateText, lineRateText, plain, rateText, roundOffText, stateText, textLines, totalsLines, type TotalsSource } from './documentText';

describe('figures on the printed forms', () => {
  test.each([
    [18, '9.0%'],
    [5, '2.5%'],
    [0, '0.0%'],
    [28, '14.0%'],
  ])('half of %s%% is %s', (rate, text) => {
    expect(halfRateText(rate)).toBe(text);
  });

  test('quantities and rates in their shortest form', () => {
    expect([plain(3), plain(2.5), rateText(18), rateText(0.25)]).toEqual(['3', '2.5', '18%', '0.25%']);
  });

  test.each([
    [{ gst_rate: 18 }, '18%'],
    [{ gst_rate: 5, tax_regime: 'gst' }, '5%'],
    [{ gst_rate: 10, tax_regime: 'vat' }, 'VAT 10%'],
    [{ gst_rate: 0, tax_regime: null }, '0%'],
  ])('a receipt line %j shows its rate as %s', (line, text) => {
    expect(lineRateText(line)).toBe(text);
  });

  test.each([
    [0.4, '+₹0.40'],
    [-0.49, '-₹0.49'],
    [0, '₹0.00'],
  ])('a round-off of %s reads %s', (amount, text) => {
    expect(roundOffText(amount, '₹')).toBe(text);
  });

  test.each([
    ['29', 'Karnataka (29)'],
    ['25', ''],
    ['', ''],
    [undefined, ''],
  ])('state %s reads "%s"', (code, text) => {
    expect(stateText(code)).toBe(text);
  });

  test('text blocks split at line breaks', () => {
    expect(textLines('A\r\nB\nC')).toEqual(['A', 'B', 'C']);
    expect(textLines('')).toEqual([]);
  });
});

describe('totalsLines', () => {
  const bill = (changes: Partial<TotalsSource> = {}): TotalsSource => ({
    subtotal: 100,
    cgstTotal: 9,
    sgstTotal: 9,
    igstTotal: 0,
    cessTotal: 0,
    discountValue: 0,
    roundOffAmount: 0,
    isInterstate: false,
    ...changes,
  });
  const labels = (lines: { label: string }[]) => lines.map((l) => l.label);

  test.each([
    ['within the state', bill(), true, ['Subtotal', 'CGST', 'SGST']],
    ['between states, with cess', bill({ isInterstate: true, igstTotal: 18, cessTotal: 2 }), true, ['Subtotal', 'IGST', 'Cess']],
    ['GST off: no tax lines', bill({ cessTotal: 3 }), false, ['Subtotal']],
    ['a discount and a round-off', bill({ discountValue: 10, roundOffAmount: -0.2 }), true, ['Subtotal', 'CGST', 'SGST', 'Discount', 'Round Off']],
    [
      'a restaurant bill: VAT, service charge and its GST',
      bill({ vatTotal: 20, serviceCharge: 10, serviceChargeGst: 1.8 }),
      true,
      ['Subtotal', 'CGST', 'SGST', 'VAT', 'Service charge', 'GST on service charge'],
    ],
    ['a restaurant bill without them', bill({ vatTotal: 0, serviceCharge: 0, serviceChargeGst: 0 }), true, ['Subtotal', 'CGST', 'SGST']],
  ])('%s', (_name, b, gst, want) => {
    expect(labels(totalsLines(b, gst, '₹'))).toEqual(want);
  });

  test('the lines of a restaurant bill add up to its total', () => {
    const lines = totalsLines(
      bill({ subtotal: 400, discountValue: 40, serviceCharge: 36, serviceChargeGst: 6.48 }),
      true,
      '',
    );
    const sum = lines.reduce((total, line) => total + Number(line.value), 0);
    expect(sum).toBeCloseTo(420.48, 9);
  });

  test('amounts carry the symbol, the discount a minus', () => {
    expect(totalsLines(bill({ discountValue: 10, roundOffAmount: 0.5 }), true, 'Rs.')).toEqual([
      { label: 'Subtotal', value: 'Rs.100.00' },
      { label: 'CGST', value: 'Rs.9.00' },
      { label: 'SGST', value: 'Rs.9.00' },
      { label: 'Discount', value: '-Rs.10.00' },
      { label: 'Round Off', value: '+Rs.0.50' },
    ]);
  });
});
