// The settle dialog: the order's live lines, the reserved bill number, discount and
// service charge, how it is paid; its state and calls are `useSettleTable`'s.

import { type KeyboardEvent } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import FormControlLabel from '@mui/material/FormControlLabel';
import FormLabel from '@mui/material/FormLabel';
import IconButton from '@mui/material/IconButton';
import InputAdornment from '@mui/material/InputAdornment';
import Radio from '@mui/material/Radio';
import RadioGroup from '@mui/material/RadioGroup';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import BlockIcon from '@mui/icons-material/BlockOutlined';
import PrintIcon from '@mui/icons-material/Print';
import type { ReceiptData } from '../sales';
import { isTypingField } from '../shell/focus';
import { formatQuantity } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { ReadFailure } from '../shell/ReadFailure';
import { nameCellSx } from '../shell/theme';
import type { TypeAhead } from './orderRules';
import { moneyText, type SettleMethod, type SettleMode } from './settleRules';
import { useSettleTable } from './useSettleTable';
import { VoidDialog } from './VoidDialog';

export interface SettleTableDialogProps {
  orderId: number;
  orderNo: number | null;
  tableId: number | null;
  tableName: string;
  /** The payment method last chosen; kept by the caller from one table to the next. */
  method: SettleMethod;
  onMethodChange: (method: SettleMethod) => void;
  /** The keys typed since the settle was asked for, kept until the amount field is ready. */
  typeAhead: TypeAhead;
  onClose: () => void;
  onSettled: (receipt: ReceiptData) => void;
}

const methods: { value: SettleMethod; label: string }[] = [
  { value: 'cash', label: 'Cash' },
  { value: 'card', label: 'Card' },
  { value: 'upi', label: 'UPI' },
  { value: 'other', label: 'Other' },
];

