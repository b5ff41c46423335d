import { describe, expect, it } from 'vitest';
import { SCREEN_KEYS, gstinChange, gstinHelper, initialSwitches, settingsToSave, shownChoice, shownValue } from './settingsForm';

const switchesOff = { gst_enabled: false, low_stock_alerts: false, daily_summary_email: false, amc_expiry_reminders: false };

describe('settingsToSave', () => {
  it('writes the edited keys and the four switches, nothing else', () => {
    const saved = settingsToSave(
      { business_name: 'Asha Stores', theme_mode: 'dark', business_gstin: '' },
      { ...switchesOff, low_stock_alerts: true },
    );
    expect(saved).toEqual({
      business_name: 'Asha Stores',
      theme_mode: 'dark',
      business_gstin: '',
      gst_enabled: 'false',
      low_stock_alerts: 'true',
      daily_summary_email: 'false',
      amc_expiry_reminders: 'false',
    });
  });

  it('never writes an untouched theme, nor keys the screen does not show', () => {
    const saved = settingsToSave(
      { setup_completed: 'false', business_mode: 'service', last_frontend_error: 'x', sample_data_loaded: 'false' },
      switchesOff,
    );
    expect(Object.keys(saved).sort()).toEqual(['amc_expiry_reminders', 'daily_summary_email', 'gst_enabled', 'low_stock_alerts']);
  });

  it('a switch always wins over an edit of its key', () => {
    expect(settingsToSave({ gst_enabled: 'true' }, switchesOff).gst_enabled).toBe('false');
  });

  it('every key the screen edits can be written', () => {
    const edits = Object.fromEntries(SCREEN_KEYS.map((key) => [key, `v-${key}`]));
    expect(Object.keys(settingsToSave(edits, switchesOff)).sort()).toEqual([...SCREEN_KEYS].sort());
    expect(SCREEN_KEYS).toHaveLength(29);
  });
});

describe('initialSwitches', () => {
  it.each([
    [{}, { gst_enabled: false, low_stock_alerts: true, daily_summary_email: false, amc_expiry_reminders: true }],
    [
      { gst_enabled: 'true', low_stock_alerts: '', daily_summary_email: 'true', amc_expiry_reminders: 'false' },
      { gst_enabled: true, low_stock_alerts: true, daily_summary_email: true, amc_expiry_reminders: false },
    ],
    [
      { gst_enabled: 'TRUE', low_stock_alerts: 'false', daily_summary_email: '1', amc_expiry_reminders: 'no' },
      { gst_enabled: false, low_stock_alerts: false, daily_summary_email: false, amc_expiry_reminders: true },
    ],
  ])('%j', (settings, expected) => {
    expect(initialSwitches(settings)).toEqual(expected);
  });

  it('an empty stored low-stock flag shows on and is saved as "true"', () => {
    expect(settingsToSave({}, initialSwitches({ low_stock_alerts: '' })).low_stock_alerts).toBe('true');
  });
});

describe('shown values', () => {
  const live = { theme_mode: 'dark', price_includes_gst: '', business_name: 'Live' };
  it.each([
    [{}, 'theme_mode', undefined, 'dark'],
    [{ theme_mode: 'light' }, 'theme_mode', undefined, 'light'],
    [{ business_name: '' }, 'business_name', undefined, ''],
    [{}, 'invoice_terms', undefined, ''],
    [{}, 'service_charge_gst_rate', '5', '5'],
  ])('edits %j, key %s, fallback %j: %j', (edits, key, fallback, expected) => {
    expect(shownValue(live, edits, key, fallback)).toBe(expected);
  });

  it.each([
    [{}, 'price_includes_gst', 'false', 'false'],
    [{}, 'auto_round_off', 'true', 'true'],
    [{ price_includes_gst: 'true' }, 'price_includes_gst', 'false', 'true'],
  ])('choice with edits %j, key %s: %j', (edits, key, fallback, expected) => {
    expect(shownChoice(live, edits, key, fallback)).toBe(expected);
  });
});

describe('gstinChange', () => {
  it.each([
    ['27aabcu9603r1zn', { business_gstin: '27AABCU9603R1ZN', business_state_code: '27' }, 'Maharashtra (27)'],
    ['27aabcu9603r1z', { business_gstin: '27AABCU9603R1Z' }, ''],
    ['27AABCU9603R1AM', { business_gstin: '27AABCU9603R1AM' }, 'Invalid GSTIN format'],
    ['27AABCU9603R1ZNXY', { business_gstin: '27AABCU9603R1ZN', business_state_code: '27' }, 'Maharashtra (27)'],
    ['', { business_gstin: '' }, ''],
  ])('%j', (typed, changes, message) => {
    expect(gstinChange(typed)).toEqual({ changes, message });
  });

  it.each([
    ['', '', 'State: Not set'],
    ['', '27', 'State: 27'],
    ['Invalid GSTIN format', '27', 'Invalid GSTIN format'],
  ])('helper for message %j and state %j', (message, state, helper) => {
    expect(gstinHelper(message, state)).toBe(helper);
  });
});
