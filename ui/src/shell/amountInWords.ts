// An amount of rupees and paise in Indian-English words, as printed on invoices and
// bills: "Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven Rupees and
// Eighty Nine Paise Only".

import { printedPaise } from './gst';
const ONES = [
  '',
  'One',
  'Two',
  'Three',
  'Four',
  'Five',
  'Six',
  'Seven',
  'Eight',
  'Nine',
  'Ten',
  'Eleven',
  'Twelve',
  'Thirteen',
  'Fourteen',
  'Fifteen',
  'Sixteen',
  'Seventeen',
  'Eighteen',
  'Nineteen',
];
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

/** 0 to 999: nothing for 0. */
function belowThousand(n: number): string {
  if (n < 20) return ONES[n];
  if (n < 100) return TENS[Math.floor(n / 10)] + (n % 10 ? ' ' + ONES[n % 10] : '');
  const rest = n % 100;
  return ONES[Math.floor(n / 100)] + ' Hundred' + (rest ? ' and ' + belowThousand(rest) : '');
}

/** A whole number in crore, lakh, thousand and the rest; a count of crore above 999 reads the same way. */
function wholeNumber(n: number): string {
  const groups: string[] = [];
  const crore = Math.floor(n / 10_000_000);
  const lakh = Math.floor((n % 10_000_000) / 100_000);
  const thousand = Math.floor((n % 100_000) / 1_000);
  const rest = n % 1_000;
  if (crore) groups.push((crore < 1000 ? belowThousand(crore) : wholeNumber(crore)) + ' Crore');
  if (lakh) groups.push(belowThousand(lakh) + ' Lakh');
  if (thousand) groups.push(belowThousand(thousand) + ' Thousand');
  if (rest) groups.push(belowThousand(rest));
  return groups.join(' ');
}

export function amountInWords(amount: number): string {
  if (amount === 0 || !Number.isFinite(amount)) return 'Zero Rupees Only';
  const negative = amount < 0;
  // The amount in whole paise as the documents print it (11.235 is ₹11.23), so the words
  // say what the figure says.
  const whole = Math.abs(printedPaise(amount));
  const rupees = Math.floor(whole / 100);
  const paise = whole % 100;
  let words = rupees > 0 ? wholeNumber(rupees) + ' Rupees' : '';
  if (paise > 0) words += (words ? ' and ' : '') + belowThousand(paise) + ' Paise';
  // An amount below half a paisa has no words of its own.
  if (!words) words = 'Zero Rupees';
  return (negative ? 'Minus ' : '') + words + ' Only';
}
