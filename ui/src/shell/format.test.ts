import { afterEach, describe, expect, test } from 'vitest';
import {
  countOf,
  dateFieldText,
  formatAmount,
  formatClock,
  formatDate,
  formatDateTime,
  formatLongDate,
  formatMoney,
  formatQuantity,
  localDateText,
  localStampText,
  readDateFieldText,
  paymentMethodLabel,
  toDate,
} from './format';
import numberTexts from '../../../tests/cases/number_texts.json';

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});
function inZone<T>(zone: string, run: () => T): T {
  process.env.TZ = zone;
  return run();
}

describe('stored timestamps are UTC and shown in local time', () => {
  test.each([
    // zone, stored text, date, date and time
    ['UTC', '2025-03-05 00:07:00', '05-Mar-25', '05-Mar-25, 12:07 am'],
    ['Asia/Kolkata', '2025-03-05 00:07:00', '05-Mar-25', '05-Mar-25, 5:37 am'],
    ['America/New_York', '2025-03-05 00:07:00', '04-Mar-25', '04-Mar-25, 7:07 pm'],
    ['Asia/Kolkata', '2025-03-05 18:30:00', '06-Mar-25', '06-Mar-25, 12:00 am'],
    ['Asia/Kolkata', '2025-03-05 06:30:00', '05-Mar-25', '05-Mar-25, 12:00 pm'],
    ['Asia/Kolkata', '2024-12-31 20:00:59', '01-Jan-25', '01-Jan-25, 1:30 am'],
    ['UTC', '2025-03-05 21:07', '05-Mar-25', '05-Mar-25, 9:07 pm'],
  ])('%s: %s', (zone, text, date, dateTime) => {
    inZone(zone, () => {
      expect(formatDate(text)).toBe(date);
      expect(formatDateTime(text)).toBe(dateTime);
    });
  });

  test('the stored form and the same instant with an explicit zone agree', () => {
    expect(toDate('2025-03-05 09:07:30')?.getTime()).toBe(Date.UTC(2025, 2, 5, 9, 7, 30));
    expect(toDate('2025-03-05T09:07:30Z')?.getTime()).toBe(Date.UTC(2025, 2, 5, 9, 7, 30));
    expect(toDate('2025-03-05T14:37:30+05:30')?.getTime()).toBe(Date.UTC(2025, 2, 5, 9, 7, 30));
    expect(toDate('2025-03-05 09:07:30.250')?.getTime()).toBe(Date.UTC(2025, 2, 5, 9, 7, 30, 250));
  });
});

describe('local calendar dates and stamps', () => {
  test.each([
    // zone, stored UTC text, local stamp
    ['Asia/Kolkata', '2025-03-05 20:15:09', '2025-03-06 01:45:09'],
    ['Asia/Kolkata', '2025-03-05 06:00:00', '2025-03-05 11:30:00'],
    ['America/New_York', '2025-01-01 02:00:00', '2024-12-31 21:00:00'],
    ['UTC', '2025-03-05 20:15', '2025-03-05 20:15:00'],
    ['Asia/Kolkata', 'not a date', ''],
    ['Asia/Kolkata', null, ''],
  ])('%s: %s', (zone, text, stamp) => {
    inZone(zone, () => expect(localStampText(text)).toBe(stamp));
  });

  test("a moment's local calendar date", () => {
    inZone('Asia/Kolkata', () => {
      expect(localDateText(new Date(Date.UTC(2025, 2, 5, 18, 30)))).toBe('2025-03-06');
      expect(localDateText(new Date(Date.UTC(2025, 2, 5, 18, 29)))).toBe('2025-03-05');
    });
  });
});

describe('other date values', () => {
  test.each([
    ['Asia/Kolkata', '2025-03-05', '05-Mar-25'], // a date alone is midnight UTC
    ['America/Los_Angeles', '2025-03-05', '04-Mar-25'],
    ['America/Los_Angeles', '2025-03-05T10:00:00', '05-Mar-25'], // "T" without zone: local
  ])('%s: %s', (zone, text, expected) => {
    inZone(zone, () => expect(formatDate(text)).toBe(expected));
  });

  test('a date object and milliseconds since the epoch', () => {
    inZone('UTC', () => {
      expect(formatDateTime(new Date(Date.UTC(2025, 10, 20, 13, 5)))).toBe('20-Nov-25, 1:05 pm');
      expect(formatDateTime(Date.UTC(2000, 0, 1, 12, 0))).toBe('01-Jan-00, 12:00 pm');
      expect(formatDate(0)).toBe('01-Jan-70');
    });
  });

  test.each([
    [''],
    [null],
    [undefined],
    ['not a date'],
    ['5'], // some engines read this as a year
    ['March 5, 2025'],
    ['05-03-2025'],
    ['2025-02-30 10:00:00'],
    ['2025-13-01'],
    ['2025-03-05 24:00:00'],
    [new Date(Number.NaN)],
    [Number.NaN],
    [{}],
  ])('%s shows the dash', (value) => {
    expect(formatDate(value)).toBe('—');
    expect(formatDateTime(value)).toBe('—');
    expect(toDate(value)).toBeNull();
  });

  test('every month has its English abbreviation', () => {
    inZone('UTC', () => {
      const months = Array.from({ length: 12 }, (_, m) => formatDate(`2025-${String(m + 1).padStart(2, '0')}-15`).slice(3, 6));
      expect(months).toEqual(['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']);
    });
  });
});

