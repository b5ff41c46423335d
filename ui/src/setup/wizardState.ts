// The first-run wizard's choices and what they turn into: the provisioning request,
// the settings written at the end, and the summary shown before that. Pure, so the
// rules can be checked without a page.
import { rejectionText } from '../shell/errors';
import { validateGstin } from '../shell/gst';
import type { AdminAccount, BusinessDetails } from '../shell/records';

export type BusinessMode = 'retail' | 'restaurant' | 'service' | 'retail_amc';

export interface BusinessTypeOption {
  value: BusinessMode;
  label: string;
  description: string;
}

export const BUSINESS_TYPES: readonly BusinessTypeOption[] = [
  { value: 'retail', label: 'Retail Store', description: 'Grocery, Electronics, General Store' },
  { value: 'restaurant', label: 'Restaurant', description: 'Cafe, Restaurant, Food Court' },
  { value: 'service', label: 'Service Business', description: 'Consulting, Repairs, IT Services' },
  { value: 'retail_amc', label: 'Retail + AMC', description: 'AC, Fridge, Battery stores with service contracts' },
];

export const WIZARD_STEPS = ['Business Type', 'Business Details', 'GST Registration', 'Done'] as const;

export const TAX_RATES: readonly { value: string; label: string }[] = [
  { value: '0', label: '0% (Exempt)' },
  { value: '5', label: '5%' },
  { value: '12', label: '12%' },
  { value: '18', label: '18%' },
  { value: '28', label: '28%' },
];

/** Said under the administrator's password before the first try (provisioning refuses less). */
export const ADMIN_PASSWORD_RULE = 'At least 8 characters';

/** The name used when the name field is left empty. */
export const FALLBACK_BUSINESS_NAME = 'My Business';

export interface WizardForm {
  businessMode: BusinessMode;
  businessName: string;
  address: string;
  phone: string;
  currency: string;
  /** null until Yes or No is chosen. */
  gstRegistered: boolean | null;
  gstin: string;
  gstinError: string;
  stateName: string;
  stateCode: string;
  taxNumber: string;
  defaultTaxRate: string;
  priceIncludesGst: boolean;
  autoRoundOff: boolean;
  loadSampleData: boolean;
  adminUsername: string;
  adminFullName: string;
  adminPassword: string;
}

export const initialWizardForm: Readonly<WizardForm> = Object.freeze({
  businessMode: 'retail',
  businessName: '',
  address: '',
  phone: '',
  currency: '₹',
  gstRegistered: null,
  gstin: '',
  gstinError: '',
  stateName: '',
  stateCode: '',
  taxNumber: '',
  defaultTaxRate: '18',
  priceIncludesGst: false,
  autoRoundOff: true,
  loadSampleData: false,
  adminUsername: '',
  adminFullName: '',
  adminPassword: '',
});

type GstinFields = Pick<WizardForm, 'gstin' | 'gstinError' | 'stateName' | 'stateCode'>;

/**
 * A change of the GSTIN field: upper-cased and stored; the error and state are
 * cleared, and only a text of exactly 15 characters is checked.
 */
export function gstinEntry(typed: string): GstinFields {
  const gstin = typed.toUpperCase();
  const fields: GstinFields = { gstin, gstinError: '', stateName: '', stateCode: '' };
  if (gstin.length !== 15) return fields;
  const check = validateGstin(gstin);
  if (check.valid) return { ...fields, stateName: check.stateName ?? '', stateCode: check.stateCode ?? '' };
  return { ...fields, gstinError: check.error || 'Invalid GSTIN' };
}

/** The hint line under the GSTIN field. */
export function gstinHint(form: Pick<WizardForm, 'gstinError' | 'stateName' | 'stateCode'>): string {
  if (form.gstinError) return form.gstinError;
  if (form.stateName) return `State: ${form.stateName} (${form.stateCode})`;
  return 'Format: 2-digit state code + 13 characters';
}

/** Answering No: the GSTIN and what it found are cleared; the other GST fields stay. */
export function chooseUnregistered(form: WizardForm): WizardForm {
  return { ...form, gstRegistered: false, gstin: '', gstinError: '', stateName: '', stateCode: '' };
}

export function businessNameOrFallback(form: Pick<WizardForm, 'businessName'>): string {
  return form.businessName === '' ? FALLBACK_BUSINESS_NAME : form.businessName;
}

export interface ProvisionRequest {
  business: BusinessDetails;
  admin: AdminAccount | null;
}

