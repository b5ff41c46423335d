import { describe, expect, test } from 'vitest';
import {
  basePriceFromInclusive,
  gstStateNames,
  isInterstateSupply,
  printedDifference,
  printedPaise,
  roundingDifferenceText,
  round2,
  splitGst,
  stateCodeFromGstin,
  stateOfSupply,
  storedStateCode,
  summariseByHsn,
  validateGstin,
  type HsnLine,
} from './gst';
import moneyTies from '../../../tests/cases/money_ties.json';

describe("paise of an amount: the documents' rule, on every case of the shared tie table", () => {
  test.each(moneyTies.cases)('$amount is $paise paise', ({ amount, paise }) => {
    expect(printedPaise(amount)).toBe(paise);
    expect(round2(amount)).toBe(paise / 100);
    // The amount rounded is the amount the documents print.
    expect(round2(amount).toFixed(2)).toBe(amount.toFixed(2).replace(/^-(0\.00)$/, '$1'));
  });
});

describe('round2', () => {
  test.each([
    [1.005, 1], // 1.00499… in binary
    [2.675, 2.67], // 2.67499… in binary
    [0.125, 0.13], // an exact tie: away from zero
    [-0.125, -0.13],
    [12.345, 12.35],
    [-12.345, -12.35],
    [0, 0],
    [99.999, 100],
    [10.7 + 0.54, 11.24], // binary noise of a sum of paise
  ])('round2(%s) = %s', (amount, expected) => {
    expect(round2(amount)).toBe(expected);
  });

  test('never a negative zero; what is not a number stays so', () => {
    expect(Object.is(round2(-0.001), 0)).toBe(true);
    expect(round2(Number.NaN)).toBeNaN();
    expect(round2(1e16)).toBe(1e16);
  });
});

describe('splitGst', () => {
  test.each([
    {
      name: '100 at 18 %, intrastate',
      args: [100, 18, 0, false] as const,
      want: { cgstRate: 9, cgstAmount: 9, sgstRate: 9, sgstAmount: 9, igstRate: 0, igstAmount: 0, cessAmount: 0, totalTax: 18 },
    },
    {
      name: '100 at 18 %, interstate',
      args: [100, 18, 0, true] as const,
      want: { cgstRate: 0, cgstAmount: 0, sgstRate: 0, sgstAmount: 0, igstRate: 18, igstAmount: 18, cessAmount: 0, totalTax: 18 },
    },
    {
      name: '0.5 at 18 %: total from unrounded parts',
      args: [0.5, 18, 0, false] as const,
      want: { cgstAmount: 0.04, sgstAmount: 0.04, totalTax: 0.09 }, // each half is 0.04499… in binary
    },
    {
      name: '200 at 28 % with 12 % cess, interstate',
      args: [200, 28, 12, true] as const,
      want: { igstRate: 28, igstAmount: 56, cessRate: 12, cessAmount: 24, totalTax: 80 },
    },
    {
      name: '0 at 5 %',
      args: [0, 5, 0, false] as const,
      want: { cgstRate: 2.5, cgstAmount: 0, sgstAmount: 0, totalTax: 0 },
    },
  ])('$name', ({ args, want }) => {
    const split = splitGst(args[0], args[1], args[2], args[3]);
    expect(split).toMatchObject(want);
    expect(split.taxableAmount).toBe(args[0]);
  });

  test('fields come in their documented order', () => {
    expect(Object.keys(splitGst(10, 5, 0, false))).toEqual([
      'taxableAmount',
      'cgstRate',
      'cgstAmount',
      'sgstRate',
      'sgstAmount',
      'igstRate',
      'igstAmount',
      'cessRate',
      'cessAmount',
      'totalTax',
    ]);
  });

  test('the taxable amount is returned unrounded', () => {
    expect(splitGst(10.004, 18, 0, false).taxableAmount).toBe(10.004);
  });
});

describe('basePriceFromInclusive', () => {
  test.each([
    [118, 18, 0, 100],
    [100, 5, 0, 95.24],
    [130, 18, 12, 100],
    [0, 18, 0, 0],
    [50, 0, 0, 50],
  ])('%s at %s %% + cess %s %% -> %s', (amount, gst, cess, expected) => {
    expect(basePriceFromInclusive(amount, gst, cess)).toBe(expected);
  });
});

