import { describe, expect, it } from 'vitest';
import {
  addYears,
  amcSaveRequest,
  choosePartyInForm,
  contractStatus,
  contractYearsBetween,
  contractValue,
  currentYearAmount,
  draftFromContract,
  emptyAmcForm,
  endDateAfterYears,
  filterContracts,
  formatIndianAmount,
  formatPeriod,
  isExpiringSoon,
  rateFromText,
  setDate,
  setEscalationEnabled,
  setYears,
  showsPreview,
  summarise,
  totalContractValue,
  yearlyBreakdown,
  yearsFromText,
  type AmcContract,
  type AmcDraft,
} from './amcRules';

const contract = (changes: Partial<AmcContract> = {}): AmcContract => ({
  id: 1,
  party_id: 3,
  party_name: 'Sri Balaji Traders',
  product_service_name: 'RO Purifier',
  service_id: null,
  contact_number: '9845012345',
  start_date: '2025-01-01',
  end_date: '2025-12-31',
  renewal_date: null,
  amount: 50000,
  escalation_enabled: false,
  escalation_rate: 0,
  contract_years: 1,
  status: 'active',
  notes: '',
  created_at: '2025-01-01 10:00:00',
  updated_at: '2025-01-01 10:00:00',
  ...changes,
});

describe('yearlyBreakdown and totalContractValue', () => {
  it.each([
    {
      amount: 10000,
      rate: 10,
      years: 3,
      amounts: ['10,000.00', '11,000.00', '12,100.00'],
      cumulative: '33,100.00',
      total: '33,100.00',
    },
    {
      // Rounded yearly amounts sum to a paisa less than the sum rounded once.
      amount: 999.99,
      rate: 7.5,
      years: 4,
      amounts: ['999.99', '1,074.99', '1,155.61', '1,242.28'],
      cumulative: '4,472.87',
      total: '4,472.88',
    },
    { amount: 50000, rate: 0, years: 2, amounts: ['50,000.00', '50,000.00'], cumulative: '1,00,000.00', total: '1,00,000.00' },
  ])('$amount at $rate% over $years years', ({ amount, rate, years, amounts, cumulative, total }) => {
    const rows = yearlyBreakdown(amount, rate, '2024-04-01', years);
    expect(rows.map((r) => r.year)).toEqual(amounts.map((_, i) => i + 1));
    expect(rows.map((r) => formatIndianAmount(r.amount))).toEqual(amounts);
    expect(formatIndianAmount(rows[rows.length - 1].cumulative)).toBe(cumulative);
    expect(formatIndianAmount(totalContractValue(amount, rate, years))).toBe(total);
  });

  it.each([
    ['2024-04-01', 3, ['01 Apr 2024 – 31 Mar 2025', '01 Apr 2025 – 31 Mar 2026', '01 Apr 2026 – 31 Mar 2027']],
    ['2024-02-29', 2, ['29 Feb 2024 – 28 Feb 2025', '01 Mar 2025 – 28 Feb 2026']],
    ['2023-03-01', 2, ['01 Mar 2023 – 29 Feb 2024', '01 Mar 2024 – 28 Feb 2025']],
  ])('the years of a contract starting %s run from its date to the day before the next', (start, years, periods) => {
    expect(yearlyBreakdown(1000, 5, start, years).map(formatPeriod)).toEqual(periods);
  });

  it('has no rows for no years', () => {
    expect(yearlyBreakdown(1000, 5, '2024-04-01', 0)).toEqual([]);
    expect(totalContractValue(1000, 5, 0)).toBe(0);
  });
});

