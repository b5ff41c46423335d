// The vendor choice of the purchasing dialogs.

import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import type { VendorParty } from './types';

/** A vendor selection: the empty choice first (its label given), then every vendor by name. */
export function VendorSelect({
  value,
  onChange,
  vendors,
  emptyLabel,
  currentName,
  autoFocus,
}: {
  value: string;
  onChange: (value: string) => void;
  vendors: readonly VendorParty[];
  emptyLabel: string;
  /** The name of the chosen vendor, for one no longer listed (deactivated since). */
  currentName?: string;
  autoFocus?: boolean;
}) {
  const known = value === '' || vendors.some((v) => String(v.id) === value);
  return (
    <TextField
      select
      fullWidth
      label="Vendor"
      value={value}
      autoFocus={autoFocus}
      onChange={(event) => onChange(event.target.value)}
      slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
    >
      <MenuItem value="">{emptyLabel}</MenuItem>
      {vendors.map((v) => (
        <MenuItem key={v.id} value={String(v.id)}>
          {v.name}
        </MenuItem>
      ))}
      {!known && <MenuItem value={value}>{currentName || value}</MenuItem>}
    </TextField>
  );
}
