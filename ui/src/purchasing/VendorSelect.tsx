// The vendor choice of the purchasing dialogs: a search of the vendor parties, the first
// matches of what is typed offered as a list box (arrows, Enter, Escape).

import { SearchPicker, partyMatches } from '../shell/SearchPicker';
import type { VendorChoice } from './types';

const searchVendors = (text: string) => partyMatches(text, 'vendor');

/** A vendor picker; empty means none, which its placeholder names ("Walk-in", say). */
export function VendorSelect({
  value,
  onChange,
  emptyLabel,
  autoFocus,
}: {
  value: VendorChoice | null;
  onChange: (value: VendorChoice | null) => void;
  emptyLabel: string;
  autoFocus?: boolean;
}) {
  return (
    <SearchPicker<VendorChoice>
      sx={{ width: '100%' }}
      size="medium"
      value={value}
      onChange={onChange}
      search={searchVendors}
      getOptionLabel={(vendor) => vendor.name}
      label="Vendor"
      placeholder={emptyLabel}
      autoFocus={autoFocus}
    />
  );
}
