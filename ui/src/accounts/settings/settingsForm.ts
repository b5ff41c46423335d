// The settings screen's working state and what "Save Changes" writes.
//
// The screen keeps only the values the user changed on it, laid over the live
// settings of the context. A save writes those and the four switches, and never
// other keys: a setting written elsewhere while the screen is open (the top bar's
// theme toggle, the error recorder, setup) keeps its newer value.
import { validateGstin } from '../../shell/gst';
import type { SettingsMap } from '../settingsState';

/** Every key this screen edits. */
export const SCREEN_KEYS: readonly string[] = [
  'business_name',
  'business_address',
  'business_phone',
  'business_email',
  'invoice_terms',
  'invoice_footer_note',
  'gst_enabled',
  'business_gstin',
  'business_state_code',
  'business_tax_number',
  'price_includes_gst',
  'auto_round_off',
  'currency_symbol',
  'default_tax_rate',
  'bar_enabled',
  'kot_enabled',
  'service_charge_rate',
  'service_charge_gst_rate',
  'service_charge_on_liquor',
  'upi_id',
  'thermal_printer_name',
  'bill_printer_name',
  'kot_printer_name',
  'receipt_paper_size',
  'bill_paper_size',
  'low_stock_alerts',
  'daily_summary_email',
  'amc_expiry_reminders',
  'theme_mode',
];

/** The four switches that keep their own state from the moment the screen opens. */
export interface SettingsSwitches {
  gst_enabled: boolean;
  low_stock_alerts: boolean;
  daily_summary_email: boolean;
  amc_expiry_reminders: boolean;
}

export function initialSwitches(settings: SettingsMap): SettingsSwitches {
  return {
    gst_enabled: settings.gst_enabled === 'true',
    low_stock_alerts: settings.low_stock_alerts !== 'false',
    daily_summary_email: settings.daily_summary_email === 'true',
    amc_expiry_reminders: settings.amc_expiry_reminders !== 'false',
  };
}

/** What a field shows: the user's edit, else the live setting, else the given default. */
export function shownValue(settings: SettingsMap, edits: SettingsMap, key: string, fallback = ''): string {
  if (Object.hasOwn(edits, key)) return edits[key];
  const stored = settings[key];
  return stored === undefined ? fallback : stored;
}

/** Like `shownValue`, but an empty value shows the default too (the two-way choices). */
export function shownChoice(settings: SettingsMap, edits: SettingsMap, key: string, fallback: string): string {
  const value = shownValue(settings, edits, key, fallback);
  return value === '' ? fallback : value;
}

/** The map "Save Changes" writes: the edited keys of this screen and the four switches. */
export function settingsToSave(edits: SettingsMap, switches: SettingsSwitches): SettingsMap {
  const out: SettingsMap = {};
  for (const key of SCREEN_KEYS) {
    if (Object.hasOwn(edits, key) && typeof edits[key] === 'string') out[key] = edits[key];
  }
  for (const [key, on] of Object.entries(switches)) out[key] = on ? 'true' : 'false';
  return out;
}

export interface GstinChange {
  /** The keys to set in the edits. */
  changes: SettingsMap;
  /** The helper text under the field; empty: show the state line. */
  message: string;
}

/**
 * A change of the GSTIN field: stored in capitals (at most 15 characters); a text
 * of exactly 15 is checked, and a valid one sets the state code as well.
 */
export function gstinChange(typed: string): GstinChange {
  const gstin = typed.toUpperCase().slice(0, 15);
  if (gstin.length !== 15) return { changes: { business_gstin: gstin }, message: '' };
  const check = validateGstin(gstin);
  if (!check.valid) return { changes: { business_gstin: gstin }, message: check.error };
  const stateCode = check.stateCode ?? '';
  return {
    changes: { business_gstin: gstin, business_state_code: stateCode },
    message: `${check.stateName} (${stateCode})`,
  };
}

/** The GSTIN field's helper line. */
export function gstinHelper(message: string, stateCode: string): string {
  if (message !== '') return message;
  return `State: ${stateCode === '' ? 'Not set' : stateCode}`;
}
