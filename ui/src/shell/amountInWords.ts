// An amount of rupees and paise in Indian-English words, as printed on invoices
// and purchase bills: "Twelve Lakh Thirty Four Thousand Five Hundred and Sixty
// Seven Rupees and Eighty Nine Paise Only".

const ONES = [
  '', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten',
  'Eleven', 'Twelve', 'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen',
];
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

/** A number from 0 to 999 in words; nothing for 0. */
function belowThousand(n: number): string {
  if (n === 0) return '';
  if (n < 20) return ONES[n];
  if (n < 100) return TENS[Math.floor(n / 10)] + (n % 10 === 0 ? '' : ' ' + ONES[n % 10]);
  const rest = n % 100;
  return ONES[Math.floor(n / 100)] + ' Hundred' + (rest === 0 ? '' : ' and ' + belowThousand(rest));
}

/**
 * Whole rupees in crores, lakhs, thousands and the rest. A count of crores above
 * 999 is itself read in the same groups ("One Thousand Crore").
 */
function wholeWords(rupees: number): string {
  const crore = Math.floor(rupees / 10_000_000);
  const lakh = Math.floor((rupees % 10_000_000) / 100_000);
  const thousand = Math.floor((rupees % 100_000) / 1_000);
  const rest = rupees % 1_000;
  const groups: string[] = [];
  if (crore > 0) groups.push((crore > 999 ? wholeWords(crore) : belowThousand(crore)) + ' Crore');
  if (lakh > 0) groups.push(belowThousand(lakh) + ' Lakh');
  if (thousand > 0) groups.push(belowThousand(thousand) + ' Thousand');
  if (rest > 0) groups.push(belowThousand(rest));
  return groups.join(' ');
}

export function amountInWords(amount: number): string {
  if (!Number.isFinite(amount) || amount === 0) return 'Zero Rupees Only';
  const negative = amount < 0;
  const value = Math.abs(amount);
  let rupees = Math.floor(value);
  // The paise: the fraction times 100, halves upward; 100 paise carry into a rupee.
  let paise = Math.round((value - rupees) * 100);
  if (paise === 100) {
    rupees += 1;
    paise = 0;
  }
  // A non-zero amount below half a paisa reads as zero.
  if (rupees === 0 && paise === 0) return 'Zero Rupees Only';
  let words = rupees > 0 ? wholeWords(rupees) + ' Rupees' : '';
  if (paise > 0) words += (words ? ' and ' : '') + belowThousand(paise) + ' Paise';
  words += ' Only';
  return negative ? 'Minus ' + words : words;
}
