// The business's own details as the restaurant's bills and receipts print them.

import type { SettingsMap } from '../accounts';

export interface BusinessDetails {
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
}

/** The four business settings, empty texts when unset. */
export function businessDetails(settings: SettingsMap): BusinessDetails {
  return {
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin ?? '',
  };
}
