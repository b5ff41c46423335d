// The panels and tables the dashboard and the reports screen share: a titled table
// with its line for no rows, sales by day and the best sellers.
import type { ReactNode } from 'react';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { TableNotice } from '../shell/ListStates';
import { formatAmount, formatQuantity } from '../shell/format';
import { nameCellSx } from '../shell/theme';
import type { SalesPeriodRow, TopProductRow } from './dashboardRules';

export function Panel({ title, children, testId }: { title?: string; children: ReactNode; testId?: string }) {
  return (
    <Paper variant="outlined" sx={{ p: 2 }} data-testid={testId}>
      {title && (
        <Typography variant="h6" sx={{ mb: 1 }}>
          {title}
        </Typography>
      )}
      {children}
    </Paper>
  );
}

/** A table in a panel: its head, its rows, and one line of text when it has none (no line when `empty` is null). */
/** A figure table's column heads. */
export function HeadRow({ head }: { head: readonly string[] }) {
  return (
    <TableHead>
      <TableRow>
        {head.map((h) => (
          <TableCell key={h}>{h}</TableCell>
        ))}
      </TableRow>
    </TableHead>
  );
}

export function FigureTable({
  title,
  head,
  empty,
  children,
  testId,
  after,
}: {
  title?: string;
  head: readonly string[];
  empty: string | null;
  children: ReactNode[];
  testId: string;
  after?: ReactNode;
}) {
  return (
    <Panel title={title} testId={testId}>
      <TableContainer>
        <Table size="small">
          <HeadRow head={head} />
          <TableBody>
            {children}
            {children.length === 0 && empty !== null && <TableNotice columns={head.length} text={empty} testId="empty-row" />}
          </TableBody>
        </Table>
      </TableContainer>
      {after}
    </Panel>
  );
}

/** Sales by day: one row per day with sales. */
export function PeriodTable({
  title,
  rows,
  symbol,
  empty,
  testId,
}: {
  title?: string;
  rows: readonly SalesPeriodRow[];
  symbol: string;
  empty: string;
  testId: string;
}) {
  return (
    <FigureTable title={title} head={['Date', 'Orders', `Sales (${symbol})`, `Avg Order (${symbol})`]} empty={empty} testId={testId}>
      {rows.map((row) => (
        <TableRow key={row.period}>
          <TableCell>{row.period}</TableCell>
          <TableCell>{row.order_count}</TableCell>
          <TableCell>{formatAmount(row.total_sales)}</TableCell>
          <TableCell>{formatAmount(row.average_order)}</TableCell>
        </TableRow>
      ))}
    </FigureTable>
  );
}

/** The best sellers, numbered from 1. */
export function TopProductsTable({
  title,
  rows,
  symbol,
  quantityHead,
  testId,
}: {
  title?: string;
  rows: readonly TopProductRow[];
  symbol: string;
  quantityHead: string;
  testId: string;
}) {
  return (
    <FigureTable title={title} head={['#', 'Product', quantityHead, `Revenue (${symbol})`]} empty="No product data" testId={testId}>
      {rows.map((row, i) => (
        <TableRow key={`${row.name}-${i}`}>
          <TableCell>{i + 1}</TableCell>
          <TableCell sx={nameCellSx}>{row.name}</TableCell>
          <TableCell>{formatQuantity(row.quantity)}</TableCell>
          <TableCell>{formatAmount(row.revenue)}</TableCell>
        </TableRow>
      ))}
    </FigureTable>
  );
}
