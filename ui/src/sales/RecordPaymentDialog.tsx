// A further payment against a bill not yet paid in full, with what has been paid so far.

import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import InputAdornment from '@mui/material/InputAdornment';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { focusUnlessTyping } from '../shell/focus';
import { formatAmount, formatDateTime } from '../shell/format';
import { focusPrefilled, prefilledField } from '../shell/prefilled';
import type { PaymentMethod } from './billingRules';
import { PaymentMethodChoice } from './PaymentMethodChoice';
import {
  amountHelp,
  amountProblem,
  amountTyped,
  methodLabel,
  NO_AMOUNT,
  owedText,
  referenceToSend,
  takeButtonText,
  type PaymentSummary,
} from './paymentRules';

export interface RecordPaymentDialogProps {
  open: boolean;
  saleId: number | null | undefined;
  tableName?: string;
  onClose: () => void;
  onRecorded: () => void;
}

const FOCUS_DELAY_MS = 120;

function Figure({ label, value, emphasis }: { label: string; value: string; emphasis?: 'owed' | 'settled' }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'baseline' }}>
      <Typography variant="body2" color="text.secondary">
        {label}
      </Typography>
      <Typography
        sx={{
          typography: 'mono',
          fontWeight: emphasis ? 700 : 500,
          fontSize: emphasis ? 24 : 16,
          color: emphasis === 'owed' ? 'error.main' : emphasis === 'settled' ? 'success.main' : undefined,
        }}
      >
        {value}
      </Typography>
    </Box>
  );
}