describe('money', () => {
  test.each([
    [1234.5, '₹', '₹1234.50'],
    [0, '₹', '₹0.00'],
    [1234567.891, '₹', '₹1234567.89'], // no grouping
    [0.125, '₹', '₹0.13'], // exact tie: away from zero
    [-0.125, '₹', '₹-0.13'],
    [1.005, '₹', '₹1.00'], // exact value is below the half
    [-0.001, '₹', '₹-0.00'], // the sign stays
    [12, 'Rs.', 'Rs.12.00'],
    [12, '', '12.00'],
  ])('formatMoney(%s, %s) = %s', (amount, symbol, expected) => {
    expect(formatMoney(amount, symbol)).toBe(expected);
  });

  test('formatAmount is the amount part alone', () => {
    expect(formatAmount(250)).toBe('250.00');
  });
});

describe('date fields read and write dd/mm/yyyy', () => {
  test.each([
    ['2025-03-05', '05/03/2025'],
    ['2024-12-31', '31/12/2024'],
    ['2025-03-05 10:00:00', '05/03/2025'],
    ['', ''],
    ['not a date', ''],
  ])('the value %j shows as %j', (value, text) => {
    expect(dateFieldText(value)).toBe(text);
  });

  test.each([
    ['05/03/2025', '2025-03-05'],
    ['5/3/2025', '2025-03-05'],
    [' 31-12-2024 ', '2024-12-31'],
    ['29.02.2024', '2024-02-29'], // a leap day
    ['05032025', '2025-03-05'],
    ['2025-03-05', '2025-03-05'], // the value form, pasted
    ['29/02/2025', null], // no leap day that year
    ['31/04/2025', null],
    ['13/13/2025', null],
    ['00/01/2025', null],
    ['03/05/25', null], // a two-digit year is ambiguous
    ['05/03/0025', null],
    ['2025/03/05', null],
    ['05/03/2025x', null],
    ['', null],
  ])('%j reads as %j', (text, value) => {
    expect(readDateFieldText(text)).toBe(value);
  });

  test('a shown date reads back as its value', () => {
    for (const value of ['2025-01-01', '2025-12-31', '2000-02-29']) expect(readDateFieldText(dateFieldText(value))).toBe(value);
  });
});

describe('the quantity display table', () => {
  test.each([
    [18.800000000000004, '18.8'],
    [4.549999999999999, '4.55'],
    [0.1 + 0.2, '0.3'],
    [12, '12'],
    [2.5, '2.5'],
    [1.25, '1.25'],
    [0.125, '0.125'],
    [1.2345, '1.234'], // binary value just below the half
    [1.2346, '1.235'],
    [0.0004, '0'],
    [-0.0004, '0'], // never "-0"
    [-0, '0'],
    [-3.5, '-3.5'],
    [-2.0000000000000004, '-2'],
    [1e-7, '0'],
    [100, '100'],
    [1000.0001, '1000'],
    [123456789.123456, '123456789.123'],
    [8.9e12, '8900000000000'],
    [1e21, '1000000000000000000000'], // never an exponent
    [Number.NaN, 'NaN'],
  ])('%j shows as %j', (value, expected) => {
    expect(formatQuantity(value)).toBe(expected);
  });
});

// The back end writes the numbers of its refusals from the same table.
describe('the number texts the back end shares', () => {
  test.each(numberTexts.cases.map((c) => [c.value, c.quantity, 'amount' in c ? c.amount : null] as const))(
    '%j is %j as a quantity and %j as an amount',
    (value, quantity, amount) => {
      expect(formatQuantity(value)).toBe(quantity);
      if (amount !== null) expect(formatAmount(value)).toBe(amount);
    },
  );
});

describe('payment methods', () => {
  test.each([
    ['cash', 'Cash'],
    ['card', 'Card'],
    ['upi', 'UPI'],
    ['UPI', 'UPI'],
    ['other', 'Other'],
    ['', ''],
  ])('"%s" reads %s', (method, label) => {
    expect(paymentMethodLabel(method)).toBe(label);
  });
});

describe('the top bar clock and date', () => {
  test.each([
    [new Date(2025, 2, 5, 0, 7, 5), '12:07:05 AM', '05 Mar 2025'],
    [new Date(2025, 2, 5, 9, 7, 5), '09:07:05 AM', '05 Mar 2025'],
    [new Date(2025, 2, 5, 12, 0, 0), '12:00:00 PM', '05 Mar 2025'],
    [new Date(2025, 11, 31, 23, 59, 59), '11:59:59 PM', '31 Dec 2025'],
  ])('%s', (date, clock, long) => {
    expect(formatClock(date)).toBe(clock);
    expect(formatLongDate(date)).toBe(long);
  });
});

describe('counts', () => {
  test.each([
    [0, 'product', '0 products'],
    [1, 'product', '1 product'],
    [2, 'record', '2 records'],
  ])('countOf(%j, %j) is %j', (n, word, expected) => {
    expect(countOf(n, word)).toBe(expected);
  });
});
