// The rules of the maintenance contracts page: yearly escalation arithmetic, date
// arithmetic on "yyyy-MM-dd" texts, the status and "expiring soon" marks against the
// shop's local date, the filters, and what the dialog sends.
import { round2 } from '../shell/gst';
import type { AmcContract, CreateAmc } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { AmcContract };

export type ContractStatus = 'active' | 'upcoming' | 'expired';
export type StatusFilter = 'all' | ContractStatus;

export interface BreakdownRow {
  year: number;
  startDate: string;
  endDate: string;
  amount: number;
  cumulative: number;
}

const DAY_MS = 86_400_000;
const YEAR_MS = 365.25 * DAY_MS;

interface Ymd {
  y: number;
  m: number;
  d: number;
}

function parseYmd(text: string): Ymd | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return null;
  return { y, m, d };
}

function daysInMonth(y: number, m: number): number {
  return new Date(Date.UTC(y, m, 0)).getUTCDate();
}

const two = (n: number) => String(n).padStart(2, '0');
const ymdText = ({ y, m, d }: Ymd) => `${String(y).padStart(4, '0')}-${two(m)}-${two(d)}`;

/** The day number of a date (days since 1970-01-01), for differences in whole days. */
function dayNumber({ y, m, d }: Ymd): number {
  return Math.round(Date.UTC(y, m - 1, d) / DAY_MS);
}

/** The date moved by whole years: same month and day; a 29 February the year lacks becomes 1 March. */
export function addYears(text: string, years: number): string {
  const date = parseYmd(text);
  if (!date) return '';
  const y = date.y + years;
  if (date.m === 2 && date.d === 29 && daysInMonth(y, 2) === 28) return ymdText({ y, m: 3, d: 1 });
  return ymdText({ y, m: date.m, d: date.d });
}

export function dayBefore(text: string): string {
  const date = parseYmd(text);
  if (!date) return '';
  const moved = new Date(Date.UTC(date.y, date.m - 1, date.d - 1));
  return ymdText({ y: moved.getUTCFullYear(), m: moved.getUTCMonth() + 1, d: moved.getUTCDate() });
}

/** One row per contract year: its dates, its amount rounded, and the running sum of those. */
export function yearlyBreakdown(amount: number, rate: number, startDate: string, years: number): BreakdownRow[] {
  const rows: BreakdownRow[] = [];
  let cumulative = 0;
  for (let s = 0; s < years; s++) {
    const yearAmount = round2(amount * Math.pow(1 + rate / 100, s));
    cumulative += yearAmount;
    rows.push({
      year: s + 1,
      startDate: addYears(startDate, s),
      endDate: dayBefore(addYears(startDate, s + 1)),
      amount: yearAmount,
      cumulative,
    });
  }
  return rows;
}

/** The unrounded yearly amounts summed, then rounded once. */
export function totalContractValue(amount: number, rate: number, years: number): number {
  let sum = 0;
  for (let s = 0; s < years; s++) sum += amount * Math.pow(1 + rate / 100, s);
  return round2(sum);
}

/** The amount of the year running now: whole 365.25-day years since the start's local midnight. */
export function currentYearAmount(amount: number, rate: number, startDate: string, now: Date): number {
  const start = parseYmd(startDate);
  let elapsed = 0;
  if (start) {
    const since = now.getTime() - new Date(start.y, start.m - 1, start.d).getTime();
    elapsed = since > 0 ? Math.floor(since / YEAR_MS) : 0;
  }
  return round2(amount * Math.pow(1 + rate / 100, elapsed));
}

/** The days between the dates in 365.25-day years, rounded (halves up), at least 1. */
export function contractYearsBetween(startDate: string, endDate: string): number {
  const start = parseYmd(startDate);
  const end = parseYmd(endDate);
  if (!start || !end) return 1;
  return Math.max(1, Math.round((dayNumber(end) - dayNumber(start)) / 365.25));
}

/** The start date moved on by the years (the same day of the month), or "" without a start. */
export function endDateAfterYears(startDate: string, years: number): string {
  return startDate === '' ? '' : addYears(startDate, years);
}

