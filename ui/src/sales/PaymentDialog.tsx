// Taking the payment: the method, cash tendered with the change and quick amounts, and
// Complete Sale. The dialog keeps the method chosen between openings while the screen is
// open; the cash tendered starts empty each time. The focus is where the method's next
// key belongs: in the cash tendered for cash, on Complete Sale for the others, both when
// the dialog opens and when the method is changed, so that Enter completes the sale.
// A digit or a decimal point typed while another method is chosen is a cash amount: it
// chooses Cash and goes into the cash tendered, so F12, the amount and Enter is always a
// cash sale of that tender, whatever the last sale was paid by.

import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { flushSync } from 'react-dom';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { rejectionText } from '../shell/errors';
import { formatAmount } from '../shell/format';
import { itemsCaption, quickCashAmounts, tenderOf, type Payment, type PaymentMethod } from './billingRules';
import { PaymentMethodChoice } from './PaymentMethodChoice';
import { startsCashAmount } from './paymentDialogRules';
import { money } from '../shell/documents/documentText';

export interface PaymentDialogProps {
  open: boolean;
  onClose: () => void;
  grandTotal: number;
  lineCount: number;
  currencySymbol: string;
  /** Sends the sale; rejects with the command's error. */
  onComplete: (payment: Payment) => Promise<void>;
}

export function PaymentDialog({ open, onClose, grandTotal, lineCount, currencySymbol, onComplete }: PaymentDialogProps) {
  const [method, setMethod] = useState<PaymentMethod>('cash');
  const [tenderedText, setTenderedText] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  // Each opening is a new payment: the last customer's cash is not offered to the next.
  const [shownOpen, setShownOpen] = useState(open);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) {
      setTenderedText('');
      setError('');
    }
  }

  const completeRef = useRef<HTMLButtonElement | null>(null);
  const tenderedRef = useRef<HTMLInputElement | null>(null);
  // A method chosen in the dialog (also the one already chosen, pressed again) moves the
  // focus on once the dialog shows it.
  const [choices, setChoices] = useState(0);
  const choose = (next: PaymentMethod) => {
    setMethod(next);
    setChoices((n) => n + 1);
  };
  const choicesSeen = useRef(0);
  useEffect(() => {
    if (choices === choicesSeen.current) return;
    choicesSeen.current = choices;
    (method === 'cash' ? tenderedRef.current : completeRef.current)?.focus();
  }, [choices, method]);

  /**
   * A cash amount typed over another method: Cash is chosen and its field shown and
   * focused before the key's own action, so the browser types the key, and every key
   * after it, into "Amount Tendered" in order.
   */
  const onKeyDown = (event: KeyboardEvent) => {
    if (sending || !startsCashAmount(event, method)) return;
    flushSync(() => {
      setMethod('cash');
      setTenderedText('');
    });
    tenderedRef.current?.focus();
  };

  const tender = tenderOf(tenderedText, grandTotal);
  const cash = method === 'cash';
  const canComplete = !sending && lineCount > 0 && (!cash || tender.acceptable);

  const complete = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canComplete) return;
    setError('');
    setSending(true);
    const payment: Payment = { method };
    if (cash && tender.tendered !== null) {
      payment.amountTendered = tender.tendered;
      payment.change = Math.max(0, tender.tendered - grandTotal);
    }
    try {
      await onComplete(payment);
    } catch (reason) {
      setError(rejectionText(reason, 'Failed to complete sale'));
    } finally {
      setSending(false);
    }
  };

  return (
    <Dialog open={open} onClose={() => !sending && onClose()} maxWidth="xs" fullWidth onKeyDown={onKeyDown}>
      <form onSubmit={complete}>
        <DialogTitle>Payment</DialogTitle>
        <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          {error && (
            <Alert severity="error" data-testid="payment-error">
              {error}
            </Alert>
          )}
          <Box sx={{ textAlign: 'center' }}>
            <Typography variant="h3" sx={{ fontWeight: 700 }} data-testid="payment-total">
              {money(grandTotal, currencySymbol)}
            </Typography>
            <Typography variant="body2" color="text.secondary">
              {itemsCaption(lineCount)}
            </Typography>
          </Box>
          <Divider />
          <Typography variant="subtitle2" component="div">
            Payment Method
          </Typography>
          <PaymentMethodChoice value={method} onChange={choose} />
          {cash && (
            <>
              <TextField
                label="Amount Tendered"
                type="number"
                autoFocus
                inputRef={tenderedRef}
                placeholder={formatAmount(grandTotal)}
                value={tenderedText}
                onChange={(event) => setTenderedText(event.target.value)}
              />
              {tender.change !== null && (
                <Box
                  sx={{
                    bgcolor: 'success.light',
                    color: 'success.contrastText',
                    borderRadius: 1,
                    p: 1.5,
                    display: 'flex',
                    justifyContent: 'space-between',
                  }}
                  data-testid="payment-change"
                >
                  <Typography sx={{ fontWeight: 600 }}>Change</Typography>
                  <Typography sx={{ fontWeight: 700 }}>{money(tender.change, currencySymbol)}</Typography>
                </Box>
              )}
              <Box sx={{ display: 'flex', gap: 1, flexWrap: 'wrap' }}>
                {quickCashAmounts(grandTotal).map((amount) => (
                  <Button key={amount} variant="outlined" size="small" onClick={() => setTenderedText(String(amount))}>
                    {currencySymbol}
                    {amount}
                  </Button>
                ))}
              </Box>
            </>
          )}
        </DialogContent>
        <DialogActions>
          <Button onClick={() => onClose()} disabled={sending}>
            Cancel
          </Button>
          <Button
            type="submit"
            variant="contained"
            size="large"
            disabled={!canComplete}
            // Opened on a method kept from the last sale that takes no cash: Enter completes.
            autoFocus={!cash}
            ref={completeRef}
            sx={{ minWidth: 150 }}
          >
            {sending ? <CircularProgress size={24} color="inherit" /> : 'Complete Sale'}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}
