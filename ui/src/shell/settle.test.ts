import { describe, expect, test } from 'vitest';
import { fireOrdersChanged, ORDERS_CHANGED, settleNotice, settleSale, type SettleCalls, type StoredSale } from './settle';

const sale: StoredSale = { id: 41, invoice_number: 'INV-0041' };
const found: StoredSale = { id: 40, invoice_number: 'INV-0040' };
const refused = new Error('Database is locked');

type Step = 'ok' | 'fails' | 'absent';

interface Case {
  name: string;
  create: 'ok' | 'fails';
  recover: 'finds' | 'none' | 'fails' | 'absent';
  close: Step;
  calls: string[];
  /** The outcome's sale, closed flag and the till's notice; or the rejection of the settle. */
  outcome: { sale: StoredSale; recovered: boolean; closed: boolean; notice: string | null } | { rejects: string };
}

const cases: Case[] = [
  {
    name: 'a till bill without a table order is stored and done',
    create: 'ok',
    recover: 'absent',
    close: 'absent',
    calls: ['create'],
    outcome: { sale, recovered: false, closed: true, notice: null },
  },
  {
    name: 'the table order is closed on the new sale',
    create: 'ok',
    recover: 'absent',
    close: 'ok',
    calls: ['create', 'close 41'],
    outcome: { sale, recovered: false, closed: true, notice: null },
  },
  {
    name: 'a failed close leaves the sale stored and says the table is still taken',
    create: 'ok',
    recover: 'absent',
    close: 'fails',
    calls: ['create', 'close 41'],
    outcome: {
      sale,
      recovered: false,
      closed: false,
      notice: 'Sale completed but the table could not be released: Database is locked',
    },
  },
  {
    name: 'a failed store with no way to find it again rejects and closes nothing',
    create: 'fails',
    recover: 'absent',
    close: 'ok',
    calls: ['create'],
    outcome: { rejects: 'Sale refused' },
  },
  {
    name: 'a failed store that stored the sale all the same closes on the sale found',
    create: 'fails',
    recover: 'finds',
    close: 'ok',
    calls: ['create', 'recover Sale refused', 'close 40'],
    outcome: { sale: found, recovered: true, closed: true, notice: null },
  },
  {
    name: 'a failed store that stored nothing rejects with the store failure',
    create: 'fails',
    recover: 'none',
    close: 'ok',
    calls: ['create', 'recover Sale refused'],
    outcome: { rejects: 'Sale refused' },
  },
  {
    name: 'a failing search for the stored sale still rejects with the store failure',
    create: 'fails',
    recover: 'fails',
    close: 'ok',
    calls: ['create', 'recover Sale refused'],
    outcome: { rejects: 'Sale refused' },
  },
  {
    name: 'the sale found again whose close fails is still said',
    create: 'fails',
    recover: 'finds',
    close: 'fails',
    calls: ['create', 'recover Sale refused', 'close 40'],
    outcome: {
      sale: found,
      recovered: true,
      closed: false,
      notice: 'Sale completed but the table could not be released: Database is locked',
    },
  },
];

function callsFor(c: Case, log: string[]): SettleCalls<StoredSale> {
  return {
    create: async () => {
      log.push('create');
      if (c.create === 'fails') throw new Error('Sale refused');
      return sale;
    },
    recover:
      c.recover === 'absent'
        ? undefined
        : async (failure) => {
            log.push(`recover ${(failure as Error).message}`);
            if (c.recover === 'fails') throw new Error('Network down');
            return c.recover === 'finds' ? found : null;
          },
    close:
      c.close === 'absent'
        ? undefined
        : async (saleId) => {
            log.push(`close ${saleId}`);
            if (c.close === 'fails') throw refused;
          },
  };
}

describe('settleSale', () => {
  test.each(cases)('$name', async (c) => {
    const log: string[] = [];
    const run = settleSale(callsFor(c, log));
    if ('rejects' in c.outcome) {
      await expect(run).rejects.toThrow(c.outcome.rejects);
    } else {
      const outcome = await run;
      expect({
        sale: outcome.sale,
        recovered: outcome.recovered,
        closed: outcome.closed,
        notice: settleNotice(outcome),
      }).toEqual(c.outcome);
    }
    expect(log).toEqual(c.calls);
  });

  test('a close refused without a text still says the table is taken', () => {
    expect(settleNotice({ sale, recovered: false, closed: false, failure: {} })).toBe(
      'Sale completed but the table could not be released: the table order is still open.',
    );
  });
});

describe('the orders event', () => {
  test('is the one the restaurant screens reload on', () => {
    const target = new EventTarget() as Window;
    const heard: string[] = [];
    target.addEventListener(ORDERS_CHANGED, (event) => heard.push(event.type));
    fireOrdersChanged(target);
    expect(heard).toEqual(['orders:changed']);
  });
});