describe('state codes and interstate supply', () => {
  test.each([
    ['27AAPFU0939F1ZV', '27'],
    ['2', ''],
    ['', ''],
    [null, ''],
    [undefined, ''],
    ['ab', 'ab'],
    [' 07aadcs0472n1z4\n', '07'],
  ])('stateCodeFromGstin(%s) = %s', (gstin, expected) => {
    expect(stateCodeFromGstin(gstin)).toBe(expected);
  });

  test.each([
    ['27', '', false],
    ['', '29', false],
    [null, '29', false],
    ['27', '27', false],
    ['27', '29', true],
    // 25 (Daman & Diu) is merged into 26.
    ['25', '26', false],
    ['26', ' 25 ', false],
    ['25', '27', true],
  ])('isInterstateSupply(%s, %s) = %s', (own, other, expected) => {
    expect(isInterstateSupply(own, other)).toBe(expected);
  });

  test.each([
    ['25', '26'],
    [' 27 ', '27'],
    ['', ''],
    [null, ''],
    [undefined, ''],
    ['99', '99'],
  ])('storedStateCode(%s) = %s', (code, expected) => {
    expect(storedStateCode(code)).toBe(expected);
  });

  // A GSTIN kept by an older file or another caller in lower case, or with blanks about
  // it, still names its state: a Delhi buyer is not billed as one of the shop's state.
  test.each([
    ['a valid GSTIN', '07AADCS0472N1Z4', '29', '29', '07'],
    ['a GSTIN kept in lower case', '07aadcs0472n1z4', '', '29', '07'],
    ['a GSTIN kept with blanks about it', ' 07AADCS0472N1Z4\n', '', '29', '07'],
    ['a GSTIN that is not valid', '07AADCS0472N1Z5', '27', '29', '27'],
    ['a kept state 25, merged into 26', null, '25', '29', '26'],
    ['a kept state with blanks', '', ' 27 ', '29', '27'],
    ['a kept 99, no place of supply', '', '99', '29', '29'],
    ['nothing kept', null, null, '29', '29'],
    ['a shop kept under 25', null, null, '25', '26'],
    ['a shop of no state', null, null, null, ''],
  ])('the state of supply of %s', (_name, gstin, stored, shop, expected) => {
    expect(stateOfSupply(gstin, stored, shop)).toBe(expected);
  });
});

describe('validateGstin', () => {
  test.each([
    ['', { valid: false, error: 'GSTIN is required' }],
    [null, { valid: false, error: 'GSTIN is required' }],
    ['27AAPFU0939F1Z', { valid: false, error: 'GSTIN must be 15 characters' }],
    ['27AAPFU0939F1ZVX', { valid: false, error: 'GSTIN must be 15 characters' }],
    ['27aapfu0939f1zv', { valid: false, error: 'Invalid GSTIN format' }],
    ['27AAPFU0939F0ZV', { valid: false, error: 'Invalid GSTIN format' }], // 13th may not be 0
    ['27AAPFU0939F1YV', { valid: false, error: 'Invalid GSTIN format' }], // 14th must be Z
    ['2XAAPFU0939F1ZV', { valid: false, error: 'Invalid GSTIN format' }],
    ['25AAPFU0939F1ZV', { valid: false, error: 'Invalid state code: 25' }],
    ['00AAPFU0939F1ZV', { valid: false, error: 'Invalid state code: 00' }],
    ['27AAPFU0939F1ZV', { valid: true, stateCode: '27', stateName: 'Maharashtra' }],
    ['29AAPFU0939FAZI', { valid: true, stateCode: '29', stateName: 'Karnataka' }],
    ['97AAPFU0939F1ZO', { valid: true, stateCode: '97', stateName: 'Other Territory' }],
    ['99AABCU9603R1ZC', { valid: true, stateCode: '99', stateName: 'Centre Jurisdiction' }],
    ['27AAPFU0939F1ZW', { valid: false, error: 'Invalid check digit' }],
  ])('%s', (gstin, expected) => {
    expect(validateGstin(gstin)).toEqual(expected);
  });

  // The published check: over the first fourteen characters, each character's value in
  // base 36 is multiplied by 1 at odd and 2 at even positions (counting from 1); the
  // quotient and remainder of each product by 36 are added up, and the check character
  // is the one whose value brings that sum up to a multiple of 36.
  const checkCharacter = (first14: string): string => {
    const total = [...first14].reduce((sum, ch, index) => {
      const product = parseInt(ch, 36) * ((index + 1) % 2 === 1 ? 1 : 2);
      return sum + Math.trunc(product / 36) + (product % 36);
    }, 0);
    return ((36 - (total % 36)) % 36).toString(36).toUpperCase();
  };
  const withCheck = (first14: string) => first14 + checkCharacter(first14);
  const bodies = ['27AABCU9603R1Z', '29AAACR5055K1Z', '07AADCS0472N1Z', '33AAACH7409R1Z', '24AAACC1206D1Z', '36AABCT3518Q1Z'];

  test.each(bodies.map(withCheck))('%s, its check character worked out here, is valid', (gstin) => {
    expect(validateGstin(gstin)).toMatchObject({ valid: true, stateCode: gstin.slice(0, 2) });
  });

  // One character changed anywhere after the state code, keeping the form (a letter for
  // a letter, a non-zero digit for a digit): only the check character can catch it.
  const changed = (ch: string) => (/[0-9]/.test(ch) ? String((Number(ch) % 9) + 1) : ch === 'Q' ? 'R' : 'Q');
  const typos = bodies
    .map(withCheck)
    .flatMap((gstin) => [2, 5, 7, 10, 11, 12, 14].map((at) => gstin.slice(0, at) + changed(gstin[at]) + gstin.slice(at + 1)));

  test.each(typos)('%s, one character off, is caught by its check character', (typed) => {
    expect(checkCharacter(typed.slice(0, 14))).not.toBe(typed[14]);
    expect(validateGstin(typed)).toEqual({ valid: false, error: 'Invalid check digit' });
  });
});