describe('date arithmetic', () => {
  it.each([
    ['2024-04-01', 3, '2027-04-01'],
    ['2024-02-29', 2, '2026-03-01'],
    ['2024-02-29', 4, '2028-02-29'],
    ['2023-12-31', 1, '2024-12-31'],
    ['', 3, ''],
  ])('endDateAfterYears(%s, %d) is %s', (start, years, end) => {
    expect(endDateAfterYears(start, years)).toBe(end);
  });

  it('a text that is not a date moves nowhere', () => {
    expect(addYears('2024-02-30', 1)).toBe('');
  });

  it.each([
    ['2024-04-01', '2025-03-31', 1],
    ['2024-01-01', '2026-12-31', 3],
    ['2024-01-01', '2024-01-02', 1],
    ['2024-01-01', '2025-07-01', 1], // 547 days: 1.498 years
    ['2024-01-01', '2025-07-02', 2], // 548 days: 1.500 years rounds up
    ['2024-04-01', '2027-04-01', 3],
    ['', '2025-01-01', 1],
    ['2025-01-01', '', 1],
  ])('contractYearsBetween(%s, %s) is %d', (start, end, years) => {
    expect(contractYearsBetween(start, end)).toBe(years);
  });

  it.each([
    ['2024-04-01', new Date(2024, 2, 31, 23, 0), 10000],
    ['2024-04-01', new Date(2025, 3, 1, 0, 0), 10000], // 365 days: not yet a 365.25-day year
    ['2024-04-01', new Date(2025, 3, 1, 12, 0), 11000], // 365.5 days
    ['2024-04-01', new Date(2026, 5, 1, 12, 0), 12100],
    ['2024-04-01', new Date(2030, 5, 1, 12, 0), round(10000 * 1.1 ** 6)],
  ])('currentYearAmount from %s at %s', (start, now, amount) => {
    expect(currentYearAmount(10000, 10, start, now)).toBe(amount);
  });
});

function round(n: number) {
  return Math.round(n * 100) / 100;
}

describe('contractStatus and isExpiringSoon against the local date', () => {
  const today = '2025-06-15';
  it.each([
    ['2025-01-01', '2025-06-15', 'active', true],
    ['2025-01-01', '2025-07-15', 'active', true],
    ['2025-01-01', '2025-07-16', 'active', false],
    ['2025-01-01', '2025-06-14', 'expired', false],
    ['2025-06-15', '2026-06-14', 'active', false],
    ['2025-06-16', '2025-06-20', 'upcoming', false],
  ])('%s to %s', (start_date, end_date, status, soon) => {
    expect(contractStatus({ start_date, end_date }, today)).toBe(status);
    expect(isExpiringSoon({ start_date, end_date }, today)).toBe(soon);
  });

  it('summarises counts and the value of the active contracts only', () => {
    const list = [
      contract({ id: 1, end_date: '2025-06-15' }),
      contract({ id: 2, amount: 10000, escalation_enabled: true, escalation_rate: 10, contract_years: 3 }),
      contract({ id: 3, start_date: '2025-06-16', end_date: '2026-06-15', amount: 99999 }),
      contract({ id: 4, end_date: '2025-06-01', amount: 77777 }),
    ];
    expect(summarise(list, today)).toEqual({
      total: 4,
      active: 2,
      upcoming: 1,
      expired: 1,
      expiringSoon: 1,
      activeValue: 50000 + 33100,
    });
    expect(contractValue(list[1])).toBe(33100);
  });

  it('filters by the derived status and searches party and product names in any case', () => {
    const list = [
      contract({ id: 1, party_name: 'ASHA STORES', product_service_name: 'Chiller' }),
      contract({ id: 2, party_name: 'Bala', product_service_name: 'UPS 5 KVA', status: 'expired' }),
      contract({ id: 3, party_name: 'Chitra', end_date: '2025-01-31', status: 'active' }),
    ];
    const ids = (filter: Parameters<typeof filterContracts>[1], search: string) =>
      filterContracts(list, filter, search, today).map((c) => c.id);
    expect(ids('all', '')).toEqual([1, 2, 3]);
    expect(ids('all', 'asha')).toEqual([1]);
    expect(ids('all', 'kva')).toEqual([2]);
    expect(ids('all', '98450')).toEqual([]);
    expect(ids('active', '')).toEqual([1, 2]);
    expect(ids('expired', '')).toEqual([3]);
    expect(ids('upcoming', '')).toEqual([]);
  });
});

