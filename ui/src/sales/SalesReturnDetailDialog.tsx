// One recorded sales return: its header, its lines and its figures, with the print of
// its credit note.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import CloseIcon from '@mui/icons-material/Close';
import PrintIcon from '@mui/icons-material/Print';
import { useAppSettings } from '../accounts';
import { formatAmount, formatMoney, formatQuantity } from '../shell/format';
import { nameCellSx } from '../shell/theme';
import { returnedRefund, shownTime, type SalesReturnRow } from './historyRules';
import { roundOffText } from '../shell/documents/documentText';
import { ROUNDING_DIFFERENCE, roundingDifferenceText } from '../shell/gst';
import { roundOffLabel, settlementFigures, shownDiscount } from './salesReturnRules';

export interface SalesReturnDetailDialogProps {
  open: boolean;
  onClose: () => void;
  returnData: SalesReturnRow | null | undefined;
  onPrintCreditNote: (row: SalesReturnRow) => void;
}

const mono = { typography: 'mono', fontWeight: 700 };

function Field({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <Box sx={{ minWidth: 140 }}>
      <Typography variant="caption" color="text.secondary">
        {caption}
      </Typography>
      <Box>{children}</Box>
    </Box>
  );
}

export function SalesReturnDetailDialog({ open, onClose, returnData: row, onPrintCreditNote }: SalesReturnDetailDialogProps) {
  const { settings } = useAppSettings();
  if (!row) return null;
  const symbol = settings.currency_symbol ?? '';
  const items = row.items ?? [];
  const print = () => onPrintCreditNote(row);
  // What the total holds beside its pieces: the paise they miss it by, as the credit note prints it.
  const rounding = roundingDifferenceText(
    row.total,
    [row.subtotal, row.tax_amount, row.service_charge ?? 0, row.service_charge_gst ?? 0, row.round_off ?? 0],
    symbol,
  );

  return (
    <Dialog open={open} onClose={() => onClose()} maxWidth="md" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 2 }}>
        <Typography variant="h6" component="span" sx={{ flexGrow: 1, fontWeight: 600 }}>
          Sales Return Detail
        </Typography>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print Credit Note
        </Button>
      </DialogTitle>
      <DialogContent>
        <Paper variant="outlined" sx={{ p: 2, mb: 2, display: 'flex', flexWrap: 'wrap', gap: 3 }}>
          <Field caption="Return Number">
            <Typography sx={mono}>{row.return_number}</Typography>
          </Field>
          <Field caption="Against Invoice">
            <Typography sx={mono}>{row.invoice_number}</Typography>
          </Field>
          <Field caption="Date">{shownTime(row.created_at)}</Field>
          <Field caption="Customer">{row.customer_name || 'Walk-in'}</Field>
          {row.customer_gstin && <Field caption="Customer GSTIN">{row.customer_gstin}</Field>}
          <Field caption="Reason">{row.reason || '-'}</Field>
          <Field caption="Created By">{row.user_name || '-'}</Field>
          <Field caption="Status">
            <Chip size="small" color="success" label={row.status || 'completed'} />
          </Field>
        </Paper>
        <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 1 }}>
          Returned Items
        </Typography>
        <Table size="small" data-testid="return-detail-items">
          <TableHead>
            <TableRow>
              <TableCell>Item</TableCell>
              <TableCell>HSN</TableCell>
              <TableCell align="right">Qty</TableCell>
              <TableCell align="right">Rate ({symbol})</TableCell>
              <TableCell align="right">Disc ({symbol})</TableCell>
              <TableCell align="right">Tax ({symbol})</TableCell>
              <TableCell align="right">Amount ({symbol})</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {items.length === 0 ? (
              <TableRow>
                <TableCell colSpan={7} align="center">
                  Item details not available
                </TableCell>
              </TableRow>
            ) : (
              items.map((item, index) => (
                <TableRow key={index}>
                  <TableCell sx={nameCellSx}>{item.product_name}</TableCell>
                  <TableCell>{item.hsn_code || '-'}</TableCell>
                  <TableCell align="right">{formatQuantity(item.quantity)}</TableCell>
                  <TableCell align="right">{formatAmount(item.unit_price)}</TableCell>
                  <TableCell align="right">{formatAmount(shownDiscount(item.discount))}</TableCell>
                  <TableCell align="right">{formatAmount(item.tax_amount ?? 0)}</TableCell>
                  <TableCell align="right" sx={{ fontWeight: 700 }}>
                    {formatAmount(returnedRefund(item))}
                  </TableCell>
                </TableRow>
              ))
            )}
          </TableBody>
        </Table>
        <Divider sx={{ my: 2 }} />
        <Box sx={{ textAlign: 'right' }}>
          <Typography>Subtotal: {formatMoney(row.subtotal, symbol)}</Typography>
          <Typography>Tax: {formatMoney(row.tax_amount, symbol)}</Typography>
          {(row.service_charge ?? 0) > 0 && <Typography>Service charge: {formatMoney(row.service_charge ?? 0, symbol)}</Typography>}
          {(row.service_charge_gst ?? 0) > 0 && (
            <Typography>GST on service charge: {formatMoney(row.service_charge_gst ?? 0, symbol)}</Typography>
          )}
          {(row.round_off ?? 0) !== 0 && (
            <Typography>
              {roundOffLabel(row.sale_rounded ?? true)}: {roundOffText(row.round_off ?? 0, symbol)}
            </Typography>
          )}
          {rounding !== null && (
            <Typography>
              {ROUNDING_DIFFERENCE}: {rounding}
            </Typography>
          )}
          {!((row.adjusted ?? 0) > 0) ? (
            <Typography variant="h6" color="error" sx={{ fontWeight: 700 }} data-testid="return-detail-total">
              Refund Total: {formatMoney(row.total, symbol)}
            </Typography>
          ) : (
            settlementFigures(row.total, row.adjusted ?? 0).map(({ label, amount }) => (
              <Typography key={label} variant="h6" color="error" sx={{ fontWeight: 700 }}>
                {label}: {formatMoney(amount, symbol)}
              </Typography>
            ))
          )}
        </Box>
      </DialogContent>
      <DialogActions>
        <Button startIcon={<CloseIcon />} onClick={() => onClose()}>
          Close
        </Button>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print Credit Note
        </Button>
      </DialogActions>
    </Dialog>
  );
}
