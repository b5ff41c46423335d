// The rules of the new-customer dialog: the GSTIN's help line and what "Create & Select" sends.

import { validateGstin } from '../shell/gst';
import type { CreateParty } from '../shell/records';

export interface NewPartyForm {
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  billing_address: string;
  type: string;
}

/** "For B2B invoices" until 15 characters are typed; then the state, or why the GSTIN is wrong. */
export function gstinHelper(gstin: string): string {
  if (gstin.length < 15) return 'For B2B invoices';
  const check = validateGstin(gstin);
  if (check.valid) return `${check.stateName} (${check.stateCode})`;
  return check.error || 'Invalid';
}

/** The `parties_create` data: the fields as typed, the state code from the GSTIN. */
export function newPartyData(form: NewPartyForm): CreateParty {
  return {
    name: form.name,
    mobile: form.mobile,
    email: form.email,
    gstin: form.gstin,
    pan: '',
    type: form.type,
    billing_address: form.billing_address,
    shipping_address: '',
    state_code: form.gstin.slice(0, 2),
    opening_balance: 0,
    notes: '',
  };
}