describe('the dialog', () => {
  const filled = (changes: Partial<AmcDraft['form']> = {}, escalation: Partial<AmcDraft['escalation']> = {}): AmcDraft => ({
    form: {
      ...emptyAmcForm,
      party_id: '3',
      party_name: 'Asha',
      product_service_name: 'Chiller',
      start_date: '2024-04-01',
      end_date: '2025-03-31',
      amount: '10000',
      ...changes,
    },
    escalation: { enabled: false, rate: 10, years: 1, ...escalation },
  });

  it.each([
    ['150', 100],
    ['-5', 0],
    ['abc', 0],
    ['', 0],
    ['7.5', 7.5],
  ])('the rate field keeps %s as %d', (text, rate) => {
    expect(rateFromText(text)).toBe(rate);
  });

  it.each([
    ['0', 1],
    ['25', 20],
    ['2.5', 1],
    ['x', 1],
    ['', 1],
    ['3', 3],
  ])('the duration field keeps %s as %d', (text, years) => {
    expect(yearsFromText(text)).toBe(years);
  });

  it('a duration moves the end date to the same day years later', () => {
    const draft = setYears(filled({}, { enabled: true }), '3');
    expect(draft.form.end_date).toBe('2027-04-01');
    expect(draft.escalation.years).toBe(3);
    expect(yearlyBreakdown(10000, 10, draft.form.start_date, draft.escalation.years).map(formatPeriod)[2]).toBe(
      '01 Apr 2026 – 31 Mar 2027',
    );
    expect(setYears(filled({ start_date: '2024-02-29' }, { enabled: true }), '2').form.end_date).toBe('2026-03-01');
    // Without a start date only the years change.
    expect(setYears(filled({ start_date: '', end_date: '' }), '4').form.end_date).toBe('');
  });

  it('turning escalation on or changing a date with it on takes the years from the dates', () => {
    const on = setEscalationEnabled(filled({ end_date: '2027-03-31' }), true);
    expect(on.escalation.years).toBe(3);
    expect(setDate(on, 'end_date', '2026-03-31').escalation.years).toBe(2);
    // With escalation off the years stay.
    expect(setDate(filled({}, { years: 5 }), 'end_date', '2026-03-31').escalation.years).toBe(5);
  });

  it('fills the form of a stored contract, with a zero rate shown as 10', () => {
    const draft = draftFromContract(
      contract({ party_id: 0, service_id: null, escalation_rate: 0, contract_years: 0, amount: 999.99, renewal_date: null }),
    );
    expect(draft.form.party_id).toBe('');
    expect(draft.form.service_id).toBe('');
    expect(draft.form.amount).toBe('999.99');
    expect(draft.form.renewal_date).toBe('');
    expect(draft.escalation).toEqual({ enabled: false, rate: 10, years: 1 });
    expect(draftFromContract(null)).toEqual({ form: emptyAmcForm, escalation: { enabled: false, rate: 10, years: 1 } });
  });

  it('a chosen party brings its mobile unless it has none; clearing keeps the number', () => {
    const form = { ...emptyAmcForm, contact_number: 'typed' };
    expect(choosePartyInForm(form, { id: 4, name: 'Bala', mobile: '99000' })).toMatchObject({
      party_id: '4',
      party_name: 'Bala',
      contact_number: '99000',
    });
    expect(choosePartyInForm(form, { id: 4, name: 'Bala', mobile: '' }).contact_number).toBe('typed');
    expect(choosePartyInForm({ ...form, party_id: '4', party_name: 'Bala' }, null)).toEqual(form);
  });

  it('shows the preview only with escalation, an amount above 0 and a start date', () => {
    expect(showsPreview(filled({}, { enabled: true }))).toBe(true);
    expect(showsPreview(filled({}, { enabled: false }))).toBe(false);
    expect(showsPreview(filled({ amount: '0' }, { enabled: true }))).toBe(false);
    expect(showsPreview(filled({ start_date: '' }, { enabled: true }))).toBe(false);
  });

  it('saving: nothing while a value is missing, the alert for an end not after the start, else the data', () => {
    expect(amcSaveRequest(filled({ product_service_name: '   ' }), '2025-06-15')).toEqual({ kind: 'missing' });
    expect(amcSaveRequest(filled({ party_id: '' }), '2025-06-15')).toEqual({ kind: 'missing' });
    expect(amcSaveRequest(filled({ end_date: '2024-04-01' }), '2025-06-15')).toEqual({
      kind: 'refused',
      message: 'End date must be after start date.',
    });
    expect(amcSaveRequest(filled({ service_id: '7', notes: 'n' }), '2024-06-15')).toEqual({
      kind: 'send',
      data: {
        party_id: 3,
        product_service_name: 'Chiller',
        service_id: 7,
        contact_number: null,
        start_date: '2024-04-01',
        end_date: '2025-03-31',
        renewal_date: null,
        amount: 10000,
        escalation_enabled: false,
        escalation_rate: 0,
        contract_years: 1,
        status: 'active',
        notes: 'n',
      },
    });
    const escalating = amcSaveRequest(
      filled({ end_date: '2027-04-01', amount: 'abc' }, { enabled: true, rate: 7.5, years: 3 }),
      '2024-01-01',
    );
    expect(escalating).toMatchObject({
      kind: 'send',
      data: { amount: 0, escalation_rate: 7.5, contract_years: 3, status: 'upcoming' },
    });
  });
});
