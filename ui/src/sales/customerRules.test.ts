import { describe, expect, test } from 'vitest';
import { gstinHelper, newPartyData } from './customerRules';

describe('gstinHelper', () => {
  test.each([
    ['', 'For B2B invoices'],
    ['27AABCU9603R1Z', 'For B2B invoices'],
    ['27AABCU9603R1ZN', 'Maharashtra (27)'],
    ['27AABCU9603R1AM', 'Invalid GSTIN format'],
    ['25AABCU9603R1ZM', 'Invalid state code: 25'],
    ['27AABCU9603R1ZM', 'Invalid check digit'],
    ['99AABCU9603R1ZC', 'Centre Jurisdiction (99)'],
  ])('"%s": %s', (gstin, help) => {
    expect(gstinHelper(gstin)).toBe(help);
  });
});

describe('newPartyData', () => {
  test('the fields as typed, the state from the GSTIN, empty texts for the rest', () => {
    expect(
      newPartyData({ name: 'Rao Stores', mobile: '', email: '', gstin: '27AABCU9603R1ZN', billing_address: 'Pune', type: 'both' }),
    ).toEqual({
      name: 'Rao Stores',
      mobile: '',
      email: '',
      gstin: '27AABCU9603R1ZN',
      pan: '',
      type: 'both',
      billing_address: 'Pune',
      shipping_address: '',
      state_code: '27',
      opening_balance: 0,
      notes: '',
    });
    expect(newPartyData({ name: 'Walk-in', mobile: '', email: '', gstin: '', billing_address: '', type: 'customer' }).state_code).toBe('');
  });
});
