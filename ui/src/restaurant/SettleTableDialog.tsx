// Settling a table: the order's live lines, the reserved bill number, discount and
// service charge, how it is paid, then the dine-in sale and the order's close.
// The order is read again before it is billed or its bill printed: a round saved at
// another till meanwhile is shown, never left off the bill.

import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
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
import { useAppSettings, useAuth } from '../accounts';
import type { ReceiptData } from '../sales';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { focusUnlessTyping, isTypingField } from '../shell/focus';
import { formatQuantity } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { fireOrdersChanged, settleSale, type StoredSale } from '../shell/settle';
import { nameCellSx } from '../shell/theme';
import type { TypeAhead } from './orderRules';
import { printTableBill, tableBillPrint } from './printouts';
import { saleToReceiptData } from './saleReceipt';
import {
  amountReceived,
  changeDue,
  linesChanged,
  liveLines,
  mainCaption,
  ORDER_CHANGED,
  moneyText,
  settleBill,
  settleReceipt,
  settleSaleData,
  storedSaleFor,
  subtotalCaption,
  symbolOf,
  taxCaption,
  typeAmount,
  type SaleListEntry,
  type SettleMethod,
  type SettleMode,
} from './settleRules';
import type { SaleDetail, TableOrderItem } from '../shell/records';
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
export default function SettleTableDialog({
  orderId,
  orderNo,
  tableId,
  tableName,
  method,
  onMethodChange,
  typeAhead,
  onClose,
  onSettled,
}: SettleTableDialogProps) {
  const { settings, gstEnabled } = useAppSettings();
  const { user } = useAuth();
  const symbol = symbolOf(settings);

  const [lines, setLines] = useState<TableOrderItem[]>([]);
  const [discountText, setDiscountText] = useState('');
  // Settings are read as they stand when the dialog opens.
  const [serviceText, setServiceText] = useState(() => settings.service_charge_rate || '0');
  const [mode, setMode] = useState<SettleMode>('paid');
  const [cashText, setCashText] = useState('');
  const [paidNowText, setPaidNowText] = useState('');
  const [voiding, setVoiding] = useState<TableOrderItem | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [invoiceNumber, setInvoiceNumber] = useState('');
  const [editingNumber, setEditingNumber] = useState(false);
  const [numberText, setNumberText] = useState('');
  // Both answers are in (or have failed): the bill and its number are known.
  const [orderRead, setOrderRead] = useState(false);
  const [numberRead, setNumberRead] = useState(false);
  const [settleTyped, setSettleTyped] = useState(false);
  const amountRef = useRef<HTMLInputElement | null>(null);
  // A number change still being stored: pressing the main button leaves the field, so
  // settling waits for it and bills under the number it stored.
  const committing = useRef<Promise<string | null> | null>(null);
  // Each press of "change" opens a new edit of the number; a store answering late (the
  // field lost the focus to a print pop-up, say) never closes a later edit.
  const editSession = useRef(0);
  const committingSession = useRef(-1);

  useEffect(() => {
    let current = true;
    api.tableOrders.get(orderId).then(
      (reply) => {
        if (!current) return;
        const order = reply;
        setLines(liveLines(order));
        setOrderRead(true);
      },
      (reason: unknown) => {
        if (!current) return;
        setError(typeof reason === 'string' ? reason : 'Could not load that order.');
        setOrderRead(true);
      },
    );
    api.tableOrders.assignInvoice(orderId).then(
      (number) => {
        if (!current) return;
        setInvoiceNumber(String(number ?? ''));
        setNumberRead(true);
      },
      () => {
        if (!current) return;
        setInvoiceNumber('');
        setNumberRead(true);
      },
    );
    return () => {
      current = false;
    };
  }, [orderId]);

  // The amount field takes the focus, but never from the bill number or any other field
  // being typed in (the order's lines may arrive while it is).
  useEffect(() => {
    if (editingNumber) return;
    const timer = setTimeout(() => focusUnlessTyping(amountRef.current), 120);
    return () => clearTimeout(timer);
  }, [mode, method, lines.length, editingNumber]);

  // Once the bill is known, the keys typed so far go into the amount field (an Enter
  // among them settles) and the focus moves there, in one commit: no key typed
  // meanwhile falls between the kept ones and the field. A cashier who has gone into
  // another field meanwhile keeps the focus there. Only the bill becoming known starts
  // it; the fields are read as they stand then.
  const ready = orderRead && numberRead;
  const takeTypedKeys = useEffectEvent(() => {
    typeAhead.listening = false;
    const keys = typeAhead.keys.splice(0);
    const setAmount = mode === 'partial' ? setPaidNowText : mode === 'paid' && method === 'cash' ? setCashText : null;
    const typed = typeAmount(mode === 'partial' ? paidNowText : cashText, setAmount ? keys : keys.filter((k) => k === 'Enter'));
    if (setAmount) setAmount(typed.text);
    if (!editingNumber) focusUnlessTyping(amountRef.current);
    if (typed.settle) setSettleTyped(true);
  });
  useLayoutEffect(() => {
    if (ready) takeTypedKeys();
  }, [ready]);

  const bill = settleBill(lines, settings, gstEnabled, discountText, serviceText);
  const received = amountReceived(mode, paidNowText, bill.grand);
  const change = changeDue(method, mode, cashText, bill.grand);
  const taxLine = taxCaption(bill, gstEnabled, symbol);

  /** Stores the typed number; answers the number the order now holds, or null when it was refused. */
  const storeNumber = async (session: number): Promise<string | null> => {
    const text = numberText.trim();
    if (text === invoiceNumber) {
      if (session === editSession.current) setEditingNumber(false);
      return invoiceNumber;
    }
    try {
      const stored = String(await api.tableOrders.setInvoice(orderId, numberText));
      setInvoiceNumber(stored);
      if (session === editSession.current) setEditingNumber(false);
      setError('');
      return stored;
    } catch (reason) {
      setError(rejectionText(reason, 'Could not change that number.'));
      return null;
    }
  };

  const commitNumber = () => {
    const session = editSession.current;
    // One store per edit: the field losing the focus again while it is stored adds none.
    if (committing.current && committingSession.current === session) return committing.current;
    const run = storeNumber(session);
    committing.current = run;
    committingSession.current = session;
    void run.finally(() => {
      if (committing.current === run) committing.current = null;
    });
    return run;
  };

  /** The bill's number once a change still being stored has answered; null when it was refused. */
  const numberInUse = (): Promise<string | null> => committing.current ?? Promise.resolve(invoiceNumber);

  const takeOff = async (reason: string) => {
    if (!voiding) return;
    setBusy(true);
    try {
      await api.tableOrders.voidItem(voiding.id, reason, user?.id ?? null);
      const gone = voiding.id;
      setLines((current) => current.filter((line) => line.id !== gone));
      setVoiding(null);
      fireOrdersChanged();
    } catch (failure) {
      setError(rejectionText(failure, 'Could not take that off the bill.'));
    } finally {
      setBusy(false);
    }
  };

  /**
   * The order's lines as stored now. When they differ from those shown, the new ones are
   * shown with their total, the change is said, and null is answered: nothing is billed.
   */
  const linesToBill = async (): Promise<TableOrderItem[] | null> => {
    const stored = liveLines(await api.tableOrders.get(orderId));
    setLines(stored);
    if (!linesChanged(lines, stored)) return stored;
    setError(ORDER_CHANGED);
    return null;
  };

  const printBill = async () => {
    setError('');
    try {
      // Taken before the order is read again: a number change being stored is awaited.
      const numbered = numberInUse();
      if ((await linesToBill()) === null) return;
      const number = await numbered;
      if (number === null) return;
      await printTableBill(
        tableBillPrint({ table_name: tableName, order_no: orderNo }, lines, number === '' ? null : number, bill, settings, gstEnabled),
      );
    } catch (reason) {
      setError(rejectionText(reason, 'Could not print the bill.'));
    }
  };

  /** The sale a settle already stored under this order's number, when its close failed. */
  const findStoredSale = async (invoiceNumber: string): Promise<SaleListEntry | null> => {
    if (invoiceNumber.trim() === '' || tableId === null) return null;
    try {
      // Only the sale under that number is asked for, not every sale since the order opened.
      const sales = await api.sales.getAll(null, null, null, 1, invoiceNumber.trim());
      return storedSaleFor(sales, invoiceNumber, tableId);
    } catch {
      return null;
    }
  };

  const settleNow = async () => {
    if (busy || !user || tableId === null || lines.length === 0) return;
    if (mode === 'partial' && received <= 0) {
      setError('How much did the guest pay?');
      return;
    }
    setBusy(true);
    setError('');
    try {
      const numbered = numberInUse();
      const billed = await linesToBill();
      if (billed === null) return;
      const number = await numbered;
      if (number === null) return;
      // Same bill as shown: the lines read again differ at most in their ids.
      const data = settleSaleData(billed, bill, {
        tableId,
        tableName,
        userId: user.id,
        invoiceNumber: number,
        mode,
        method,
        paidNowText,
      });
      // A store whose answer was lost may have stored the sale all the same: it is
      // found again by its number, so a second settle bills nothing twice.
      const outcome = await settleSale<StoredSale & { detail?: SaleDetail | null }>({
        create: () => api.sales.create(data),
        recover: async () => {
          const stored = await findStoredSale(number);
          if (!stored) return null;
          const detail = await api.sales.getById(stored.id).catch(() => null);
          return { id: stored.id, invoice_number: stored.invoice_number, detail };
        },
        close: (saleId) => api.tableOrders.close(orderId, 'closed', saleId, null),
      });
      if (!outcome.closed) throw outcome.failure;
      const { sale } = outcome;
      const receipt = sale.detail
        ? saleToReceiptData(sale.detail, settings, symbol)
        : settleReceipt(billed, bill, sale.invoice_number, method, cashText, change, settings, new Date(), received);
      onSettled(receipt);
    } catch (failure) {
      setError(rejectionText(failure, 'Could not settle that table.'));
    } finally {
      setBusy(false);
    }
  };

  // An Enter typed before the dialog was ready settles once the typed amount is shown,
  // with the bill as it stands then.
  const settleAsTyped = useEffectEvent(() => void settleNow());
  useEffect(() => {
    if (!settleTyped) return;
    setSettleTyped(false);
    settleAsTyped();
  }, [settleTyped]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || event.shiftKey || busy || voiding || editingNumber) return;
    event.preventDefault();
    void settleNow();
  };

  const amountField = (label: string, value: string, onChange: (text: string) => void, hint: string) => (
    <TextField
      label={label}
      value={value}
      inputRef={amountRef}
      onChange={(event) => onChange(event.target.value)}
      helperText={hint || ' '}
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
              value={numberText}
              onChange={(event) => setNumberText(event.target.value)}
              onBlur={() => void commitNumber()}
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  event.stopPropagation();
                  (event.target as HTMLInputElement).blur();
                } else if (event.key === 'Escape') {
                  event.preventDefault();
                  event.stopPropagation();
                  setEditingNumber(false);
                }
              }}
            />
          ) : (
            <>
              <Typography sx={{ typography: 'mono' }} data-testid="settle-number">
                {invoiceNumber || 'No number yet'}
              </Typography>
              <Button
                size="small"
                onClick={() => {
                  editSession.current += 1;
                  setNumberText(invoiceNumber);
                  setEditingNumber(true);
                }}
              >
                change
              </Button>
            </>
          )}
        </Box>
        {error && (
          <Alert severity="error" onClose={() => setError('')} sx={{ mb: 2 }} data-testid="settle-error">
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
                      <IconButton size="small" aria-label="Take off the bill" disabled={busy} onClick={() => setVoiding(line)}>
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
              value={discountText}
              onChange={(event) => setDiscountText(event.target.value)}
              slotProps={{ input: { startAdornment: <InputAdornment position="start">{symbol}</InputAdornment> } }}
            />
            <TextField
              label="Service charge"
              size="small"
              {...prefilledField}
              sx={{ width: 150 }}
              value={serviceText}
              onChange={(event) => setServiceText(event.target.value)}
              slotProps={{ input: { endAdornment: <InputAdornment position="end">%</InputAdornment> } }}
            />
          </Box>
          <Box sx={{ textAlign: 'right' }}>
            <Typography variant="body2" data-testid="settle-subtotal">
              {subtotalCaption(bill, symbol)}
            </Typography>
            {taxLine && (
              <Typography variant="caption" color="text.secondary">
                {taxLine}
              </Typography>
            )}
            <Typography sx={{ typography: 'mono', fontWeight: 700, fontSize: '1.8rem' }} data-testid="settle-grand">
              {moneyText(bill.grand, symbol)}
            </Typography>
          </Box>
        </Box>

        <FormLabel sx={{ display: 'block', mt: 2 }}>How is it being settled?</FormLabel>
        <RadioGroup row value={mode} onChange={(event) => setMode(event.target.value as SettleMode)}>
          <FormControlLabel value="paid" control={<Radio />} label="Paid in full" />
          <FormControlLabel value="partial" control={<Radio />} label="Part paid" />
          <FormControlLabel value="credit" control={<Radio />} label="Credit" />
        </RadioGroup>
        {mode !== 'credit' && (
          <>
            <FormLabel sx={{ display: 'block', mt: 1 }}>Payment method</FormLabel>
            <RadioGroup row value={method} onChange={(event) => onMethodChange(event.target.value as SettleMethod)}>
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
              paidNowText,
              setPaidNowText,
              moneyText(Math.max(0, bill.grand - received), symbol) + ' will be left owing',
            )}
          {mode === 'paid' &&
            method === 'cash' &&
            amountField('Cash received', cashText, setCashText, change > 0 ? 'Change ' + moneyText(change, symbol) : '')}
          {mode === 'credit' && (
            <Alert severity="warning">
              The bill is recorded in full and left unpaid. It shows as Credit on the Orders screen and in the day&apos;s reporting until it
              is collected.
            </Alert>
          )}
        </Box>
      </DialogContent>
      <DialogActions>
        <Button startIcon={<PrintIcon />} disabled={busy || lines.length === 0} onClick={() => void printBill()}>
          Print bill
        </Button>
        <Box sx={{ flexGrow: 1 }} />
        <Button onClick={onClose} disabled={busy}>
          Cancel
        </Button>
        <Button
          variant="contained"
          color="success"
          disabled={busy || lines.length === 0}
          onClick={() => void settleNow()}
          data-testid="settle-go"
        >
          {mainCaption(mode, received, bill.grand, symbol)}
        </Button>
      </DialogActions>
      <VoidDialog
        item={voiding}
        busy={busy}
        title={`Take ${voiding?.name ?? ''} off the bill`}
        message={
          voiding?.kot_number != null
            ? 'This was already cooked, so it stays on the record with the reason and shows in the end-of-day reconciliation.'
            : 'This never went to the kitchen.'
        }
        placeholder="Guest sent it back — too salty"
        onCancel={() => setVoiding(null)}
        onConfirm={(reason) => void takeOff(reason)}
      />
    </Dialog>
  );
}
