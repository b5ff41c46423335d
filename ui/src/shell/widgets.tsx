// Pieces the list screens share: a row's edit and delete buttons with the delete
// confirmation, a row's icon button, an outlined list table with its empty or loading
// row, a document number that breaks after its separators, the refusal note of a
// dialog, the summary cards over a list and the single-choice toggle of a toolbar.

import type { ElementType, ReactElement, ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import IconButton from '@mui/material/IconButton';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import DeleteIcon from '@mui/icons-material/Delete';
import EditIcon from '@mui/icons-material/Edit';
import { ConfirmDialog } from './ConfirmDialog';
import { TableNotice } from '../shell/ListStates';

/** A row's "Edit" and "Delete" (or what its delete is called); their clicks do not reach the row. */
export function RowActions({
  onEdit,
  onDelete,
  deleteLabel = 'Delete',
}: {
  onEdit: () => void;
  onDelete: () => void;
  deleteLabel?: string;
}) {
  return (
    <TableCell align="center" sx={{ whiteSpace: 'nowrap' }} onClick={(e) => e.stopPropagation()}>
      <Tooltip title="Edit">
        <IconButton size="small" aria-label="Edit" onClick={onEdit}>
          <EditIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      <Tooltip title={deleteLabel}>
        <IconButton size="small" color="error" aria-label={deleteLabel} onClick={onDelete}>
          <DeleteIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </TableCell>
  );
}

export interface DeleteConfirmProps {
  title: string;
  /** The row's name; null while nothing is to be deleted. */
  name: string | null;
  /** What is asked: "delete", "deactivate", "delete the contract for". */
  action?: string;
  confirmLabel?: string;
  onConfirm: () => void;
  onCancel: () => void;
}

/** "Are you sure you want to delete "name"?" before a delete. */
export function DeleteConfirm({ title, name, action = 'delete', confirmLabel = 'Delete', onConfirm, onCancel }: DeleteConfirmProps) {
  return (
    <ConfirmDialog
      open={name !== null}
      title={title}
      message={`Are you sure you want to ${action} "${name ?? ''}"?`}
      confirmLabel={confirmLabel}
      confirmColor="error"
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}

/** The command's own text after a failed save, next to the buttons that started it. */
export function RefusalNote({ text }: { text: string }) {
  if (!text) return null;
  return (
    <Alert severity="error" role="alert" data-testid="refusal" sx={{ mx: 3, mb: 1 }}>
      {text}
    </Alert>
  );
}

/**
 * A document number that may break after its separators ("INV/" "25-26/" "0001") when
 * its column is narrow, never inside a part; it reads and copies as one text.
 */
export function DocumentNumber({ text }: { text: string }) {
  const parts = text.split(/(?<=[/-])/);
  return <>{parts.map((part, index) => (index === 0 ? part : [<wbr key={index} />, part]))}</>;
}

/** A heading, a heading and its alignment, or a heading with its width. */
export type Column = string | readonly [string, 'right' | 'center'] | { label: string; align?: 'right' | 'center'; width?: number };

/** The heading row of a list table. */
export function HeadRow({ columns }: { columns: readonly Column[] }) {
  return (
    <TableRow>
      {columns.map((column, index) => {
        const { label, align, width } =
          typeof column === 'string' ? { label: column } : 'label' in column ? column : { label: column[0], align: column[1] };
        return (
          <TableCell key={index} align={align} sx={width === undefined ? undefined : { width }}>
            {label}
          </TableCell>
        );
      })}
    </TableRow>
  );
}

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
          <HeadRow columns={columns} />
        </TableHead>
        <TableBody>{children.length === 0 ? <TableNotice columns={columns.length} loading={loading} text={empty} /> : children}</TableBody>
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

export interface SummaryCardSpec {
  label: string;
  value: string | number;
  color: string;
  icon: ElementType;
}

/** Outlined cards with a coloured left edge and icon, a caption and the figure in monospace. */
export function SummaryCards({ cards, minWidth }: { cards: readonly SummaryCardSpec[]; minWidth: number }) {
  return (
    <Box sx={{ display: 'grid', gridTemplateColumns: `repeat(auto-fill, minmax(${minWidth}px, 1fr))`, gap: 2, mb: 2 }}>
      {cards.map(({ label, value, color, icon: Icon }) => (
        <Card
          key={label}
          variant="outlined"
          data-testid={`summary-${label}`}
          sx={{ borderLeft: `3px solid ${color}`, p: 1.5, display: 'flex', alignItems: 'center', gap: 1.5 }}
        >
          <Icon sx={{ color, fontSize: 32 }} />
          <Box sx={{ minWidth: 0, overflowWrap: 'anywhere' }}>
            <Typography variant="caption" color="text.secondary" component="div">
              {label}
            </Typography>
            <Typography
              variant="h6"
              component="div"
              data-testid="summary-value"
              sx={{ typography: 'mono', fontWeight: 700, lineHeight: 1.2 }}
            >
              {value}
            </Typography>
          </Box>
        </Card>
      ))}
    </Box>
  );
}

export interface ChoiceOption<T extends string> {
  value: T;
  label: string;
}

/** Exactly one button stays selected: pressing the selected one again changes nothing. */
export function SingleChoice<T extends string>({
  value,
  options,
  onChange,
  label,
}: {
  value: T;
  options: readonly ChoiceOption<T>[];
  onChange: (value: T) => void;
  label: string;
}) {
  return (
    <ToggleButtonGroup
      size="small"
      exclusive
      value={value}
      aria-label={label}
      onChange={(_, next: T | null) => {
        if (next !== null) onChange(next);
      }}
    >
      {options.map((option) => (
        <ToggleButton key={option.value} value={option.value} sx={{ textTransform: 'none', px: 1.5 }}>
          {option.label}
        </ToggleButton>
      ))}
    </ToggleButtonGroup>
  );
}
