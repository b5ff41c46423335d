import { describe, expect, test } from 'vitest';
import {
  halfRateText,
  lineRateText,
  placeOfSupply,
  plain,
  printedLine,
  printedSums,
  rateText,
  roundOffText,
  stateText,
  textLines,
  totalsLines,
  type StoredSale,
  type StoredSaleLine,
  type TotalsSource,
} from './documentText';

describe('figures on the printed forms', () => {
  test.each([
    [18, '9.0%'],
    [5, '2.5%'],
    [0, '0.0%'],
    [28, '14.0%'],
    [0.25, '0.125%'],
    [3, '1.5%'],
    [0.1, '0.05%'],
    [1.5, '0.75%'],
  ])('half of %s%% is %s', (rate, text) => {
    expect(halfRateText(rate)).toBe(text);
  });

  test('quantities and rates in their shortest form', () => {
    expect([plain(3), plain(2.5), rateText(18), rateText(0.25)]).toEqual(['3', '2.5', '18%', '0.25%']);
  });

  test.each([
    [0.125, '0.125%'],
    [0.0625, '0.0625%'],
    [0.1 + 0.2, '0.3%'],
    [12, '12%'],
    [-0, '0%'],
  ])('a rate of %s is printed as %s, never rounded', (rate, text) => {
    expect(rateText(rate)).toBe(text);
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
    ['25', 'Dadra & Nagar Haveli and Daman & Diu (26)'],
    [' 27 ', 'Maharashtra (27)'],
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

describe('the place of supply', () => {
  // One rule for the tax and the print (stateOfSupply): a valid GSTIN's state, else a kept
  // state that is a place of supply, else the shop's; 97 is a place, 99 never.
  test.each([
    [
      'the state of a valid GSTIN',
      { is_interstate: true, customer_gstin: '07AAACD1234E1ZB', customer_state_code: '27' },
      '29',
      'Delhi (07)',
    ],
    [
      "a GSTIN of the shop's state over a kept 07",
      { is_interstate: false, customer_gstin: '29ABCDE1234F1ZW', customer_state_code: '07' },
      '29',
      'Karnataka (29)',
    ],
    ['without a GSTIN: the state kept', { is_interstate: true, customer_gstin: null, customer_state_code: '27' }, '29', 'Maharashtra (27)'],
    [
      'a GSTIN that does not check: the state kept',
      { is_interstate: true, customer_gstin: '07AAACD1234E1Z2', customer_state_code: '27' },
      '29',
      'Maharashtra (27)',
    ],
    [
      'a GSTIN of no state: the state kept',
      { is_interstate: true, customer_gstin: '25AAACD1234E1Z2', customer_state_code: '27' },
      '29',
      'Maharashtra (27)',
    ],
    ['nothing known of the customer: the shop', { is_interstate: false }, '29', 'Karnataka (29)'],
    ['a kept "KA": the shop', { is_interstate: false, customer_state_code: 'KA' }, '29', 'Karnataka (29)'],
    ['a kept "7": the shop', { is_interstate: false, customer_state_code: '7' }, '29', 'Karnataka (29)'],
    ['a kept "00": the shop', { is_interstate: false, customer_state_code: '00' }, '29', 'Karnataka (29)'],
    ['a kept 99: the shop', { is_interstate: false, customer_state_code: '99' }, '29', 'Karnataka (29)'],
    [
      'a Centre Jurisdiction GSTIN (99): the shop',
      { is_interstate: false, customer_gstin: '99AABCU9603R1ZC', customer_state_code: '99' },
      '29',
      'Karnataka (29)',
    ],
    ['an Other Territory GSTIN (97)', { is_interstate: true, customer_gstin: '97AAPFU0939F1ZO' }, '29', 'Other Territory (97)'],
    ['97 kept without a GSTIN', { is_interstate: true, customer_state_code: '97' }, '29', 'Other Territory (97)'],
    ['the shop registered under 97', { is_interstate: false }, '97', 'Other Territory (97)'],
    ['a kept 25, merged into 26', { is_interstate: false, customer_state_code: '25' }, '29', 'Dadra & Nagar Haveli and Daman & Diu (26)'],
    ['the shop of no state', { is_interstate: false }, '00', undefined],
    ['the shop without a state', { is_interstate: false }, '', undefined],
  ])('%s', (_name, sale, shop, place) => {
    expect(placeOfSupply(sale, shop)).toBe(place);
  });
});

describe('a printed line', () => {
  const stored = (changes: Partial<StoredSaleLine>): StoredSaleLine => ({
    hsn_code: '1905',
    quantity: 1,
    unit_price: 75,
    gst_rate: 5,
    cess_rate: 0,
    discount: 0,
    taxable_amount: 75,
    cgst_amount: 1.88,
    sgst_amount: 1.88,
    igst_amount: 0,
    cess_amount: 0,
    vat_amount: 0,
    line_total: 78.75,
    ...changes,
  });
  test.each<[string, Partial<StoredSaleLine>, string | undefined, string]>([
    // Its halves are each rounded up, its tax once (78.75 is stored): the row prints what it shows.
    ['a line of the till at its taxable value and taxes as printed', {}, undefined, '78.76'],
    [
      'a settled table line at its taxable value and taxes as printed',
      { taxable_amount: 75.0049, line_total: 78.7649 },
      'dine_in',
      '78.76',
    ],
    // Its VAT has no column: the stored total, rounded once.
    [
      'a settled table bar line on a half paisa, rounded once',
      { taxable_amount: 75.0049, cgst_amount: 0, sgst_amount: 0, vat_amount: 3.7502, line_total: 78.7551 },
      'dine_in',
      '78.76',
    ],
    ['an MRP line at what it was sold for', { unit_price: 78.75, taxable_amount: 75, line_total: 78.76 }, undefined, '78.75'],
  ])('%s', (_, changes, orderType, printed) => {
    expect(printedLine(stored(changes), { order_type: orderType }).line_total.toFixed(2)).toBe(printed);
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
    [
      'a discount and a round-off',
      bill({ discountValue: 10, roundOffAmount: -0.2 }),
      true,
      ['Subtotal', 'CGST', 'SGST', 'Discount', 'Round Off'],
    ],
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
    const lines = totalsLines(bill({ subtotal: 400, discountValue: 40, serviceCharge: 36, serviceChargeGst: 6.48 }), true, '');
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

describe('the round-off line of a stored sale', () => {
  const stored = (over: Partial<StoredSale>, lines: Partial<StoredSaleLine>[] = [{}]): StoredSale => ({
    is_interstate: false,
    subtotal: 100,
    cgst_amount: 9,
    sgst_amount: 9,
    igst_amount: 0,
    cess_amount: 0,
    tax_amount: 18,
    discount_amount: 0,
    total: 118,
    ...over,
    items: lines.map((line) => ({
      hsn_code: '1905',
      quantity: 1,
      unit_price: 100,
      gst_rate: 18,
      cess_rate: 0,
      discount: 0,
      taxable_amount: 100,
      cgst_amount: 9,
      sgst_amount: 9,
      igst_amount: 0,
      cess_amount: 0,
      line_total: 118,
      ...line,
    })),
  });

  const mrpWithPercentOff = { subtotal: 34.25, cgst_amount: 3.08, sgst_amount: 3.08, tax_amount: 6.16, discount_amount: 3.43, total: 37 };
  const mrpLine = { unit_price: 40.42, taxable_amount: 34.25, cgst_amount: 3.08, sgst_amount: 3.08, line_total: 40.42 };

  test.each<[string, StoredSale, number, string]>([
    ['parts that add up', stored({}), 0, 'Rounding difference'],
    [
      'rounded up to the rupee',
      stored({ subtotal: 100.5, cgst_amount: 9.05, sgst_amount: 9.05, tax_amount: 18.1, total: 119 }, [
        { unit_price: 100.5, taxable_amount: 100.5 },
      ]),
      0.4,
      'Round Off',
    ],
    ['rounded down after a discount', stored({ discount_amount: 10.4, total: 108 }), 0.4, 'Round Off'],
    [
      'an MRP bill a paisa over, whole before any rounding',
      stored({ subtotal: 84.75, cgst_amount: 7.63, sgst_amount: 7.63, tax_amount: 15.26, total: 100 }, [
        { taxable_amount: 84.75, cgst_amount: 7.63, sgst_amount: 7.63, line_total: 100.01 },
      ]),
      -0.01,
      'Rounding difference',
    ],
    [
      'an MRP bill rounded to the rupee',
      stored({ subtotal: 84.32, cgst_amount: 7.59, sgst_amount: 7.59, tax_amount: 15.18, total: 99 }, [
        { unit_price: 99.5, taxable_amount: 84.32, cgst_amount: 7.59, sgst_amount: 7.59 },
      ]),
      -0.5,
      'Round Off',
    ],
    [
      'a settled table, its service charge and its GST on top',
      stored({
        order_type: 'dine_in',
        subtotal: 100,
        cgst_amount: 2.5,
        sgst_amount: 2.5,
        tax_amount: 5 + 1.8,
        service_charge: 10,
        total: 116.8,
      }),
      0,
      'Rounding difference',
    ],
    [
      'kept as rounded to the rupee',
      stored({ subtotal: 100.5, cgst_amount: 9.05, sgst_amount: 9.05, tax_amount: 18.1, total: 119, round_off_amount: 0.4 }, [
        { unit_price: 100.5, taxable_amount: 100.5 },
      ]),
      0.4,
      'Round Off',
    ],
    // 40.42 with GST in it at 18 %, 10 % off: the total came from the discount of 3.425, the
    // sale keeps 3.43, and the whole-rupee total is two paise over the stored parts.
    [
      'a percent discount leaving a whole rupee, kept as not rounded',
      stored({ ...mrpWithPercentOff, round_off_amount: 0 }, [mrpLine]),
      0.02,
      'Rounding difference',
    ],
    [
      'the same bill made before sales kept their round-off: read from its figures',
      stored(mrpWithPercentOff, [mrpLine]),
      0.02,
      'Round Off',
    ],
  ])('%s', (_name, sale, amount, label) => {
    const sums = printedSums(sale);
    expect(sums.roundOffAmount).toBeCloseTo(amount, 10);
    expect(sums.roundOffLabel).toBe(label);
  });

  test('the totals block names the line as it is labelled', () => {
    const bill = { subtotal: 84.75, cgstTotal: 7.63, sgstTotal: 7.63, igstTotal: 0, cessTotal: 0, discountValue: 0, isInterstate: false };
    expect(totalsLines({ ...bill, roundOffAmount: -0.01, roundOffLabel: 'Rounding difference' }, true, '₹').at(-1)).toEqual({
      label: 'Rounding difference',
      value: '-₹0.01',
    });
    expect(totalsLines({ ...bill, roundOffAmount: 0.24 }, true, '₹').at(-1)).toEqual({ label: 'Round Off', value: '+₹0.24' });
  });
});
