// The settings map the page works with: the stored settings laid over the page's own
// defaults. Pure pieces of the settings context, kept apart so they can be tested.

export type SettingsMap = Record<string, string>;

/** The page's own defaults; a stored value always wins over these. */
export const defaultAppSettings: Readonly<SettingsMap> = Object.freeze({
  business_name: 'My Business',
  business_address: '',
  business_phone: '',
  business_email: '',
  business_tax_number: '',
  business_gstin: '',
  business_state_code: '',
  business_mode: 'retail',
  gst_enabled: 'false',
  default_tax_rate: '0',
  currency_symbol: '₹',
  thermal_printer_name: '',
  bill_printer_name: '',
  kot_printer_name: '',
  receipt_paper_size: '80mm',
  bill_paper_size: 'A4',
  theme_mode: 'light',
  bar_enabled: 'false',
  kot_enabled: 'false',
  upi_id: '',
  setup_completed: 'false',
});

/**
 * The map after a load: the defaults, then every stored pair (unknown keys kept).
 * A reply that is not an object keeps the current map.
 */
export function mergeLoaded(current: SettingsMap, reply: unknown): SettingsMap {
  if (typeof reply !== 'object' || reply === null || Array.isArray(reply)) return current;
  const merged: SettingsMap = { ...defaultAppSettings };
  for (const [key, value] of Object.entries(reply as Record<string, unknown>)) {
    if (typeof value === 'string') merged[key] = value;
  }
  return merged;
}

/** What one read of the stored settings gave: the merged map, or why there is none. */
export type SettingsRead = { settings: SettingsMap; error?: undefined } | { settings?: undefined; error: string };

/**
 * The outcome of one settings read: its reply merged over the defaults, or, for a
 * rejected read or a reply that is not a map, the reason as the user reads it. A read
 * that failed is never the defaults: they would say the shop is new.
 */
export function settingsRead(outcome: { reply: unknown } | { failed: unknown }): SettingsRead {
  if ('failed' in outcome) return { error: failureText(outcome.failed) };
  const { reply } = outcome;
  if (typeof reply !== 'object' || reply === null || Array.isArray(reply)) {
    return { error: `Invalid reply for command settings_get_all: ${JSON.stringify(reply) ?? String(reply)}` };
  }
  return { settings: mergeLoaded(defaultAppSettings, reply) };
}

/** A rejection as a text: the text itself, else its message, else its text form. */
export function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return String(reason);
}

/** The map after a successful write of `changes`. */
export function withChanges(current: SettingsMap, changes: SettingsMap): SettingsMap {
  return { ...current, ...changes };
}

/** The flags every screen reads; each compares the exact text. */
export function settingsFlags(settings: SettingsMap) {
  return {
    isSetupComplete: settings.setup_completed === 'true',
    businessMode: settings.business_mode ?? '',
    gstEnabled: settings.gst_enabled === 'true',
  };
}
