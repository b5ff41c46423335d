// Display formats for dates, money and quantities.
//
// The database stores timestamps as UTC text "YYYY-MM-DD HH:MM:SS". We read
// that text ourselves, as UTC, and show it in the local zone: the engines'
// own date parsers disagree on this form (some read it as local time, some
// refuse it). These functions are the one place that turns stored dates into
// displayed ones. Accepted texts: "YYYY-MM-DD" (midnight UTC), the stored
// "YYYY-MM-DD HH:MM[:SS[.fff]]" (UTC), "YYYY-MM-DDTHH:MM[:SS[.fff]]" (local, as a
// date-time input gives it), either with "Z" or an offset (that zone).

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** The sign shown for "no date". */
export const NO_DATE = '—';

// year-month-day, optionally followed by a blank or "T", hours:minutes,
// optional seconds and fraction, and an optional zone ("Z" or ±hh:mm / ±hhmm).
const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})(?:([ T])(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?\s*(Z|[+-]\d{2}:?\d{2})?)?$/i;

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function parseDateText(text: string): Date | null {
  const m = DATE_TEXT.exec(text.trim());
  // Only these forms are dates: what else an engine would accept differs
  // between engines, so a text in any other form is no date.
  if (!m) return null;
  const [, y, mo, d, sep, h, mi, s, frac, zone] = m;
  const year = Number(y);
  const month = Number(mo);
  const day = Number(d);
  const hour = h === undefined ? 0 : Number(h);
  const minute = mi === undefined ? 0 : Number(mi);
  const second = s === undefined ? 0 : Number(s);
  const ms = frac === undefined ? 0 : Math.floor(Number('0.' + frac) * 1000);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;

  if (sep === undefined || sep === ' ' || zone) {
    // A date alone is midnight UTC; a stored timestamp (blank separator) is UTC;
    // an explicit zone is that zone.
    let offsetMinutes = 0;
    if (zone && zone.toUpperCase() !== 'Z') {
      const sign = zone[0] === '-' ? -1 : 1;
      const digits = zone.slice(1).replace(':', '');
      offsetMinutes = sign * (Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2)));
    }
    const utc = Date.UTC(year, month - 1, day, hour, minute, second, ms) - offsetMinutes * 60_000;
    const date = new Date(utc);
    // Date.UTC maps years 0-99 onto 1900-1999.
    if (year < 100) date.setUTCFullYear(year);
    return date;
  }
  // "T" without a zone: a local reading (what a date-time input gives).
  const date = new Date(year, month - 1, day, hour, minute, second, ms);
  if (year < 100) date.setFullYear(year);
  return date;
}

/** A date for any value, or null: Date as is, number as ms since the epoch, text as above. */
export function toDate(value: unknown): Date | null {
  if (value === null || value === undefined || value === '') return null;
  let date: Date | null = null;
  if (value instanceof Date) date = value;
  else if (typeof value === 'number') date = new Date(value);
  else if (typeof value === 'string') date = parseDateText(value);
  if (!date || Number.isNaN(date.getTime())) return null;
  return date;
}

const two = (n: number) => String(n).padStart(2, '0');

/** The local calendar date of a moment, as "yyyy-MM-dd". */
export function localDateText(moment: Date): string {
  return `${String(moment.getFullYear()).padStart(4, '0')}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}`;
}

/**
 * A stored timestamp (or any value `toDate` reads) in local time as
 * "yyyy-MM-dd HH:mm:ss", the stored form read in the shop's zone; "" when it
 * cannot be read.
 */
export function localStampText(value: unknown): string {
  const date = toDate(value);
  if (!date) return '';
  return `${localDateText(date)} ${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

/**
 * A date field's text for its value "yyyy-MM-dd" (of a longer text, its date part): "dd/mm/yyyy", the order every date on
 * the page is read in, whatever the browser's own locale; "" for no date.
 */
export function dateFieldText(value: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(value);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : '';
}

/**
 * The value "yyyy-MM-dd" of what was typed into a date field, or null when it is no
 * calendar date: day, month and four-digit year in that order, separated by "/", "-"
 * or "."; or eight digits "ddmmyyyy"; or the value form itself, as a paste brings it.
 */
export function readDateFieldText(text: string): string | null {
  const typed = text.trim();
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(typed);
  let [year, month, day] = m ? [m[1], m[2], m[3]] : ['', '', ''];
  if (!m) {
    m = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/.exec(typed) ?? /^(\d{2})(\d{2})(\d{4})$/.exec(typed);
    if (!m) return null;
    [day, month, year] = [m[1], m[2], m[3]];
  }
  const y = Number(year);
  const mo = Number(month);
  const d = Number(day);
  if (y < 1000 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) return null;
  return `${year}-${two(mo)}-${two(d)}`;
}

/** Local date as "05-Mar-25", or "—". */
export function formatDate(value: unknown): string {
  const date = toDate(value);
  if (!date) return NO_DATE;
  return `${two(date.getDate())}-${MONTHS[date.getMonth()]}-${two(date.getFullYear() % 100)}`;
}

/** Local date and time as "05-Mar-25, 9:07 pm", or "—". */
export function formatDateTime(value: unknown): string {
  const date = toDate(value);
  if (!date) return NO_DATE;
  const hours = date.getHours();
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  return `${formatDate(date)}, ${hour12}:${two(date.getMinutes())} ${hours < 12 ? 'am' : 'pm'}`;
}

/**
 * An amount written with exactly two decimals, no grouping. The decimals come
 * from the exact binary value, ties away from zero, and a negative amount
 * keeps its sign even when it shows as 0.00. This is how amounts are written,
 * not how they are computed: arithmetic rounds with `round2` (gst.ts).
 */
export function formatAmount(amount: number): string {
  return amount.toFixed(2);
}

/**
 * A quantity or stock figure as people write it: at most three decimals, trailing
 * zeros dropped, never an exponent or "-0". Sums of decimals carry binary noise
 * (18.800000000000004); three decimals hold every unit a shop weighs or pours in.
 */
export function formatQuantity(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  if (Math.abs(value) >= 1e15) return BigInt(Math.round(value)).toString();
  const text = value.toFixed(3).replace(/\.?0+$/, '');
  return text === '-0' ? '0' : text;
}

/** Currency symbol directly followed by the amount: "₹1234.50". */
export function formatMoney(amount: number, currencySymbol = '₹'): string {
  return currencySymbol + formatAmount(amount);
}

/** A stored payment method as people write it: "Cash", "Card", and "UPI" in capitals. */
export function paymentMethodLabel(method: string): string {
  if (method.toLowerCase() === 'upi') return 'UPI';
  return method.charAt(0).toUpperCase() + method.slice(1);
}

/** The top bar's clock: "09:07:05 PM" (12-hour, two-digit hour). */
export function formatClock(date: Date): string {
  const hours = date.getHours();
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  return `${two(hour12)}:${two(date.getMinutes())}:${two(date.getSeconds())} ${hours < 12 ? 'AM' : 'PM'}`;
}

/** The top bar's date: "05 Mar 2025". */
export function formatLongDate(date: Date): string {
  return `${two(date.getDate())} ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

/** "1 product", "2 products", "0 products". */
export function countOf(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}
