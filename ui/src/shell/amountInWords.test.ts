import { describe, expect, test } from 'vitest';
import { amountInWords } from './amountInWords';

describe('amountInWords', () => {
  test.each([
    [1234567.89, 'Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven Rupees and Eighty Nine Paise Only'],
    [118, 'One Hundred and Eighteen Rupees Only'],
    [0.5, 'Fifty Paise Only'],
    [0.01, 'One Paise Only'],
    [10000000, 'One Crore Rupees Only'],
    [-12, 'Minus Twelve Rupees Only'],
    [0, 'Zero Rupees Only'],
    [1234567890, 'One Hundred and Twenty Three Crore Forty Five Lakh Sixty Seven Thousand Eight Hundred and Ninety Rupees Only'],
    [20, 'Twenty Rupees Only'],
    [101, 'One Hundred and One Rupees Only'],
    [100000, 'One Lakh Rupees Only'],
    [1000.05, 'One Thousand Rupees and Five Paise Only'],
    [341, 'Three Hundred and Forty One Rupees Only'],
    [-0.75, 'Minus Seventy Five Paise Only'],
    // The paise the figure prints: 1.115 and 0.015 are stored just below the half.
    [1.115, 'One Rupees and Eleven Paise Only'],
    [0.015, 'One Paise Only'],
    [11.235, 'Eleven Rupees and Twenty Three Paise Only'],
    // Past the cases callers pass: a fraction that rounds to a whole rupee, and 1,000 crore and more.
    [9.999, 'Ten Rupees Only'],
    [0.001, 'Zero Rupees Only'],
    [12345000000000, 'Twelve Lakh Thirty Four Thousand Five Hundred Crore Rupees Only'],
  ])('%s', (amount, words) => {
    expect(amountInWords(amount)).toBe(words);
  });
});
