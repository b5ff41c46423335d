// The year-by-year table of an escalating contract: each year's period, amount and
// running total, and a last row with the contract's total value.
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import { formatIndianAmount, formatPeriod, type BreakdownRow } from './amcRules';

export function BreakdownTable({ rows, total, currencySymbol }: { rows: readonly BreakdownRow[]; total: number; currencySymbol: string }) {
  const money = { typography: 'mono' };
  return (
    <Table size="small" stickyHeader data-testid="breakdown-table">
      <TableHead>
        <TableRow>
          <TableCell>Year</TableCell>
          <TableCell>Period</TableCell>
          <TableCell align="right">Amount ({currencySymbol})</TableCell>
          <TableCell align="right">Cumulative ({currencySymbol})</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {rows.map((row) => (
          <TableRow key={row.year} data-testid="breakdown-row">
            <TableCell>{row.year}</TableCell>
            <TableCell>{formatPeriod(row)}</TableCell>
            <TableCell align="right" sx={money}>
              {formatIndianAmount(row.amount)}
            </TableCell>
            <TableCell align="right" sx={money}>
              {formatIndianAmount(row.cumulative)}
            </TableCell>
          </TableRow>
        ))}
        <TableRow data-testid="breakdown-total">
          <TableCell colSpan={2} sx={{ fontWeight: 700 }}>
            Total Contract Value
          </TableCell>
          <TableCell />
          <TableCell align="right" sx={{ ...money, fontWeight: 700 }}>
            {formatIndianAmount(total)}
          </TableCell>
        </TableRow>
      </TableBody>
    </Table>
  );
}
