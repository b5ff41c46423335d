import { describe, expect, it } from 'vitest';
import { decimalOr, integerOr, shortDecimal, signedChange, wholeNumber } from './numbers';

describe('decimalOr', () => {
  it.each([
    ['', 10, 10],
    ['  ', 0, 0],
    ['abc', 0, 0],
    ['0', 10, 0],
    ['12.5', 0, 12.5],
    ['-3', 0, -3],
    [' 7 ', 0, 7],
  ])('%j with fallback %j gives %j', (text, fallback, expected) => {
    expect(decimalOr(text, fallback)).toBe(expected);
  });
});

describe('integerOr', () => {
  it.each([
    ['', 0, 0],
    ['x', 1, 1],
    ['4', 0, 4],
    ['4.9', 0, 4],
    ['-2', 1, -2],
  ])('%j gives %j', (text, fallback, expected) => {
    expect(integerOr(text, fallback)).toBe(expected);
  });
});

describe('shortDecimal', () => {
  it.each([
    [0, '0'],
    [-0, '0'],
    [12, '12'],
    [0.5, '0.5'],
    [-2.25, '-2.25'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1e-7, '0.0000001'],
    [-1.5e-8, '-0.000000015'],
    [1e21, '1000000000000000000000'],
    [1.25e22, '12500000000000000000000'],
  ])('%j is written %j', (value, expected) => {
    expect(shortDecimal(value)).toBe(expected);
  });
});

describe('small texts', () => {
  it.each([
    [5, '+5'],
    [-2.5, '-2.5'],
    [0, '0'],
  ])('signedChange(%j) is %j', (value, expected) => {
    expect(signedChange(value)).toBe(expected);
  });

  it.each([
    [1234.5, '1235'],
    [-0.4, '0'],
    [-12.6, '-13'],
  ])('wholeNumber(%j) is %j', (value, expected) => {
    expect(wholeNumber(value)).toBe(expected);
  });
});
