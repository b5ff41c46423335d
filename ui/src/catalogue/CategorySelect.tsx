// The category choice of the catalogue's dialogs and list filters.

import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import type { Category } from '../shell/records';

/**
 * A choice among the categories, with a first entry for none ("None", "All
 * Categories"). An id that is not among them is still shown, by `fallbackName`.
 */
export function CategorySelect({
  label = 'Category',
  noneLabel,
  categories,
  value,
  onChange,
  fallbackName,
  filter = false,
}: {
  label?: string;
  noneLabel: string;
  categories: readonly Category[];
  value: number | null;
  onChange: (id: number | null) => void;
  fallbackName?: string | null;
  /** The small, fixed-width form of a list filter. */
  filter?: boolean;
}) {
  const unknown = value !== null && !categories.some((c) => c.id === value);
  return (
    <TextField
      select
      label={label}
      size={filter ? 'small' : 'medium'}
      fullWidth={!filter}
      sx={filter ? { minWidth: 200 } : undefined}
      value={value === null ? '' : String(value)}
      onChange={(e) => onChange(e.target.value === '' ? null : Number(e.target.value))}
      slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
    >
      <MenuItem value="">{noneLabel}</MenuItem>
      {categories.map((c) => (
        <MenuItem key={c.id} value={String(c.id)}>
          {c.name}
        </MenuItem>
      ))}
      {unknown && <MenuItem value={String(value)}>{fallbackName || `#${value}`}</MenuItem>}
    </TextField>
  );
}
