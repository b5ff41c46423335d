import { describe, expect, it } from 'vitest';
import { amountInWords } from './amountInWords';

describe('amountInWords', () => {
  it.each([
    [1234567.89, 'Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven Rupees and Eighty Nine Paise Only'],
    [118, 'One Hundred and Eighteen Rupees Only'],
    [0.5, 'Fifty Paise Only'],
    [0.01, 'One Paise Only'],
    [10000000, 'One Crore Rupees Only'],
    [-12, 'Minus Twelve Rupees Only'],
    [0, 'Zero Rupees Only'],
    [
      1234567890,
      'One Hundred and Twenty Three Crore Forty Five Lakh Sixty Seven Thousand Eight Hundred and Ninety Rupees Only',
    ],
    // Tens with and without units, hundreds without a rest, groups skipped when zero.
    [20, 'Twenty Rupees Only'],
    [99, 'Ninety Nine Rupees Only'],
    [300, 'Three Hundred Rupees Only'],
    [100001, 'One Lakh One Rupees Only'],
    [231.12, 'Two Hundred and Thirty One Rupees and Twelve Paise Only'],
    [-0.75, 'Minus Seventy Five Paise Only'],
    // Beyond the amounts callers pass: crores above 999, a fraction that rounds to a rupee,
    // and less than half a paisa.
    [10_000_000_000, 'One Thousand Crore Rupees Only'],
    [4.999, 'Five Rupees Only'],
    [0.004, 'Zero Rupees Only'],
  ])('%s', (amount, words) => {
    expect(amountInWords(amount)).toBe(words);
  });
});
