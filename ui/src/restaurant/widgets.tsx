// Small pieces the restaurant screens share: a date field and a table's one-line notice.

import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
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

/** One row across all columns, centred, in the secondary colour. */
export function NoticeRow({ columns, text }: { columns: number; text: string }) {
  return (
    <TableRow>
      <TableCell colSpan={columns} align="center" sx={{ color: 'text.secondary', py: 3 }} data-testid="notice-row">
        {text}
      </TableCell>
    </TableRow>
  );
}

export const monospace = "'Roboto Mono', monospace";
