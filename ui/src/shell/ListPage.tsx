// The frame every list screen shares: what stands above the list, a toolbar of
// filters with the add button at its end, the table, the lines under it, the row's
// dialog and the question before a delete. The rows themselves, plain or windowed,
// are the screen's own.

import { useCallback, useState, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import Typography from '@mui/material/Typography';
import type { SxProps, Theme } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import { VirtualTableContainer, type VirtualRows } from './VirtualRows';
import { DeleteConfirm, HeadRow, type Column, type DeleteConfirmProps } from './widgets';

/** The dialog's row (null for a new one) and the row waiting for its delete to be confirmed. */
export function useListEditing<T>() {
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<T | null>(null);
  const [toDelete, setToDelete] = useState<T | null>(null);
  const openDialog = useCallback((row: T | null) => {
    setEditing(row);
    setDialogOpen(true);
  }, []);
  const closeDialog = useCallback(() => setDialogOpen(false), []);
  const cancelDelete = useCallback(() => setToDelete(null), []);
  return { dialogOpen, editing, openDialog, closeDialog, toDelete, askDelete: setToDelete, cancelDelete };
}

export interface ListPageProps {
  /** The screen's heading; none when the list sits under a tab. */
  title?: string;
  /** Between the heading and the toolbar: summary cards, the failure of the last action. */
  above?: ReactNode;
  /** The toolbar's search and filters, left of the add button. */
  filters?: ReactNode;
  toolbarGap?: number;
  addLabel: string;
  onAdd: () => void;
  columns: readonly Column[];
  table?: { testId?: string; stickyHeader?: boolean; sx?: SxProps<Theme> };
  /** A long list's scrolling box, which draws only the rows in view. */
  windowed?: { rows: VirtualRows; testId?: string };
  /** The table's rows, with its loading and empty rows. */
  children: ReactNode;
  /** Under the table: the count, the failure of the last load. */
  below?: ReactNode;
  dialog?: ReactNode;
  confirm: DeleteConfirmProps;
}

export function ListPage({
  title,
  above,
  filters,
  toolbarGap = 2,
  addLabel,
  onAdd,
  columns,
  table,
  windowed,
  children,
  below,
  dialog,
  confirm,
}: ListPageProps) {
  const rows = (
    <Table size="small" stickyHeader={table?.stickyHeader} sx={table?.sx} data-testid={table?.testId}>
      <TableHead>
        <HeadRow columns={columns} />
      </TableHead>
      <TableBody>{children}</TableBody>
    </Table>
  );
  return (
    <Box>
      {title !== undefined && (
        <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 2 }}>
          {title}
        </Typography>
      )}
      {above}
      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: toolbarGap, mb: 2 }}>
        {filters}
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={onAdd}>
          {addLabel}
        </Button>
      </Box>
      {windowed ? (
        <VirtualTableContainer rows={windowed.rows} testId={windowed.testId}>
          {rows}
        </VirtualTableContainer>
      ) : (
        <TableContainer component={Paper} variant="outlined">
          {rows}
        </TableContainer>
      )}
      {below}
      {dialog}
      <DeleteConfirm {...confirm} />
    </Box>
  );
}
