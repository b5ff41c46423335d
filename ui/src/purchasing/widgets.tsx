// Pieces the purchasing screens share: the refusal note of a dialog, a list table with
// its empty or loading row, a row's icon button, and a vendor choice.
import type { ReactElement, ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import CircularProgress from '@mui/material/CircularProgress';
import IconButton from '@mui/material/IconButton';
import MenuItem from '@mui/material/MenuItem';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import type { VendorParty } from './types';

/** The command's own text after a failed save, next to the buttons that started it. */
export function RefusalNote({ text }: { text: string }) {
  if (!text) return null;
  return (
    <Alert severity="error" role="alert" data-testid="refusal" sx={{ mx: 3, mb: 1 }}>
      {text}
    </Alert>
  );
}

/** One row across the table: a spinner while the first load runs, else the empty text. */
export function TableNotice({ columns, loading, empty }: { columns: number; loading: boolean; empty: string }) {
  return (
    <TableRow>
      <TableCell colSpan={columns} align="center" sx={{ py: 4 }}>
        {loading ? (
          <CircularProgress size={28} aria-label="Loading" />
        ) : (
          <Typography color="text.secondary">{empty}</Typography>
        )}
      </TableCell>
    </TableRow>
  );
}

/** A heading, or a heading and its alignment. */
export type Column = string | readonly [string, 'right' | 'center'];

/** An outlined table of rows; with no rows, one row across saying so (or a spinner while loading). */
export function ListTable({
  columns,
  loading,
  empty,
  children,
}: {
  columns: readonly Column[];
  loading: boolean;
  empty: string;
  children: ReactNode[];
}) {
  return (
    <TableContainer component={Paper} variant="outlined">
      <Table size="small">
        <TableHead>
          <TableRow>
            {columns.map((column) => {
              const [label, align] = typeof column === 'string' ? [column, undefined] : column;
              return (
                <TableCell key={label} align={align}>
                  {label}
                </TableCell>
              );
            })}
          </TableRow>
        </TableHead>
        <TableBody>
          {children.length === 0 ? <TableNotice columns={columns.length} loading={loading} empty={empty} /> : children}
        </TableBody>
      </Table>
    </TableContainer>
  );
}

/** A row's small icon button with its tooltip, which also names it. */
export function RowButton({
  title,
  icon,
  onClick,
  disabled,
  color,
}: {
  title: string;
  icon: ReactElement;
  onClick: () => void;
  disabled?: boolean;
  color?: 'error';
}) {
  return (
    <Tooltip title={title}>
      <span>
        <IconButton size="small" aria-label={title} color={color} disabled={disabled} onClick={onClick}>
          {icon}
        </IconButton>
      </span>
    </Tooltip>
  );
}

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