export function RecordPaymentDialog({ open, saleId, tableName, onClose, onRecorded }: RecordPaymentDialogProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const prefix = settings.currency_symbol || '₹';
  const [summary, setSummary] = useState<PaymentSummary | null>(null);
  const [amount, setAmount] = useState('');
  const [method, setMethod] = useState<PaymentMethod>('cash');
  const [reference, setReference] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const amountRef = useRef<HTMLInputElement | null>(null);
  const busyRef = useRef(false);

  // The dialog's own opening focus may land after the field's: it is taken back a
  // moment later, unless the cashier is typing elsewhere meanwhile.
  const focusAmount = () => {
    setTimeout(() => focusUnlessTyping(amountRef.current), FOCUS_DELAY_MS);
  };

  // Each new summary puts what is owed in the field, selected: a typed amount replaces
  // it, Enter alone takes it.
  useLayoutEffect(() => {
    if (open && summary) focusPrefilled(amountRef.current);
  }, [open, summary]);

  useEffect(() => {
    if (!open || saleId === null || saleId === undefined) return;
    let current = true;
    setError('');
    setReference('');
    setMethod('cash');
    focusAmount();
    api.sales.paymentSummary(saleId).then(
      (reply) => {
        if (!current) return;
        const next = reply;
        setSummary(next);
        setAmount(owedText(next.due));
        focusAmount();
      },
      (reason) => {
        if (current) setError(typeof reason === 'string' ? reason : 'Could not load that bill.');
      },
    );
    return () => {
      current = false;
    };
  }, [open, saleId]);

  const take = async () => {
    if (busyRef.current) return;
    const value = amountTyped(amount);
    if (saleId === null || saleId === undefined || value <= 0) {
      setError(NO_AMOUNT);
      return;
    }
    // Said under the field; nothing is sent.
    if (amountProblem(amount) !== '') return;
    busyRef.current = true;
    setBusy(true);
    setError('');
    try {
      const next = await api.sales.recordPayment(saleId, value, method, referenceToSend(reference), null, user ? user.id : null);
      setSummary(next);
      setAmount(owedText(next.due));
      setReference('');
      onRecorded();
      if (next.due <= 0) onClose();
      else focusAmount();
    } catch (reason) {
      setError(rejectionText(reason, 'Could not record that payment.'));
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || busyRef.current) return;
    event.preventDefault();
    void take();
  };

  const owed = summary ? summary.due : 0;
  const entered = amountTyped(amount);
  const problem = amountProblem(amount);

  return (
    <Dialog
      open={open}
      onClose={() => {
        if (!busy) onClose();
      }}
      maxWidth="xs"
      fullWidth
      onKeyDown={onKeyDown}
    >
      <DialogTitle sx={{ pb: 0.5 }}>
        <Typography component="span" variant="h6" sx={{ fontWeight: 700, display: 'block' }}>
          Record payment
        </Typography>
        <Typography component="span" variant="caption" color="text.secondary" sx={{ display: 'block' }}>
          {summary?.invoice_number ?? ''}
          {tableName ? ` · Table ${tableName}` : ''}
        </Typography>
      </DialogTitle>
      <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 1.5 }}>
        {error && (
          <Alert severity="error" onClose={() => setError('')} data-testid="record-payment-error">
            {error}
          </Alert>
        )}
        {summary && (
          <Box sx={{ display: 'flex', flexDirection: 'column', gap: 0.5 }} data-testid="payment-position">
            <Figure label="Bill" value={prefix + formatAmount(summary.total)} />
            <Figure label="Paid so far" value={prefix + formatAmount(summary.paid)} />
            {summary.credited > 0 && <Figure label="Returned (credit notes)" value={prefix + formatAmount(summary.credited)} />}
            <Figure label="Still owed" value={prefix + formatAmount(summary.due)} emphasis={summary.due > 0 ? 'owed' : 'settled'} />
          </Box>
        )}
        {summary && summary.payments.length > 0 && (
          <>
            <Divider />
            <Typography variant="subtitle2">Received</Typography>
            <Table size="small">
              <TableBody>
                {summary.payments.map((payment) => (
                  <TableRow key={payment.id}>
                    <TableCell sx={{ px: 0.5 }}>{formatDateTime(payment.created_at)}</TableCell>
                    <TableCell sx={{ px: 0.5 }}>
                      {methodLabel(payment.method)}
                      {payment.reference && (
                        <Typography variant="caption" color="text.secondary" component="div">
                          {payment.reference}
                        </Typography>
                      )}
                    </TableCell>
                    <TableCell align="right" sx={{ px: 0.5, typography: 'mono' }}>
                      {prefix}
                      {formatAmount(payment.amount)}
                    </TableCell>
                  </TableRow>
                ))}
              </TableBody>
            </Table>
          </>
        )}
        {summary && owed <= 0 && <Alert severity="success">This bill is settled in full.</Alert>}
        {summary && owed > 0 && (
          <>
            <Divider />
            <TextField
              label="Amount received"
              value={amount}
              inputRef={amountRef}
              {...prefilledField}
              onChange={(event) => setAmount(event.target.value)}
              error={problem !== ''}
              helperText={problem || amountHelp(amount, owed, prefix) || ' '}
              slotProps={{
                input: { startAdornment: <InputAdornment position="start">{prefix}</InputAdornment> },
                htmlInput: { inputMode: 'decimal', autoComplete: 'off' },
              }}
            />
            <PaymentMethodChoice value={method} onChange={setMethod} size="small" />
            {method !== 'cash' && (
              <TextField
                label="Reference"
                placeholder="UTR, cheque or slip number"
                size="small"
                value={reference}
                onChange={(event) => setReference(event.target.value)}
              />
            )}
          </>
        )}
      </DialogContent>
      <DialogActions>
        <Button onClick={() => onClose()} disabled={busy}>
          Close
        </Button>
        {summary && owed > 0 && (
          <Button variant="contained" onClick={() => void take()} disabled={busy || entered <= 0 || problem !== ''}>
            {busy ? <CircularProgress size={20} color="inherit" /> : takeButtonText(amount, prefix)}
          </Button>
        )}
      </DialogActions>
    </Dialog>
  );
}