/** The arguments of `setup.provision`; the administrator only while nobody can sign in. */
export function provisionRequest(form: WizardForm, usersExist: boolean): ProvisionRequest {
  const registered = form.gstRegistered === true;
  return {
    business: {
      business_name: businessNameOrFallback(form),
      business_address: form.address,
      business_phone: form.phone,
      business_gstin: registered ? form.gstin : '',
      business_state_code: registered ? form.stateCode : '',
      business_mode: form.businessMode,
    },
    admin: usersExist ? null : { username: form.adminUsername, full_name: form.adminFullName, password: form.adminPassword },
  };
}

const flag = (on: boolean) => (on ? 'true' : 'false');

/** The 13 settings stored when the wizard finishes. */
export function wizardSettings(form: WizardForm): Record<string, string> {
  const registered = form.gstRegistered === true;
  return {
    business_mode: form.businessMode,
    business_name: businessNameOrFallback(form),
    business_address: form.address,
    business_phone: form.phone,
    currency_symbol: form.currency,
    business_gstin: registered ? form.gstin : '',
    business_state_code: registered ? form.stateCode : '',
    business_tax_number: registered ? form.taxNumber : '',
    gst_enabled: flag(registered),
    default_tax_rate: registered ? form.defaultTaxRate : '0',
    price_includes_gst: flag(registered && form.priceIncludesGst),
    auto_round_off: flag(form.autoRoundOff),
    setup_completed: 'true',
  };
}

/** The summary of the last step, as label and value pairs in display order. */
export function summaryLines(form: WizardForm): [string, string][] {
  const registered = form.gstRegistered === true;
  const yesNo = (on: boolean) => (on ? 'Yes' : 'No');
  const lines: [string, string][] = [
    ['Mode:', BUSINESS_TYPES.find((t) => t.value === form.businessMode)?.label ?? form.businessMode],
    ['Business:', businessNameOrFallback(form)],
  ];
  if (form.phone !== '') lines.push(['Phone:', form.phone]);
  lines.push(['Currency:', form.currency]);
  lines.push(['GST:', registered ? 'Enabled' : 'Disabled']);
  if (registered) {
    if (form.gstin !== '') lines.push(['GSTIN:', form.gstin]);
    if (form.stateName !== '') lines.push(['State:', `${form.stateName} (${form.stateCode})`]);
    lines.push(['Default Tax Rate:', `${form.defaultTaxRate}%`]);
    lines.push(['Price Includes GST:', yesNo(form.priceIncludesGst)]);
  }
  lines.push(['Auto Round-off:', yesNo(form.autoRoundOff)]);
  return lines;
}

/**
 * Fills an empty field from a stored setting that is not empty; a field that
 * already holds text keeps it.
 */
export function prefill(current: string, stored: string | undefined): string {
  return current === '' && stored ? stored : current;
}

/** What the last step's sequence needs from the page. */
export interface GetStartedSteps {
  provision: (business: ProvisionRequest['business'], admin: ProvisionRequest['admin']) => Promise<unknown>;
  updateSettings: (settings: Record<string, string>) => Promise<void>;
  loadSampleData: () => Promise<unknown>;
  /** The warning under the last step ("" clears it). */
  warn: (text: string) => void;
  /** The administrator was created: a repeat must not send one again. */
  administratorCreated: () => void;
  sampleDataFailed: (text: string) => void;
}

/** Texts shown when a refusal carries none of its own. */
export const PROVISION_FALLBACK = 'Setup could not be completed.';
export const SAMPLE_DATA_FALLBACK = 'Sample data could not be loaded.';
export const SETTINGS_FALLBACK = 'The settings could not be saved.';

/**
 * "Get Started": provision first; only when that succeeded store the settings
 * (a refusal of that write is shown under the step, and setup stays open so it
 * can be tried again); then, when asked, load the sample data.
 */
export async function getStarted(form: WizardForm, usersExist: boolean, steps: GetStartedSteps): Promise<void> {
  steps.warn('');
  const request = provisionRequest(form, usersExist);
  try {
    await steps.provision(request.business, request.admin);
  } catch (reason) {
    steps.warn(rejectionText(reason, PROVISION_FALLBACK));
    return;
  }
  if (request.admin) steps.administratorCreated();
  try {
    await steps.updateSettings(wizardSettings(form));
  } catch (reason) {
    steps.warn(rejectionText(reason, SETTINGS_FALLBACK));
    return;
  }
  if (!form.loadSampleData) return;
  try {
    await steps.loadSampleData();
  } catch (reason) {
    steps.sampleDataFailed(rejectionText(reason, SAMPLE_DATA_FALLBACK));
  }
}