// Mounted afresh for each settle, so nothing of the table settled before is ever shown.
export default function SettleTableDialog(props: SettleTableDialogProps) {
  const { tableName, typeAhead, onClose } = props;
  const { settle, state, figures, symbol, amountRef } = useSettleTable(props);
  const { lines, busy, error, mode, method, invoiceNumber, editingNumber } = state;
  const { bill, received, change } = figures;

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || event.shiftKey) return;
    if (settle.enter()) event.preventDefault();
  };

  const amountField = (label: string, value: string, onChange: (text: string) => void, hint: string, refusal = '') => (
    <TextField
      label={label}
      value={value}
      inputRef={amountRef}
      onChange={(event) => onChange(event.target.value)}
      error={refusal !== ''}
      helperText={refusal || hint || ' '}
      sx={{ width: 220 }}
      slotProps={{
        input: { startAdornment: <InputAdornment position="start">{symbol}</InputAdornment> },
        htmlInput: { inputMode: 'decimal' },
      }}
    />
  );

  return (
    <Dialog
      open
      onClose={() => !busy && onClose()}
      maxWidth="md"
      fullWidth
      onKeyDown={onKeyDown}
      onFocusCapture={(event) => {
        // A field chosen by the cashier takes the keys from here on.
        if (event.target !== amountRef.current && isTypingField(event.target)) typeAhead.listening = false;
      }}
    >
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        <span data-testid="settle-title">Settle Table {tableName}</span>
        <Chip size="small" label={`${lines.length} ${lines.length === 1 ? 'item' : 'items'}`} />
      </DialogTitle>
      <DialogContent>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, mb: 1 }}>
          {editingNumber ? (
            <TextField
              label="Bill number"
              size="small"
              autoFocus
              {...prefilledField}
              sx={{ width: 220 }}
              value={state.numberText}
              onChange={(event) => settle.setNumberText(event.target.value)}
              onBlur={() => void settle.commitNumber()}
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  event.stopPropagation();
                  (event.target as HTMLInputElement).blur();
                } else if (event.key === 'Escape') {
                  event.preventDefault();
                  event.stopPropagation();
                  settle.cancelNumberEdit();
                }
              }}
            />
          ) : (
            <>
              <Typography sx={{ typography: 'mono' }} data-testid="settle-number">
                {invoiceNumber || 'No number yet'}
              </Typography>
              <Button size="small" onClick={settle.editNumber}>
                change
              </Button>
            </>
          )}
        </Box>
        {state.readFailure && <ReadFailure text={state.readFailure} onRetry={() => void settle.retryRead()} testId="settle-read-failure" />}
        {error && (
          <Alert severity="error" onClose={settle.clearError} sx={{ mb: 2 }} data-testid="settle-error">
            {error}
          </Alert>
        )}
        <Table size="small">
          <TableHead>
            <TableRow>
              <TableCell>Item</TableCell>
              <TableCell align="center">Qty</TableCell>
              <TableCell align="right">Amount</TableCell>
              <TableCell sx={{ width: 48 }} />
            </TableRow>
          </TableHead>
          <TableBody>
            {lines.map((line) => (
              <TableRow key={line.id}>
                <TableCell sx={nameCellSx}>
                  {line.name} {line.is_bar && <Chip size="small" variant="outlined" label="Bar" />}
                </TableCell>
                <TableCell align="center">{formatQuantity(line.quantity)}</TableCell>
                <TableCell align="right">{moneyText(line.price * line.quantity, symbol)}</TableCell>
                <TableCell>
                  <Tooltip title="Take off the bill">
                    <span>
                      <IconButton size="small" aria-label="Take off the bill" disabled={busy} onClick={() => settle.askVoid(line)}>
                        <BlockIcon fontSize="small" />
                      </IconButton>
                    </span>
                  </Tooltip>
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>

        <Box sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start', mt: 2, gap: 2 }}>
          <Box sx={{ display: 'flex', gap: 1 }}>
            <TextField
              label="Discount"
              size="small"
              sx={{ width: 150 }}
              value={state.discountText}
              error={figures.discountRefusal !== ''}
              helperText={figures.discountRefusal || undefined}
              onChange={(event) => settle.setDiscountText(event.target.value)}
              slotProps={{ input: { startAdornment: <InputAdornment position="start">{symbol}</InputAdornment> } }}
            />
            <TextField
              label="Service charge"
              size="small"
              {...prefilledField}
              sx={{ width: 150 }}
              value={state.serviceText}
              onChange={(event) => settle.setServiceText(event.target.value)}
              slotProps={{ input: { endAdornment: <InputAdornment position="end">%</InputAdornment> } }}
            />
          </Box>
          <Box sx={{ textAlign: 'right' }}>
            <Typography variant="body2" data-testid="settle-subtotal">
              {figures.subtotal}
            </Typography>
            {figures.taxLine && (
              <Typography variant="caption" color="text.secondary">
                {figures.taxLine}
              </Typography>
            )}
            <Typography sx={{ typography: 'mono', fontWeight: 700, fontSize: '1.8rem' }} data-testid="settle-grand">
              {moneyText(bill.grand, symbol)}
            </Typography>
          </Box>
        </Box>

        <FormLabel sx={{ display: 'block', mt: 2 }}>How is it being settled?</FormLabel>
        <RadioGroup row value={mode} onChange={(event) => settle.setMode(event.target.value as SettleMode)}>
          <FormControlLabel value="paid" control={<Radio />} label="Paid in full" />
          <FormControlLabel value="partial" control={<Radio />} label="Part paid" />
          <FormControlLabel value="credit" control={<Radio />} label="Credit" />
        </RadioGroup>
        {mode !== 'credit' && (
          <>
            <FormLabel sx={{ display: 'block', mt: 1 }}>Payment method</FormLabel>
            <RadioGroup row value={method} onChange={(event) => settle.setMethod(event.target.value as SettleMethod)}>
              {methods.map((m) => (
                <FormControlLabel key={m.value} value={m.value} control={<Radio />} label={m.label} />
              ))}
            </RadioGroup>
          </>
        )}
        <Box sx={{ mt: 1 }}>
          {mode === 'partial' &&
            amountField(
              'Paid now',
              state.paidNowText,
              settle.setPaidNowText,
              moneyText(Math.max(0, bill.grand - received), symbol) + ' will be left owing',
              figures.paidNowRefusal,
            )}
          {mode === 'paid' &&
            method === 'cash' &&
            amountField('Cash received', state.cashText, settle.setCashText, change > 0 ? 'Change ' + moneyText(change, symbol) : '')}
          {mode === 'credit' && (
            <Alert severity="warning">
              The bill is recorded in full and left unpaid. It shows as Credit on the Orders screen and in the day&apos;s reporting until it
              is collected.
            </Alert>
          )}
        </Box>
      </DialogContent>
      <DialogActions>
        <Button startIcon={<PrintIcon />} disabled={busy || lines.length === 0} onClick={() => void settle.printBill()}>
          Print bill
        </Button>
        <Box sx={{ flexGrow: 1 }} />
        <Button onClick={onClose} disabled={busy}>
          Cancel
        </Button>
        <Button
          variant="contained"
          color="success"
          disabled={!figures.canSettle}
          onClick={() => void settle.settle()}
          data-testid="settle-go"
        >
          {figures.caption}
        </Button>
      </DialogActions>
      <VoidDialog
        item={state.voiding}
        busy={busy}
        title={`Take ${state.voiding?.name ?? ''} off the bill`}
        message={
          state.voiding?.kot_number != null
            ? 'This was already cooked, so it stays on the record with the reason and shows in the end-of-day reconciliation.'
            : 'This never went to the kitchen.'
        }
        placeholder="Guest sent it back — too salty"
        onCancel={settle.cancelVoid}
        onConfirm={(reason) => void settle.takeOff(reason)}
      />
    </Dialog>
  );
}
