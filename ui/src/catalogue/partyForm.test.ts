import { describe, expect, it } from 'vitest';
import { canSaveParty, newPartyForm, partyBalance, partyFormFrom, partyRecord, partyTypeChip, withGstin } from './partyForm';
import type { Party } from '../shell/records';

const KARNATAKA = '29ABCDE1234F1ZW';

describe('withGstin', () => {
  it.each([
    ['29abcde1234f1z', '29ABCDE1234F1Z', '', ''],
    [KARNATAKA.toLowerCase(), KARNATAKA, '29', 'Karnataka (29)'],
    ['25ABCDE1234F1Z5', '25ABCDE1234F1Z5', '', 'Invalid state code: 25'],
    ['29ABCDE1234F1X5', '29ABCDE1234F1X5', '', 'Invalid GSTIN format'],
    // A typo the form lets through: saved as typed all the same.
    ['29ABCDE1234F1Z5', '29ABCDE1234F1Z5', '', 'Invalid check digit'],
  ])('%j is stored as %j with state code %j and message %j', (typed, gstin, stateCode, message) => {
    const next = withGstin({ ...newPartyForm(), state_code: '27' }, typed);
    expect(next.form.gstin).toBe(gstin);
    expect(next.form.state_code).toBe(stateCode);
    expect(next.message).toBe(message);
  });

  it('editing a valid GSTIN empties the state code until it is valid again', () => {
    const valid = withGstin(newPartyForm(), KARNATAKA).form;
    expect(valid.state_code).toBe('29');
    const edited = withGstin(valid, KARNATAKA.slice(0, 14));
    expect(edited.form.state_code).toBe('');
    expect(withGstin(edited.form, '27ABCDE1234F1Z0').form.state_code).toBe('27');
  });
});

describe('partyRecord', () => {
  it('sends the whole form in key order', () => {
    const record = partyRecord(withGstin({ ...newPartyForm(), name: 'Ram Traders' }, KARNATAKA).form);
    expect(Object.keys(record)).toEqual([
      'name',
      'mobile',
      'email',
      'gstin',
      'pan',
      'type',
      'billing_address',
      'shipping_address',
      'state_code',
      'opening_balance',
      'notes',
    ]);
    expect(record).toMatchObject({ name: 'Ram Traders', mobile: '', gstin: KARNATAKA, state_code: '29', type: 'customer' });
  });
  it.each([
    ['', 0],
    ['abc', 0],
    ['1500.5', 1500.5],
    ['-20', -20],
  ])('opening balance %j is sent as %j', (typed, expected) => {
    expect(partyRecord({ ...newPartyForm(), opening_balance: typed }).opening_balance).toBe(expected);
  });
  it('a failing GSTIN is saved as typed with no state code', () => {
    const form = withGstin(newPartyForm(), '25ABCDE1234F1Z5').form;
    expect(partyRecord(form)).toMatchObject({ gstin: '25ABCDE1234F1Z5', state_code: '' });
  });
});

describe('partyBalance and the type chip', () => {
  it.each([
    [{ total_sales: 0, total_purchases: 500, opening_balance: 200 }, -300],
    [{ total_sales: 1000, total_purchases: 0, opening_balance: 0 }, 1000],
    [{}, 0],
  ])('%j gives %j', (party, expected) => {
    expect(partyBalance(party)).toBe(expected);
  });
  it.each([
    ['customer', 'Customer', 'primary'],
    ['vendor', 'Vendor', 'secondary'],
    ['both', 'Both', 'success'],
    ['supplier', 'Customer', 'primary'],
  ])('%s reads %s in %s', (type, label, color) => {
    expect(partyTypeChip(type)).toEqual({ label, color });
  });
});

describe('the form', () => {
  it('an edited party fills every field; a name is all a save needs', () => {
    const party: Party = {
      id: 1,
      name: 'Shriram Stores',
      mobile: '9876543210',
      email: '',
      gstin: '',
      pan: 'ABCDE1234F',
      type: 'both',
      billing_address: 'MG Road',
      shipping_address: '',
      state_code: '',
      opening_balance: 200,
      total_purchases: 0,
      total_sales: 0,
      notes: '',
      created_at: '',
      updated_at: '',
    };
    expect(partyFormFrom(party)).toMatchObject({ name: 'Shriram Stores', type: 'both', opening_balance: '200', pan: 'ABCDE1234F' });
    expect(canSaveParty(partyFormFrom(party))).toBe(true);
    expect(canSaveParty({ ...newPartyForm(), name: '  ' })).toBe(false);
  });
});
