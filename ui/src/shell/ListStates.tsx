// The loading and empty rows of a table, and the lines under a list.

import type { ElementType } from 'react';
import CircularProgress from '@mui/material/CircularProgress';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { countOf } from './format';

/** One row across the table: a spinner while `loading`, else the text (under a large faint icon, when given). */
export function TableNotice({
  columns,
  text,
  loading = false,
  loadingLabel = 'Loading',
  icon: Icon,
  testId,
}: {
  columns: number;
  text: string;
  loading?: boolean;
  loadingLabel?: string;
  icon?: ElementType;
  testId?: string;
}) {
  return (
    <TableRow>
      <TableCell colSpan={columns} align="center" sx={{ py: 4 }} data-testid={testId}>
        {loading ? (
          <CircularProgress size={28} aria-label={loadingLabel} />
        ) : (
          <>
            {Icon && <Icon sx={{ fontSize: 48, color: 'action.disabled' }} />}
            <Typography color="textSecondary">{text}</Typography>
          </>
        )}
      </TableCell>
    </TableRow>
  );
}

/** The loading line while `loading`, the empty line when there are no rows, else nothing. */
export function ListNotice({
  loading,
  empty,
  columns,
  emptyText,
}: {
  loading: boolean;
  empty: boolean;
  columns: number;
  emptyText: string;
}) {
  if (loading) return <TableNotice columns={columns} text="Loading..." />;
  if (empty) return <TableNotice columns={columns} text={emptyText} testId="empty-row" />;
  return null;
}

/** The line under a list: "12 products". */
export function ListCount({ count, word }: { count: number; word: string }) {
  return (
    <Typography variant="body2" color="textSecondary" sx={{ mt: 1 }} data-testid="list-count">
      {countOf(count, word)}
    </Typography>
  );
}

/** The failure of a list's last call, where the list is; nothing when there is none. */
export function ListError({ text }: { text: string | null }) {
  if (text === null) return null;
  return (
    <Typography variant="body2" color="error" sx={{ mt: 1 }} role="alert" data-testid="list-error">
      {text}
    </Typography>
  );
}
