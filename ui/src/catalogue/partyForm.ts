// The party dialog's form, its live GSTIN check, what a save sends, and the balance
// and type chip the list and the detail screen show.

import { validateGstin } from '../shell/gst';
import { decimalOr } from './numbers';
import type { CreateParty, Party } from '../shell/records';

export interface PartyForm {
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  pan: string;
  type: string;
  billing_address: string;
  shipping_address: string;
  state_code: string;
  opening_balance: string;
  notes: string;
}

export const PARTY_TYPES: readonly { value: string; label: string }[] = [
  { value: 'customer', label: 'Customer' },
  { value: 'vendor', label: 'Vendor' },
  { value: 'both', label: 'Both' },
];

/** The list tabs and the type each asks for. */
export const PARTY_TABS: readonly { label: string; partyType: string | null }[] = [
  { label: 'All', partyType: null },
  { label: 'Customers', partyType: 'customer' },
  { label: 'Vendors', partyType: 'vendor' },
];

export function newPartyForm(): PartyForm {
  return {
    name: '',
    mobile: '',
    email: '',
    gstin: '',
    pan: '',
    type: 'customer',
    billing_address: '',
    shipping_address: '',
    state_code: '',
    opening_balance: '0',
    notes: '',
  };
}

export function partyFormFrom(party: Party): PartyForm {
  return {
    name: party.name,
    mobile: party.mobile ?? '',
    email: party.email ?? '',
    gstin: party.gstin ?? '',
    pan: party.pan ?? '',
    type: party.type,
    billing_address: party.billing_address ?? '',
    shipping_address: party.shipping_address ?? '',
    state_code: party.state_code ?? '',
    opening_balance: String(party.opening_balance ?? 0),
    notes: party.notes ?? '',
  };
}

/**
 * A change of the GSTIN field: the text upper-cased, the state code emptied, and,
 * once the text has 15 characters, the check's verdict: the state it names (and its
 * code kept), or why it is not valid.
 */
export function withGstin(form: PartyForm, typed: string): { form: PartyForm; message: string } {
  const gstin = typed.toUpperCase();
  const next = { ...form, gstin, state_code: '' };
  if (gstin.length !== 15) return { form: next, message: '' };
  const check = validateGstin(gstin);
  if (check.valid) return { form: { ...next, state_code: check.stateCode }, message: `${check.stateName} (${check.stateCode})` };
  return { form: next, message: check.error || 'Invalid' };
}

export function canSaveParty(form: PartyForm, saving = false): boolean {
  return !saving && form.name.trim() !== '';
}

/** The whole form as the record a save sends. */
export function partyRecord(form: PartyForm): CreateParty {
  return {
    name: form.name,
    mobile: form.mobile,
    email: form.email,
    gstin: form.gstin,
    pan: form.pan,
    type: form.type,
    billing_address: form.billing_address,
    shipping_address: form.shipping_address,
    state_code: form.state_code,
    opening_balance: decimalOr(form.opening_balance, 0),
    notes: form.notes,
  };
}

/** What the party owes (positive) or is owed (negative). */
export function partyBalance(party: Partial<Pick<Party, 'total_sales' | 'total_purchases' | 'opening_balance'>>): number {
  return (party.total_sales ?? 0) - (party.total_purchases ?? 0) + (party.opening_balance ?? 0);
}

export function partyTypeChip(type: string): { label: string; color: 'primary' | 'secondary' | 'success' } {
  if (type === 'vendor') return { label: 'Vendor', color: 'secondary' };
  if (type === 'both') return { label: 'Both', color: 'success' };
  return { label: 'Customer', color: 'primary' };
}
