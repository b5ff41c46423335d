import { describe, expect, test } from 'vitest';
import {
  cartCustomerFromParty,
  contactOfCartCustomer,
  customerIdForParty,
  findCustomerForParty,
  type Customer,
  type CustomerCommands,
  type Party,
  type PartyContact,
} from './partyCustomer';

const party = (changes: Partial<Party> = {}): Party => ({
  id: 41,
  name: 'Rao Stores',
  mobile: '9845012345',
  email: 'rao@example.in',
  gstin: '27AABCU9603R1ZN',
  type: 'customer',
  billing_address: '12 MG Road, Pune',
  state_code: '27',
  notes: '',
  created_at: '2025-03-01 10:00:00',
  ...changes,
});

const customer = (id: number, changes: Partial<Customer> = {}): Customer => ({
  id,
  name: 'Rao Stores',
  phone: '9845012345',
  email: null,
  gstin: '27AABCU9603R1ZN',
  state_code: '27',
  address: null,
  notes: null,
  total_purchases: 0,
  created_at: '2025-01-01 00:00:00',
  ...changes,
});

/** The customers commands over a list of rows, searching as the back end does (name, phone, GSTIN). */
function fakeCommands(rows: Customer[]) {
  const searches: (string | null | undefined)[] = [];
  const created: Record<string, unknown>[] = [];
  const commands: CustomerCommands = {
    async getAll(search) {
      searches.push(search);
      if (!search) return rows;
      const s = search.toLowerCase();
      return rows.filter((r) => [r.name, r.phone, r.gstin].some((v) => v !== null && v.toLowerCase().includes(s)));
    },
    async create(data) {
      created.push(data);
      return 900 + created.length;
    },
  };
  return { commands, searches, created };
}

describe('the customers row of a party', () => {
  test.each<{ name: string; rows: Customer[]; party: PartyContact; want: number | null }>([
    { name: 'same name, phone and GSTIN', rows: [customer(3)], party: party(), want: 3 },
    { name: 'the oldest of two matching rows', rows: [customer(9), customer(4)], party: party(), want: 4 },
    { name: 'another phone is another customer', rows: [customer(3, { phone: '9000000000' })], party: party(), want: null },
    {
      name: "a name that only contains the party's is not it",
      rows: [customer(3, { name: 'Rao Stores Annexe' })],
      party: party(),
      want: null,
    },
    { name: 'the name compares case and all', rows: [customer(3, { name: 'RAO STORES' })], party: party(), want: null },
    { name: 'a row without a GSTIN for a party without one', rows: [customer(5, { gstin: null })], party: party({ gstin: '' }), want: 5 },
    {
      name: 'an empty GSTIN stored as ""',
      rows: [customer(6, { gstin: '', phone: '' })],
      party: party({ gstin: '', mobile: '' }),
      want: 6,
    },
    { name: 'a row with a GSTIN for a party without one', rows: [customer(7)], party: party({ gstin: '' }), want: null },
    { name: 'e-mail and address do not matter', rows: [customer(8, { email: 'x@y.z', address: 'elsewhere' })], party: party(), want: 8 },
  ])('$name', async ({ rows, party: p, want }) => {
    expect(await findCustomerForParty(p, fakeCommands(rows).commands)).toBe(want);
  });

  test("the search is by the party's name", async () => {
    const fake = fakeCommands([customer(3)]);
    await findCustomerForParty(party(), fake.commands);
    expect(fake.searches).toEqual(['Rao Stores']);
  });

  test('a party without a row gets one made from its name, mobile, e-mail, GSTIN, state and address', async () => {
    const fake = fakeCommands([customer(3, { phone: '9000000000' })]);
    expect(await customerIdForParty(party(), fake.commands)).toBe(901);
    expect(fake.created).toEqual([
      {
        name: 'Rao Stores',
        phone: '9845012345',
        email: 'rao@example.in',
        gstin: '27AABCU9603R1ZN',
        state_code: '27',
        address: '12 MG Road, Pune',
      },
    ]);
  });

  test('empty texts are made as nothing', async () => {
    const fake = fakeCommands([]);
    await customerIdForParty(party({ mobile: '', email: '', gstin: '', state_code: '', billing_address: '' }), fake.commands);
    expect(fake.created).toEqual([{ name: 'Rao Stores', phone: null, email: null, gstin: null, state_code: null, address: null }]);
  });

  test('a party that has its row makes none', async () => {
    const fake = fakeCommands([customer(3)]);
    expect(await customerIdForParty(party(), fake.commands)).toBe(3);
    expect(fake.created).toEqual([]);
  });

  test('a failed search or create passes its error on', async () => {
    const failing: CustomerCommands = {
      getAll: () => Promise.reject('Database is busy'),
      create: () => Promise.resolve(1),
    };
    await expect(customerIdForParty(party(), failing)).rejects.toBe('Database is busy');
  });

  test('the cart customer of a party finds the same row as the party', async () => {
    const chosen = cartCustomerFromParty(party({ notes: '', email: '' }));
    expect(chosen).toEqual({
      id: 41,
      name: 'Rao Stores',
      phone: '9845012345',
      email: null,
      gstin: '27AABCU9603R1ZN',
      state_code: '27',
      address: '12 MG Road, Pune',
      notes: null,
      total_purchases: 0,
      created_at: '2025-03-01 10:00:00',
    });
    expect(await findCustomerForParty(contactOfCartCustomer(chosen), fakeCommands([customer(3)]).commands)).toBe(3);
  });
});