const indianAmount = new Intl.NumberFormat('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** Two decimals with lakh and crore grouping: 1,23,456.50. */
export function formatIndianAmount(amount: number): string {
  return indianAmount.format(amount);
}

const periodDate = new Intl.DateTimeFormat('en-IN', { day: '2-digit', month: 'short', year: 'numeric', timeZone: 'UTC' });

/** A breakdown date as the locale en-IN writes it: "01 Apr 2026". */
export function formatPeriodDate(text: string): string {
  const date = parseYmd(text);
  return date ? periodDate.format(new Date(Date.UTC(date.y, date.m - 1, date.d))) : text;
}

export function formatPeriod(row: Pick<BreakdownRow, 'startDate' | 'endDate'>): string {
  return `${formatPeriodDate(row.startDate)} – ${formatPeriodDate(row.endDate)}`;
}

type Dated = Pick<AmcContract, 'start_date' | 'end_date'>;

/** From the dates and today's local date ("yyyy-MM-dd"), never from the stored status. */
export function contractStatus(contract: Dated, today: string): ContractStatus {
  if (contract.end_date < today) return 'expired';
  if (contract.start_date > today) return 'upcoming';
  return 'active';
}

/** Active and ending today or within the next 30 days. */
export function isExpiringSoon(contract: Dated, today: string): boolean {
  if (contractStatus(contract, today) !== 'active') return false;
  const end = parseYmd(contract.end_date);
  const now = parseYmd(today);
  if (!end || !now) return false;
  const days = dayNumber(end) - dayNumber(now);
  return days >= 0 && days <= 30;
}

type Valued = Pick<AmcContract, 'amount' | 'escalation_enabled' | 'escalation_rate' | 'contract_years'>;

/** What the contract is worth over its years (escalating) or its amount (not escalating). */
export function contractValue(contract: Valued): number {
  return contract.escalation_enabled
    ? totalContractValue(contract.amount, contract.escalation_rate, contract.contract_years)
    : contract.amount;
}

export interface AmcSummary {
  total: number;
  active: number;
  upcoming: number;
  expired: number;
  expiringSoon: number;
  activeValue: number;
}

export function summarise(contracts: readonly AmcContract[], today: string): AmcSummary {
  const summary: AmcSummary = { total: contracts.length, active: 0, upcoming: 0, expired: 0, expiringSoon: 0, activeValue: 0 };
  for (const c of contracts) {
    const status = contractStatus(c, today);
    summary[status] += 1;
    if (status === 'active') {
      summary.activeValue += contractValue(c);
      if (isExpiringSoon(c, today)) summary.expiringSoon += 1;
    }
  }
  return summary;
}

/** The contracts the status filter and the search (party and product or service names) let through. */
export function filterContracts(contracts: readonly AmcContract[], filter: StatusFilter, search: string, today: string): AmcContract[] {
  const needle = search.toLowerCase();
  return contracts.filter(
    (c) =>
      (filter === 'all' || contractStatus(c, today) === filter) &&
      (needle === '' || c.party_name.toLowerCase().includes(needle) || c.product_service_name.toLowerCase().includes(needle)),
  );
}

/** "10% / yr", "7.5% / yr". */
export function escalationLabel(rate: number): string {
  return `${rate}% / yr`;
}

export function breakdownHeading(rate: number, years: number): string {
  return `Yearly Breakdown — ${rate}% annual escalation over ${years} years`;
}

// ---- the dialog ---------------------------------------------------------------------

/** The contract's fields as the dialog edits them, all texts. */
export interface AmcForm {
  party_id: string;
  party_name: string;
  product_service_name: string;
  service_id: string;
  contact_number: string;
  start_date: string;
  end_date: string;
  renewal_date: string;
  amount: string;
  notes: string;
}

export interface Escalation {
  enabled: boolean;
  rate: number;
  years: number;
}

export const emptyAmcForm: AmcForm = {
  party_id: '',
  party_name: '',
  product_service_name: '',
  service_id: '',
  contact_number: '',
  start_date: '',
  end_date: '',
  renewal_date: '',
  amount: '',
  notes: '',
};

export const defaultEscalation: Escalation = { enabled: false, rate: 10, years: 1 };

export interface AmcDraft {
  form: AmcForm;
  escalation: Escalation;
}

const idText = (id: number | null | undefined) => (id === null || id === undefined || id === 0 ? '' : String(id));

export function draftFromContract(contract: AmcContract | null): AmcDraft {
  if (!contract) return { form: { ...emptyAmcForm }, escalation: { ...defaultEscalation } };
  return {
    form: {
      party_id: idText(contract.party_id),
      party_name: contract.party_name ?? '',
      product_service_name: contract.product_service_name,
      service_id: idText(contract.service_id),
      contact_number: contract.contact_number ?? '',
      start_date: contract.start_date,
      end_date: contract.end_date,
      renewal_date: contract.renewal_date ?? '',
      amount: String(contract.amount),
      notes: contract.notes ?? '',
    },
    escalation: {
      enabled: contract.escalation_enabled,
      rate: contract.escalation_rate === 0 ? 10 : contract.escalation_rate,
      years: contract.contract_years === 0 ? contractYearsBetween(contract.start_date, contract.end_date) : contract.contract_years,
    },
  };
}

/** The rate field's text as a rate: 0 to 100, 0 when it is not a number. */
export function rateFromText(text: string): number {
  const value = Number(text);
  if (text.trim() === '' || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

/** The duration field's text as years: 1 to 20, 1 when it is not a whole number. */
export function yearsFromText(text: string): number {
  const value = Number(text);
  if (text.trim() === '' || !Number.isInteger(value)) return 1;
  return Math.min(20, Math.max(1, value));
}

/** With escalation on and both dates set, the years follow the dates. */
function withYearsFromDates(draft: AmcDraft): AmcDraft {
  const { form, escalation } = draft;
  if (!escalation.enabled || form.start_date === '' || form.end_date === '') return draft;
  return { form, escalation: { ...escalation, years: contractYearsBetween(form.start_date, form.end_date) } };
}

export function setEscalationEnabled(draft: AmcDraft, enabled: boolean): AmcDraft {
  return withYearsFromDates({ ...draft, escalation: { ...draft.escalation, enabled } });
}

export function setDate(draft: AmcDraft, field: 'start_date' | 'end_date', value: string): AmcDraft {
  return withYearsFromDates({ ...draft, form: { ...draft.form, [field]: value } });
}

/** A new duration; with a start date it also moves the end date. */
export function setYears(draft: AmcDraft, text: string): AmcDraft {
  const years = yearsFromText(text);
  const form = draft.form.start_date === '' ? draft.form : { ...draft.form, end_date: endDateAfterYears(draft.form.start_date, years) };
  return { form, escalation: { ...draft.escalation, years } };
}

export interface PartyChoice {
  id: number;
  name: string;
  mobile?: string | null;
}

/** Choosing a party fills the contact number from its mobile, when it has one; clearing keeps the number. */
export function choosePartyInForm(form: AmcForm, party: PartyChoice | null): AmcForm {
  if (!party) return { ...form, party_id: '', party_name: '' };
  return {
    ...form,
    party_id: String(party.id),
    party_name: party.name,
    contact_number: party.mobile ? party.mobile : form.contact_number,
  };
}

export function canSaveAmc(form: AmcForm, saving: boolean): boolean {
  return (
    !saving &&
    form.party_id !== '' &&
    form.product_service_name.trim() !== '' &&
    form.start_date !== '' &&
    form.end_date !== '' &&
    form.amount !== ''
  );
}

export function showsPreview(draft: AmcDraft): boolean {
  const amount = Number(draft.form.amount);
  return draft.escalation.enabled && amount > 0 && draft.form.start_date !== '' && draft.escalation.years >= 1;
}

export const END_BEFORE_START = 'End date must be after start date.';

export type AmcSaveRequest = { kind: 'missing' } | { kind: 'refused'; message: string } | { kind: 'send'; data: CreateAmc };

const orNull = (text: string) => (text === '' ? null : text);

/** What saving does: nothing while a required value is missing, the alert for bad dates, else the data. */
export function amcSaveRequest(draft: AmcDraft, today: string): AmcSaveRequest {
  const { form, escalation } = draft;
  if (!canSaveAmc(form, false)) return { kind: 'missing' };
  if (!(form.end_date > form.start_date)) return { kind: 'refused', message: END_BEFORE_START };
  const amount = Number(form.amount);
  return {
    kind: 'send',
    data: {
      party_id: Number(form.party_id),
      product_service_name: form.product_service_name,
      service_id: form.service_id === '' ? null : Number(form.service_id),
      contact_number: orNull(form.contact_number),
      start_date: form.start_date,
      end_date: form.end_date,
      renewal_date: orNull(form.renewal_date),
      amount: Number.isFinite(amount) ? amount : 0,
      escalation_enabled: escalation.enabled,
      escalation_rate: escalation.enabled ? escalation.rate : 0,
      contract_years: escalation.enabled ? escalation.years : contractYearsBetween(form.start_date, form.end_date),
      status: contractStatus(form, today),
      notes: orNull(form.notes),
    },
  };
}