describe('gstStateNames', () => {
  test('holds 01-24, 26-38, 97 and 99, and no 25', () => {
    const expected = [
      ...Array.from({ length: 24 }, (_, i) => String(i + 1).padStart(2, '0')),
      ...Array.from({ length: 13 }, (_, i) => String(i + 26)),
      '97',
      '99',
    ];
    expect(Object.keys(gstStateNames).sort()).toEqual(expected);
    expect(gstStateNames['25']).toBeUndefined();
  });

  test.each([
    ['01', 'Jammu & Kashmir'],
    ['07', 'Delhi'],
    ['26', 'Dadra & Nagar Haveli and Daman & Diu'],
    ['28', 'Andhra Pradesh (Old)'],
    ['37', 'Andhra Pradesh'],
    ['38', 'Ladakh'],
    ['97', 'Other Territory'],
    ['99', 'Centre Jurisdiction'],
  ])('%s is %s', (code, name) => {
    expect(gstStateNames[code]).toBe(name);
  });
});

describe('summariseByHsn', () => {
  const line = (over: Partial<HsnLine>): HsnLine => ({
    hsn_code: '1905',
    unit_price: 100,
    quantity: 1,
    discount: 0,
    gst_rate: 5,
    cess_rate: 0,
    ...over,
  });

  test('one code at two rates gives one row per rate, in first-seen order', () => {
    const rows = summariseByHsn([line({ gst_rate: 5 }), line({ hsn_code: '2202', gst_rate: 12 }), line({ gst_rate: 18 })], false);
    expect(rows.map((r) => [r.hsn_code, r.cgst_rate, r.sgst_rate, r.cgst_amount, r.total_tax])).toEqual([
      ['1905', 2.5, 2.5, 2.5, 5],
      ['2202', 6, 6, 6, 12],
      ['1905', 9, 9, 9, 18],
    ]);
  });

  test('lines of one code and rate add up; missing or empty codes collect under N/A', () => {
    const rows = summariseByHsn(
      [
        line({ unit_price: 50, quantity: 2, discount: 10 }), // 90
        line({ unit_price: 10, quantity: 1 }), // 10
        line({ hsn_code: '', unit_price: 20 }),
        line({ hsn_code: null, unit_price: 30 }),
        line({ hsn_code: undefined, unit_price: 50 }),
      ],
      false,
    );
    expect(rows).toEqual([
      {
        hsn_code: '1905',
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
  });

  test('interstate rows carry IGST and cess; amounts are rounded per line before summing', () => {
    // Each line: 0.5 x 18 % = 0.09 IGST, 0.5 x 1 % = 0.005 cess -> 0.01 per line.
    const rows = summariseByHsn(
      [line({ unit_price: 0.5, gst_rate: 18, cess_rate: 1 }), line({ unit_price: 0.5, gst_rate: 18, cess_rate: 1 })],
      true,
    );
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ taxable_value: 1, igst_rate: 18, igst_amount: 0.18, cgst_amount: 0, cess_amount: 0.02 });
    expect(Object.keys(rows[0])).toEqual([
      'hsn_code',
      'taxable_value',
      'cgst_rate',
      'cgst_amount',
      'sgst_rate',
      'sgst_amount',
      'igst_rate',
      'igst_amount',
      'cess_amount',
      'total_tax',
    ]);
  });

  test('no lines, no rows', () => {
    expect(summariseByHsn([], false)).toEqual([]);
  });
});

describe('what closes a printed block', () => {
  test.each([
    // total, parts as they enter the total, the difference, its text
    [100, [84.75, 7.63, 7.63], -0.01, '-₹0.01'],
    [16, [15, 0.38, 0.38], 0.24, '+₹0.24'],
    [331, [307, 34, -10], 0, null],
    [0.125, [0.1], 0.03, '+₹0.03'], // 0.125 prints 0.13: printed figures are what count
    [1.005, [1], 0, null], // 1.005 is just below it in binary and prints 1.00
  ])('%s against %j leaves %s', (total, parts, difference, text) => {
    expect(printedDifference(total, parts)).toBe(difference);
    expect(roundingDifferenceText(total, parts, '₹')).toBe(text);
  });
});
