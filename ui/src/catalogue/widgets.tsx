// Pieces the catalogue screens share: the title over a list tab and a category tab,
// a row's edit and delete buttons with the delete confirmation, the category choice,
// and the save of a dialog that reports a refusal and stays open.

import { useState, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import IconButton from '@mui/material/IconButton';
import MenuItem from '@mui/material/MenuItem';
import Tab from '@mui/material/Tab';
import TableCell from '@mui/material/TableCell';
import Tabs from '@mui/material/Tabs';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import DeleteIcon from '@mui/icons-material/Delete';
import EditIcon from '@mui/icons-material/Edit';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { alertError } from './alerts';
import type { Category } from '../shell/records';

/** A screen titled over two tabs, only the chosen one mounted. */
export function ListAndCategoriesPage({
  title,
  testId,
  listLabel,
  list,
  categories,
}: {
  title: string;
  testId: string;
  listLabel: string;
  list: () => ReactNode;
  categories: () => ReactNode;
}) {
  const [tab, setTab] = useState(0);
  return (
    <Box data-testid={testId}>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 1 }}>
        {title}
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label={listLabel} />
        <Tab label="Categories" />
      </Tabs>
      {tab === 0 ? list() : categories()}
    </Box>
  );
}

/** A row's "Edit" and "Delete"; their clicks do not reach the row. */
export function RowActions({ onEdit, onDelete }: { onEdit: () => void; onDelete: () => void }) {
  return (
    <TableCell align="center" sx={{ whiteSpace: 'nowrap' }} onClick={(e) => e.stopPropagation()}>
      <Tooltip title="Edit">
        <IconButton size="small" aria-label="Edit" onClick={onEdit}>
          <EditIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      <Tooltip title="Delete">
        <IconButton size="small" color="error" aria-label="Delete" onClick={onDelete}>
          <DeleteIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </TableCell>
  );
}

/** "Are you sure you want to delete "name"?" before a delete. */
export function DeleteConfirm({
  title,
  name,
  onConfirm,
  onCancel,
}: {
  title: string;
  name: string | null;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  return (
    <ConfirmDialog
      open={name !== null}
      title={title}
      message={`Are you sure you want to delete "${name ?? ''}"?`}
      confirmLabel="Delete"
      confirmColor="error"
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}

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

/**
 * A dialog's save: runs the command while `saving` is shown; a refusal is shown in
 * the message box and answers false, so the dialog stays open.
 */
export function useDialogSave(fallback: string) {
  const [saving, setSaving] = useState(false);
  const run = async (command: () => Promise<unknown>): Promise<boolean> => {
    setSaving(true);
    try {
      await command();
      return true;
    } catch (reason) {
      alertError(reason, fallback);
      return false;
    } finally {
      setSaving(false);
    }
  };
  return { saving, run };
}
