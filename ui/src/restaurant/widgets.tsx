// Small pieces the restaurant screens share: a table's one-line notice.

import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';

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
