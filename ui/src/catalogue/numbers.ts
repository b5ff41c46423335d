// How the catalogue screens read the numbers typed into their forms and write the
// numbers they show.

import { formatQuantity } from '../shell/format';

/** A typed decimal, or NaN when the text does not begin with one. */
export function parseDecimal(text: string | null | undefined): number {
  return Number.parseFloat(String(text ?? '').trim());
}

/** A typed decimal, `fallback` when the text is empty or unreadable. */
export function decimalOr(text: string | null | undefined, fallback: number): number {
  const value = parseDecimal(text);
  return Number.isFinite(value) ? value : fallback;
}

/** A typed whole number, `fallback` when the text is empty or unreadable. */
export function integerOr(text: string | null | undefined, fallback: number): number {
  const value = Number.parseInt(String(text ?? '').trim(), 10);
  return Number.isFinite(value) ? value : fallback;
}

/**
 * A number in its shortest decimal form, never with an exponent: 0.5, 12, -3.25,
 * 0.0000001.
 */
export function shortDecimal(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  const text = String(value === 0 ? 0 : value);
  const e = text.indexOf('e');
  if (e < 0) return text;
  const negative = text.startsWith('-');
  const mantissa = text.slice(negative ? 1 : 0, e);
  const exponent = Number(text.slice(e + 1));
  const point = mantissa.indexOf('.');
  const digits = mantissa.replace('.', '');
  const whole = point < 0 ? mantissa.length : point;
  const at = whole + exponent;
  let out: string;
  if (at <= 0) out = '0.' + '0'.repeat(-at) + digits;
  else if (at >= digits.length) out = digits + '0'.repeat(at - digits.length);
  else out = digits.slice(0, at) + '.' + digits.slice(at);
  return (negative ? '-' : '') + out;
}

/** A sum shown as a whole number ("12346"), never "-0". */
export function wholeNumber(value: number): string {
  const rounded = Math.round(value);
  return String(rounded === 0 ? 0 : rounded);
}

/** A signed change as shown in the ledgers: "+5", "-2.5", "0". */
export function signedChange(value: number): string {
  const text = formatQuantity(value);
  return (value > 0 && text !== '0' ? '+' : '') + text;
}
