// Parties and the customers rows that sales refer to. Screens pick a party; a sale (and
// a held bill) names a row of `customers`. A party's row is the one with the same name,
// phone (the party's mobile) and GSTIN, an empty value counting as none; when there is
// none it is made from the party. The party ledger finds a party's sales the same way.

import type { Customer, Party as PartyRecord } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { Customer };

/** A row of the party ledger as the page reads it: the record, the figures it may do without. */
export type Party = Omit<PartyRecord, PartyExtras> & Partial<Pick<PartyRecord, PartyExtras>>;
type PartyExtras = 'pan' | 'shipping_address' | 'opening_balance' | 'total_purchases' | 'total_sales' | 'updated_at';

/** The cart's customer: shaped as a customers row, built from the chosen party and carrying its id. */
export type CartCustomer = Customer;

/** What identifies a party and what its customers row is made from. */
export interface PartyContact {
  name: string;
  mobile?: string | null;
  email?: string | null;
  gstin?: string | null;
  state_code?: string | null;
  billing_address?: string | null;
}

/** The two customers commands the helper needs (the `customers` group of `api`). */
export interface CustomerCommands {
  getAll(search?: string | null): Promise<unknown>;
  create(data: CustomerData): Promise<unknown>;
}

const orNull = (text: string | null | undefined): string | null => (text ? text : null);
const orEmpty = (text: string | null | undefined): string => text ?? '';

/** The cart's customer record for a chosen party. */
export function cartCustomerFromParty(party: Party): CartCustomer {
  return {
    id: party.id,
    ...customerDataFromParty(party),
    notes: orNull(party.notes),
    total_purchases: party.total_purchases ?? 0,
    created_at: party.created_at,
  };
}

/** The party behind a cart's customer. */
export function contactOfCartCustomer(customer: CartCustomer): PartyContact {
  return {
    name: customer.name,
    mobile: customer.phone,
    email: customer.email,
    gstin: customer.gstin,
    state_code: customer.state_code,
    billing_address: customer.address,
  };
}

/** Same name, phone and GSTIN; empty and absent are the same. */
export function customerMatchesParty(customer: Pick<Customer, 'name' | 'phone' | 'gstin'>, party: PartyContact): boolean {
  return (
    customer.name === party.name && orEmpty(customer.phone) === orEmpty(party.mobile) && orEmpty(customer.gstin) === orEmpty(party.gstin)
  );
}

/** The `customers_create` data of a party's new row. */
export type CustomerData = Pick<Customer, 'name' | 'phone' | 'email' | 'gstin' | 'state_code' | 'address'>;

export function customerDataFromParty(party: PartyContact): CustomerData {
  return {
    name: party.name,
    phone: orNull(party.mobile),
    email: orNull(party.email),
    gstin: orNull(party.gstin),
    state_code: orNull(party.state_code),
    address: orNull(party.billing_address),
  };
}

/** The party's row among customers rows: the oldest that matches, or null. */
export function pickCustomerForParty(rows: unknown, party: PartyContact): number | null {
  if (!Array.isArray(rows)) return null;
  let found: number | null = null;
  for (const row of rows as Customer[]) {
    if (typeof row !== 'object' || row === null || typeof row.id !== 'number') continue;
    if (customerMatchesParty(row, party) && (found === null || row.id < found)) found = row.id;
  }
  return found;
}

/** The id of the party's customers row, or null when it has none. */
export async function findCustomerForParty(party: PartyContact, commands: CustomerCommands): Promise<number | null> {
  // The name search is wider than the match (it finds the name anywhere, in phones and
  // GSTINs too); the match then takes only the party's own row.
  return pickCustomerForParty(await commands.getAll(party.name), party);
}

/** The id of the party's customers row, made from the party when it has none. */
export async function customerIdForParty(party: PartyContact, commands: CustomerCommands): Promise<number> {
  const found = await findCustomerForParty(party, commands);
  if (found !== null) return found;
  const id = await commands.create(customerDataFromParty(party));
  if (typeof id !== 'number') throw 'The customer could not be recorded.';
  return id;
}
