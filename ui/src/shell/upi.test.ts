import { describe, expect, test } from 'vitest';
import { buildUpiLink, isValidVpa, upiQrDataUrl } from './upi';

describe('isValidVpa', () => {
  test.each([
    ['shop@okbank', true],
    ['my.shop-1_x@upi', true],
    ['  shop@upi  ', true],
    ['ab@cd', true],
    ['a@upi', false], // one character before "@"
    ['shop@u', false], // one letter after it
    ['shop@ok1', false], // a digit after it
    ['shop@ok@bank', false],
    ['shop upi@bank', false],
    ['', false],
    [null, false],
  ])('%s -> %s', (vpa, expected) => {
    expect(isValidVpa(vpa)).toBe(expected);
  });
});

describe('buildUpiLink', () => {
  test.each([
    [
      'name and note with blanks',
      { vpa: ' shop@okbank ', payeeName: ' Anand Stores ', amount: 250, note: 'INV 0042' },
      'upi://pay?pa=shop%40okbank&pn=Anand+Stores&am=250.00&cu=INR&tn=INV+0042',
    ],
    ['no note', { vpa: 'shop@upi', payeeName: 'A', amount: 1.5 }, 'upi://pay?pa=shop%40upi&pn=A&am=1.50&cu=INR'],
    ['empty note', { vpa: 'shop@upi', payeeName: 'A', amount: 1.5, note: '' }, 'upi://pay?pa=shop%40upi&pn=A&am=1.50&cu=INR'],
    [
      'characters outside the form set, UTF-8, capital hex',
      { vpa: 'a.b-c_d@upi', payeeName: 'Café & Co*', amount: 99.999, note: ' Table 5/₹ ' },
      'upi://pay?pa=a.b-c_d%40upi&pn=Caf%C3%A9+%26+Co*&am=100.00&cu=INR&tn=+Table+5%2F%E2%82%B9+',
    ],
  ])('%s', (_name, payment, expected) => {
    expect(buildUpiLink(payment)).toBe(expected);
  });
});

describe('upiQrDataUrl', () => {
  test.each([
    ['amount 0', { vpa: 'shop@upi', payeeName: 'Shop', amount: 0 }],
    ['negative amount', { vpa: 'shop@upi', payeeName: 'Shop', amount: -5 }],
    ['amount not a number', { vpa: 'shop@upi', payeeName: 'Shop', amount: Number.NaN }],
    ['payee of blanks', { vpa: 'shop@upi', payeeName: '   ', amount: 10 }],
    ['no address', { vpa: '', payeeName: 'Shop', amount: 10 }],
  ])('nothing for %s', async (_name, payment) => {
    expect(await upiQrDataUrl(payment)).toBeNull();
  });

  test('a payable amount gives a 220-px PNG', async () => {
    const url = await upiQrDataUrl({ vpa: 'shop@upi', payeeName: 'Shop', amount: 10, note: 'INV-1' });
    expect(url).toMatch(/^data:image\/png;base64,/);
    const png = Buffer.from(url!.slice('data:image/png;base64,'.length), 'base64');
    expect(png.readUInt32BE(16)).toBe(220); // IHDR width
    expect(png.readUInt32BE(20)).toBe(220); // IHDR height
  });
});
