// The last step of the return dialog: what is returned, against which invoice and why,
// and the refund line by line as the back end values it, with the figures under it.
import Box from '@mui/material/Box';
import CircularProgress from '@mui/material/CircularProgress';
import Divider from '@mui/material/Divider';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { formatAmount, formatMoney, formatQuantity } from '../shell/format';
import { ROUNDING_DIFFERENCE } from '../shell/gst';
import { nameCellSx } from '../shell/theme';
import type { SaleDetail } from '../shell/documents/documentText';
import {
  lineRefund,
  lineServiceCharge,
  refundFigures,
  reviewExtraColumns,
  roundOffLabel,
  settlementFigures,
  shownDiscount,
  type SalesReturnPreview,
} from './salesReturnRules';

export interface ReturnReviewProps {
  sale: SaleDetail;
  reason: string;
  notes: string;
  /** null until the back end has valued the return. */
  preview: SalesReturnPreview | null;
  busy: boolean;
  symbol: string;
}

export function ReturnReview({ sale, reason, notes, preview, busy, symbol }: ReturnReviewProps) {
  const extra = preview ? reviewExtraColumns(preview.items) : null;
  const money = (amount: number) => formatMoney(amount, symbol);
  return (
    <Box>
      <Paper variant="outlined" sx={{ p: 2, mb: 2 }}>
        <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 1 }}>
          Return Summary
        </Typography>
        <Typography>
          Against Invoice: <b>{sale.invoice_number}</b>
        </Typography>
        <Typography>Customer: {sale.customer_name || 'Walk-in'}</Typography>
        <Typography>Reason: {reason}</Typography>
        {notes && <Typography>Notes: {notes}</Typography>}
      </Paper>
      {!preview && busy && (
        <Box sx={{ display: 'flex', justifyContent: 'center', my: 2 }}>
          <CircularProgress size={28} />
        </Box>
      )}
      {preview && extra && (
        <>
          <Table size="small" data-testid="return-review">
            <TableHead>
              <TableRow>
                <TableCell>Item</TableCell>
                <TableCell>HSN</TableCell>
                <TableCell align="right">Return Qty</TableCell>
                <TableCell align="right">Rate ({symbol})</TableCell>
                <TableCell align="right">Disc ({symbol})</TableCell>
                <TableCell align="right">Taxable ({symbol})</TableCell>
                <TableCell align="right">GST ({symbol})</TableCell>
                {extra.serviceCharge && <TableCell align="right">Service ({symbol})</TableCell>}
                {extra.roundOff && (
                  <TableCell align="right">
                    {roundOffLabel(preview.sale_rounded)} ({symbol})
                  </TableCell>
                )}
                {extra.roundingDifference && (
                  <TableCell align="right">
                    {ROUNDING_DIFFERENCE} ({symbol})
                  </TableCell>
                )}
                <TableCell align="right">Total ({symbol})</TableCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {preview.items.map((item) => (
                <TableRow key={item.sale_item_id}>
                  <TableCell sx={nameCellSx}>{item.product_name}</TableCell>
                  <TableCell>{item.hsn_code || '-'}</TableCell>
                  <TableCell align="right">{formatQuantity(item.quantity)}</TableCell>
                  <TableCell align="right">{formatAmount(item.unit_price)}</TableCell>
                  <TableCell align="right">{formatAmount(shownDiscount(item.discount))}</TableCell>
                  <TableCell align="right">{formatAmount(item.line_total)}</TableCell>
                  <TableCell align="right">{formatAmount(item.tax_amount)}</TableCell>
                  {extra.serviceCharge && <TableCell align="right">{formatAmount(lineServiceCharge(item))}</TableCell>}
                  {extra.roundOff && <TableCell align="right">{formatAmount(item.round_off)}</TableCell>}
                  {extra.roundingDifference && <TableCell align="right">{formatAmount(item.rounding_difference ?? 0)}</TableCell>}
                  <TableCell align="right" sx={{ fontWeight: 700 }}>
                    {formatAmount(lineRefund(item))}
                  </TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
          <Divider sx={{ my: 2 }} />
          <Box sx={{ textAlign: 'right' }} data-testid="return-figures">
            {refundFigures(preview, Boolean(sale.is_interstate)).map(({ label, amount }) => (
              <Typography key={label}>
                {label}: {money(amount)}
              </Typography>
            ))}
            {settlementFigures(preview.total, preview.adjusted).map(({ label, amount }) => (
              <Typography
                key={label}
                variant="h5"
                color="error"
                sx={{ fontWeight: 700 }}
                data-testid={label === 'Refund' || label === 'Refunded' ? 'return-refund' : undefined}
              >
                {label}: {money(amount)}
              </Typography>
            ))}
          </Box>
        </>
      )}
    </Box>
  );
}
