// What went to the kitchen set against what was billed, with its own range: the
// orders of the range, the voided lines, and what nobody can account for.

import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import { api } from '../shell/api';
import { DateField } from '../shell/DateField';
import {
  NOTHING,
  openOrdersWarning,
  orderStatusColour,
  orderTimeText,
  paymentChip,
  reconciliationCards,
  reconciliationHeading,
  rupees,
  type KotReconciliation,
} from './reportRules';
import { useRangeReport } from './screenHooks';
import { TableNotice } from '../shell/ListStates';
import { ReadFailure } from '../shell/ReadFailure';
import { formatQuantity } from '../shell/format';
import { nameCellSx, toneTextFor } from '../shell/theme';

const readReconciliation = (from: string, to: string) => api.tableOrders.kotReconciliation(from, to);

function Cards({ data }: { data: KotReconciliation }) {
  return (
    <Box sx={{ display: 'flex', flexDirection: { xs: 'column', sm: 'row' }, gap: 1.5, mb: 2 }}>
      {reconciliationCards(data).map((card) => (
        <Paper
          key={card.caption}
          variant="outlined"
          sx={{ p: 1.5, flex: 1, borderColor: card.alarm ? 'error.main' : undefined }}
          data-testid="reconciliation-card"
        >
          <Typography variant="caption" color="text.secondary">
            {card.caption}
          </Typography>
          <Typography
            variant="h6"
            sx={{ fontWeight: 700, color: (theme) => (card.tone ? toneTextFor(theme, card.tone) : theme.palette.text.primary) }}
            data-testid="figure-value"
          >
            {card.value}
          </Typography>
        </Paper>
      ))}
    </Box>
  );
}

export function KitchenVsBillingView() {
  const { range, setFrom, setTo, data, loading, error, load } = useRangeReport<KotReconciliation>(
    readReconciliation,
    'Could not build the reconciliation.',
  );

  const warning = data ? openOrdersWarning(data.open_orders) : null;

  return (
    <Box data-testid="kitchen-vs-billing">
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, mb: 2 }}>
        <DateField label="From" value={range.from} onChange={setFrom} />
        <DateField label="To" value={range.to} onChange={setTo} />
        <Button variant="contained" disabled={loading} onClick={() => void load()}>
          Show
        </Button>
      </Box>
      {error !== '' && <ReadFailure text={error} onRetry={() => void load()} testId="reconciliation-read-failure" />}
      {data && <Cards data={data} />}
      {warning && (
        <Alert severity="warning" sx={{ mb: 2 }} data-testid="open-orders-warning">
          {warning}
        </Alert>
      )}
      {data && (
        <Table size="small" sx={{ mb: 3 }} data-testid="reconciliation-table">
          <TableHead>
            <TableRow>
              <TableCell>Table</TableCell>
              <TableCell>Opened</TableCell>
              <TableCell align="center">Rounds</TableCell>
              <TableCell align="right">Sent</TableCell>
              <TableCell align="right">Sent back</TableCell>
              <TableCell>Invoice</TableCell>
              <TableCell align="right">Billed</TableCell>
              <TableCell align="center">Payment</TableCell>
              <TableCell align="right">Unaccounted</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {data.rows.length === 0 && <TableNotice columns={9} testId="notice-row" text="No table orders in this period." />}
            {data.rows.map((row) => {
              const payment = paymentChip(row.payment_status);
              const unaccounted = row.unaccounted_value > 0;
              return (
                <TableRow key={row.order_id} sx={unaccounted ? { bgcolor: (theme) => alpha(theme.palette.error.main, 0.08) } : undefined}>
                  <TableCell>
                    <b>{row.table_name}</b>
                    <Chip size="small" variant="outlined" color={orderStatusColour(row.status)} label={row.status} sx={{ ml: 1 }} />
                  </TableCell>
                  <TableCell>{orderTimeText(row.opened_at)}</TableCell>
                  <TableCell align="center">{row.rounds}</TableCell>
                  <TableCell align="right">{rupees(row.sent_value)}</TableCell>
                  <TableCell align="right" sx={{ color: row.voided_value > 0 ? undefined : 'text.secondary' }}>
                    {row.voided_value > 0 ? rupees(row.voided_value) : NOTHING}
                  </TableCell>
                  <TableCell sx={{ typography: 'mono', fontSize: 12 }}>{row.invoice_number ?? NOTHING}</TableCell>
                  <TableCell align="right">{row.sale_total === null ? NOTHING : rupees(row.sale_total)}</TableCell>
                  <TableCell align="center">
                    {payment ? <Chip size="small" variant="outlined" color={payment.colour} label={payment.label} /> : NOTHING}
                  </TableCell>
                  <TableCell align="right" sx={{ fontWeight: unaccounted ? 700 : undefined }}>
                    {unaccounted ? rupees(row.unaccounted_value) : NOTHING}
                  </TableCell>
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
      )}
      {data && data.voids.length > 0 && (
        <>
          <Typography variant="h6" sx={{ mb: 1 }}>
            {reconciliationHeading(data.voids.length)}
          </Typography>
          <Table size="small" data-testid="voids-table">
            <TableHead>
              <TableRow>
                <TableCell>Table</TableCell>
                <TableCell>Item</TableCell>
                <TableCell align="right">Qty</TableCell>
                <TableCell align="right">Value</TableCell>
                <TableCell>Reason</TableCell>
                <TableCell>When</TableCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {data.voids.map((line, index) => (
                <TableRow key={`${line.order_id}-${index}`}>
                  <TableCell sx={{ fontWeight: 700 }}>{line.table_name}</TableCell>
                  <TableCell sx={nameCellSx}>{line.name}</TableCell>
                  <TableCell align="right">{formatQuantity(line.quantity)}</TableCell>
                  <TableCell align="right">{rupees(line.value)}</TableCell>
                  <TableCell sx={{ color: 'text.secondary' }}>{line.reason}</TableCell>
                  <TableCell sx={{ color: 'text.secondary', fontSize: 12 }}>{orderTimeText(line.voided_at)}</TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
        </>
      )}
    </Box>
  );
}
