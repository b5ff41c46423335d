import { describe, expect, it } from 'vitest';
import { defaultAppSettings, mergeLoaded, settingsFlags, settingsRead, withChanges } from './settingsState';

describe('mergeLoaded', () => {
  it('lays every stored pair over the defaults, unknown keys included', () => {
    const merged = mergeLoaded({ ...defaultAppSettings }, { business_name: '', theme_mode: 'dark', invoice_terms: 'x' });
    expect(merged.business_name).toBe('');
    expect(merged.theme_mode).toBe('dark');
    expect(merged.invoice_terms).toBe('x');
    expect(merged.currency_symbol).toBe('₹');
    expect(Object.keys(merged)).toHaveLength(22);
  });

  it('starts again from the defaults, so a key written earlier but not stored goes', () => {
    const current = { ...defaultAppSettings, business_name: 'Old', stale: '1' };
    expect(mergeLoaded(current, {})).toEqual(defaultAppSettings);
  });

  it.each([null, undefined, 'text', 5, ['a']])('keeps the current map for a reply of %j', (reply) => {
    const current = { ...defaultAppSettings, theme_mode: 'dark' };
    expect(mergeLoaded(current, reply)).toBe(current);
  });

  it('never changes the defaults table', () => {
    mergeLoaded({ ...defaultAppSettings }, { business_name: 'Shop' });
    expect(defaultAppSettings.business_name).toBe('My Business');
  });
});

describe('settingsRead', () => {
  it('merges a map over the defaults: the flags are the stored ones', () => {
    const read = settingsRead({ reply: { setup_completed: 'true', business_name: 'Asha Stores' } });
    expect(read.error).toBeUndefined();
    expect(read.settings?.business_name).toBe('Asha Stores');
    expect(settingsFlags(read.settings!).isSetupComplete).toBe(true);
  });

  // A failed read is never the defaults, whose setup_completed "false" means a new shop.
  it.each<[string, { reply: unknown } | { failed: unknown }, string]>([
    ['a rejection with a text', { failed: 'Request failed: 503' }, 'Request failed: 503'],
    ['a rejection with an error', { failed: new Error('Database is busy') }, 'Database is busy'],
    ['a rejection with neither', { failed: 7 }, '7'],
    ['a null reply', { reply: null }, 'Invalid reply for command settings_get_all: null'],
    ['a text reply', { reply: 'x' }, 'Invalid reply for command settings_get_all: "x"'],
    ['a list reply', { reply: ['a'] }, 'Invalid reply for command settings_get_all: ["a"]'],
    ['no reply at all', { reply: undefined }, 'Invalid reply for command settings_get_all: undefined'],
  ])('answers the reason for %s, and no map', (_, outcome, error) => {
    expect(settingsRead(outcome)).toEqual({ error });
  });
});

describe('withChanges', () => {
  it('gives a new map with only the written keys changed', () => {
    const current = { ...defaultAppSettings };
    const next = withChanges(current, { theme_mode: 'dark' });
    expect(next).not.toBe(current);
    expect(next).toEqual({ ...defaultAppSettings, theme_mode: 'dark' });
  });
});

describe('settingsFlags', () => {
  it.each([
    ['true', true],
    ['1', false],
    ['TRUE', false],
    ['True', false],
    ['', false],
  ])('setup_completed %j gives %j', (text, complete) => {
    expect(settingsFlags({ setup_completed: text, gst_enabled: text }).isSetupComplete).toBe(complete);
    expect(settingsFlags({ setup_completed: text, gst_enabled: text }).gstEnabled).toBe(complete);
  });

  it('reports the business mode as stored', () => {
    expect(settingsFlags({ business_mode: 'restaurant' }).businessMode).toBe('restaurant');
  });
});
