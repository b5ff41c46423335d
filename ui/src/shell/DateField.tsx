// A small date field ("yyyy-MM-dd") with its label kept above, as the range pickers of
// the lists and reports use it.

import TextField from '@mui/material/TextField';

export function DateField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <TextField
      label={label}
      type="date"
      size="small"
      value={value}
      onChange={(event) => onChange(event.target.value)}
      slotProps={{ inputLabel: { shrink: true }, htmlInput: { 'aria-label': label } }}
    />
  );
}
