// The restaurant's order book: the table orders of a range with every order still
// running, their totals, and from each row its lines, its bill or receipt, a
// payment against a credit bill, and the running order's own actions.

import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import AccountBalanceWalletIcon from '@mui/icons-material/AccountBalanceWallet';
import BlockIcon from '@mui/icons-material/Block';
import EditIcon from '@mui/icons-material/Edit';
import PaymentIcon from '@mui/icons-material/Payment';
import PrintIcon from '@mui/icons-material/Print';
import ReceiptIcon from '@mui/icons-material/Receipt';
import RefreshIcon from '@mui/icons-material/Refresh';
import SendIcon from '@mui/icons-material/Send';
import VisibilityIcon from '@mui/icons-material/Visibility';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';
import { useAppSettings } from '../accounts';
import { RecordPaymentDialog, type ReceiptData } from '../sales';
import { ReceiptDialog } from '../shell/documents/ReceiptDialog';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { formatDateTime, formatQuantity } from '../shell/format';
import { DateField } from '../shell/DateField';
import { actionsAtTheEdgeSx, nameCellSx } from '../shell/theme';
import { fireOrdersChanged } from '../shell/settle';
import { useRestaurantOrders } from './orderContext';
import {
  cancelText,
  emptyListText,
  filterLabel,
  kindLook,
  kindOf,
  kotText,
  liveLines,
  orderLabel,
  orderTotals,
  ORDER_FILTERS,
  reasonToSend,
  rowActions,
  rowValue,
  rupees,
  shownOrders,
  tableBillOptions,
  tablesWord,
  viewCaption,
  viewFooter,
  type OrderFilter,
  type TableOrderSummary,
} from './orderBookRules';
import { printKitchenTicket, printTableBill, tableBillPrint } from './printouts';
import { todayRange } from './reportRules';
import { saleToReceiptData } from './saleReceipt';
import { computeTableBill } from './tableBill';
import type { TableOrderItem } from '../shell/records';
import { useOrdersChanged } from './screenHooks';
import { TableNotice } from '../shell/ListStates';
import { DocumentNumber } from '../shell/widgets';
import { accentFor } from '../shell/theme';

function KindChip({ row }: { row: TableOrderSummary }) {
  const kind = kindOf(row);
  const look = kindLook(kind);
  return (
    <Chip
      size="small"
      label={look.label}
      color={look.colour}
      variant={kind === 'running' ? 'filled' : 'outlined'}
      data-testid="kind-chip"
    />
  );
}

function ActionButton({
  title,
  onClick,
  disabled,
  colour,
  children,
}: {
  title: string;
  onClick: () => void;
  disabled?: boolean;
  colour?: 'primary' | 'success' | 'error' | 'warning';
  children: ReactNode;
}) {
  return (
    <Tooltip title={title}>
      <span>
        <IconButton size="small" color={colour} aria-label={title} disabled={disabled} onClick={onClick}>
          {children}
        </IconButton>
      </span>
    </Tooltip>
  );
}

function ViewDialog({ view, onClose }: { view: { row: TableOrderSummary; lines: TableOrderItem[] } | null; onClose: () => void }) {
  if (!view) return null;
  const { row, lines } = view;
  return (
    <Dialog open onClose={onClose} maxWidth="md" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        Order {orderLabel(row)} — Table {row.table_name}
        <KindChip row={row} />
      </DialogTitle>
      {/* A long order scrolls here: the keyboard reaches the box to scroll it. */}
      <DialogContent tabIndex={0} role="region" aria-label="What was on this order">
        <Typography variant="caption" color="text.secondary" component="div" sx={{ mb: 1 }}>
          {viewCaption(row, formatDateTime)}
        </Typography>
        {row.notes && (
          <Alert severity="info" sx={{ mb: 1 }}>
            {row.notes}
          </Alert>
        )}
        <Table size="small" data-testid="view-lines">
          <TableHead>
            <TableRow>
              <TableCell>Item</TableCell>
              <TableCell align="center">KOT</TableCell>
              <TableCell align="right">Qty</TableCell>
              <TableCell align="right">Value</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {lines.map((line) => {
              const struck = line.voided_at ? { textDecoration: 'line-through', color: 'text.disabled' } : {};
              return (
                <TableRow key={line.id}>
                  <TableCell sx={{ ...nameCellSx, ...struck }}>
                    {line.name}
                    {line.is_bar && <Chip size="small" variant="outlined" label="Bar" sx={{ ml: 1 }} />}
                    {line.void_reason && (
                      <Typography variant="caption" color="error" component="div">
                        Taken off: {line.void_reason}
                      </Typography>
                    )}
                  </TableCell>
                  <TableCell align="center" sx={struck}>
                    {line.kot_number === null ? '—' : `#${line.kot_number}`}
                  </TableCell>
                  <TableCell align="right" sx={struck}>
                    {formatQuantity(line.quantity)}
                  </TableCell>
                  <TableCell align="right" sx={struck}>
                    {rupees(line.price * line.quantity)}
                  </TableCell>
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
        <Divider sx={{ my: 1 }} />
        <Box sx={{ display: 'flex', justifyContent: 'space-between' }}>
          <Typography variant="body2">{viewFooter(row)}</Typography>
          <Typography variant="body2" sx={{ fontWeight: 700 }}>
            {rupees(rowValue(row))}
          </Typography>
        </Box>
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Close</Button>
      </DialogActions>
    </Dialog>
  );
}

export function OrdersPage() {
  const theme = useTheme();
  const { settings, gstEnabled } = useAppSettings();
  const kotEnabled = settings.kot_enabled === 'true';
  const barEnabled = settings.bar_enabled === 'true';
  const { open, settle } = useRestaurantOrders();
  const [range, setRange] = useState(() => todayRange(new Date()));
  const [rows, setRows] = useState<TableOrderSummary[]>([]);
  const [filter, setFilter] = useState<OrderFilter>('all');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [cancelling, setCancelling] = useState<TableOrderSummary | null>(null);
  const [reason, setReason] = useState('');
  const [cancelError, setCancelError] = useState('');
  const [view, setView] = useState<{ row: TableOrderSummary; lines: TableOrderItem[] } | null>(null);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const [paying, setPaying] = useState<TableOrderSummary | null>(null);
  const mounted = useRef(true);
  const rangeRef = useRef(range);
  rangeRef.current = range;

  const load = useCallback(async () => {
    try {
      const { from, to } = rangeRef.current;
      const reply = await api.tableOrders.list(from, to);
      if (mounted.current) setRows(reply ?? []);
    } catch (reason) {
      if (mounted.current) setError(rejectionText(reason, 'Could not load the orders.'));
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  useOrdersChanged(useCallback(() => void load(), [load]));

  useEffect(() => {
    void load();
  }, [range.from, range.to, load]);

  const viewOrder = async (row: TableOrderSummary) => {
    try {
      const order = await api.tableOrders.get(row.id);
      if (!order) throw new Error('');
      setView({ row, lines: order.items });
    } catch (reason) {
      setError(rejectionText(reason, 'Could not open that order.'));
    }
  };

  const print = async (row: TableOrderSummary) => {
    setError('');
    try {
      if (row.sale_id !== null) {
        const sale = await api.sales.getById(row.sale_id);
        if (!sale) {
          setError('That bill is no longer in the ledger.');
          return;
        }
        setReceipt(saleToReceiptData(sale, settings, settings.currency_symbol || '₹'));
        return;
      }
      const order = await api.tableOrders.get(row.id);
      const lines = liveLines(order?.items ?? []);
      if (lines.length === 0) {
        setError('There is nothing on that order to print.');
        return;
      }
      const invoice = await api.tableOrders.assignInvoice(row.id);
      const bill = computeTableBill(lines, tableBillOptions(settings, gstEnabled));
      await printTableBill(tableBillPrint(row, lines, invoice, bill, settings, gstEnabled));
      void load();
    } catch (reason) {
      setError(rejectionText(reason, 'Could not print that.'));
    }
  };

  const send = async (row: TableOrderSummary) => {
    setError('');
    setBusy(true);
    try {
      const sent = await api.tableOrders.sendKot(row.id);
      printKitchenTicket({
        kotNumber: sent.kot_number,
        tableName: row.table_name,
        items: sent.items.map((line) => ({ name: line.name, code: line.code, quantity: line.quantity, is_bar: line.is_bar })),
        barSeparate: barEnabled,
      });
      await load();
      fireOrdersChanged();
    } catch (reason) {
      setError(rejectionText(reason, 'Could not send that to the kitchen.'));
    } finally {
      setBusy(false);
    }
  };

  const confirmCancel = async () => {
    if (!cancelling) return;
    setError('');
    setCancelError('');
    setBusy(true);
    try {
      await api.tableOrders.close(cancelling.id, 'cancelled', null, reasonToSend(reason));
      setCancelling(null);
      setReason('');
      await load();
      fireOrdersChanged();
    } catch (failure) {
      const text = rejectionText(failure, 'Could not cancel that table.');
      setError(text);
      setCancelError(text);
    } finally {
      setBusy(false);
    }
  };

  const totals = orderTotals(rows);
  const shown = shownOrders(rows, filter);
  const columns = kotEnabled ? 10 : 9;

  return (
    <Box>
      <Box sx={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 1, mb: 1 }}>
        <Typography variant="h5" component="h1" sx={{ fontWeight: 600, flexGrow: 1 }}>
          Orders
        </Typography>
        <DateField label="From" value={range.from} onChange={(from) => setRange((r) => ({ ...r, from }))} />
        <DateField label="To" value={range.to} onChange={(to) => setRange((r) => ({ ...r, to }))} />
        <Tooltip title="Refresh">
          <IconButton size="small" aria-label="Refresh" onClick={() => void load()}>
            <RefreshIcon fontSize="small" />
          </IconButton>
        </Tooltip>
        <Button size="small" variant="contained" onClick={() => open(null)}>
          Take order (F2)
        </Button>
      </Box>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 2, mb: 1, color: 'text.secondary' }} data-testid="order-totals">
        <Typography variant="body2" data-testid="total-running">
          Running <b>{rupees(totals.running)}</b> on {totals.tablesRunning}
          {tablesWord(totals.tablesRunning)}
        </Typography>
        <Typography variant="body2" data-testid="total-taken">
          Taken <b style={{ color: accentFor(theme, '#2E7D32') }}>{rupees(totals.taken)}</b>
        </Typography>
        <Typography variant="body2" data-testid="total-owed">
          Owed <b style={{ color: accentFor(theme, '#D32F2F') }}>{rupees(totals.owed)}</b>
        </Typography>
        <Typography variant="body2" data-testid="total-cancelled">
          Cancelled <b>{rupees(totals.cancelled)}</b>
        </Typography>
      </Box>
      <ToggleButtonGroup
        size="small"
        exclusive
        value={filter}
        onChange={(_, value: OrderFilter | null) => {
          if (value) setFilter(value);
        }}
        sx={{ mb: 1 }}
      >
        {ORDER_FILTERS.map((f) => (
          <ToggleButton key={f.filter} value={f.filter} sx={{ textTransform: 'none' }}>
            {filterLabel(rows, f.filter, f.label)}
          </ToggleButton>
        ))}
      </ToggleButtonGroup>
      {error !== '' && (
        <Alert severity="error" onClose={() => setError('')} sx={{ mb: 1 }} data-testid="orders-error">
          {error}
        </Alert>
      )}
      {/* Scrolls sideways on its own when the window is too narrow, the actions staying in view. */}
      <Box sx={{ overflowX: 'auto' }}>
        {/* Ten columns: a little less padding still, so that they fit at 1024 px beside the actions. */}
        <Table size="small" data-testid="orders-table" sx={{ ...actionsAtTheEdgeSx, '& th, & td': { px: 0.75 } }}>
          <TableHead>
            <TableRow>
              <TableCell>Order</TableCell>
              <TableCell>Table</TableCell>
              <TableCell>Opened</TableCell>
              {kotEnabled && <TableCell>KOT</TableCell>}
              <TableCell align="right">Items</TableCell>
              <TableCell align="right">Plates</TableCell>
              <TableCell align="right">Value</TableCell>
              <TableCell>Invoice</TableCell>
              <TableCell align="center">Status</TableCell>
              <TableCell align="right">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {shown.length === 0 && <TableNotice columns={columns} testId="notice-row" text={emptyListText(rows.length)} />}
            {shown.map((row) => {
              const actions = rowActions(row, kotEnabled);
              return (
                <TableRow key={row.id} hover data-testid="order-row">
                  <TableCell sx={{ typography: 'mono', fontWeight: 700 }}>{orderLabel(row)}</TableCell>
                  <TableCell sx={{ fontWeight: 700 }}>{row.table_name}</TableCell>
                  <TableCell sx={{ fontSize: 12, color: 'text.secondary', whiteSpace: 'nowrap' }}>
                    {formatDateTime(row.opened_at)}
                  </TableCell>
                  {kotEnabled && (
                    <TableCell sx={{ typography: 'mono', fontSize: 12 }}>
                      {kotText(row)}
                      {row.pending > 0 && <Chip size="small" color="warning" label={`${row.pending} to send`} sx={{ ml: 1 }} />}
                    </TableCell>
                  )}
                  <TableCell align="right">{row.items}</TableCell>
                  <TableCell align="right">{formatQuantity(row.plates)}</TableCell>
                  <TableCell align="right">
                    <b>{rupees(rowValue(row))}</b>
                    {row.voided_value > 0 && (
                      <Typography variant="caption" color="text.secondary" component="div">
                        {rupees(row.voided_value)} off
                      </Typography>
                    )}
                  </TableCell>
                  <TableCell sx={{ typography: 'mono', fontSize: 12 }}>
                    <DocumentNumber text={row.invoice_number ?? '—'} />
                  </TableCell>
                  <TableCell align="center">
                    <KindChip row={row} />
                  </TableCell>
                  <TableCell align="right">
                    <ActionButton title="What was on this order" onClick={() => void viewOrder(row)}>
                      <VisibilityIcon fontSize="small" />
                    </ActionButton>
                    {actions.print === 'reprint' ? (
                      <ActionButton title="Reprint the receipt" disabled={!actions.printEnabled} onClick={() => void print(row)}>
                        <PrintIcon fontSize="small" />
                      </ActionButton>
                    ) : (
                      <ActionButton title="Print the bill for the guest" disabled={!actions.printEnabled} onClick={() => void print(row)}>
                        <ReceiptIcon fontSize="small" />
                      </ActionButton>
                    )}
                    {actions.recordPayment && (
                      <ActionButton title="Record a payment against this bill" colour="warning" onClick={() => setPaying(row)}>
                        <AccountBalanceWalletIcon fontSize="small" />
                      </ActionButton>
                    )}
                    {actions.running && (
                      <>
                        <ActionButton title="Add or change items" onClick={() => open(row.table_id)}>
                          <EditIcon fontSize="small" />
                        </ActionButton>
                        {actions.send && (
                          <ActionButton
                            title="Send the new items to the kitchen"
                            colour="primary"
                            disabled={busy}
                            onClick={() => void send(row)}
                          >
                            <SendIcon fontSize="small" />
                          </ActionButton>
                        )}
                        <ActionButton
                          title="Take payment"
                          colour="success"
                          disabled={busy || !actions.takePaymentEnabled}
                          onClick={() =>
                            settle({ orderId: row.id, orderNo: row.order_no, tableId: row.table_id, tableName: row.table_name })
                          }
                        >
                          <PaymentIcon fontSize="small" />
                        </ActionButton>
                        <ActionButton
                          title="Cancel this table"
                          colour="error"
                          disabled={busy}
                          onClick={() => {
                            setReason('');
                            setCancelError('');
                            setCancelling(row);
                          }}
                        >
                          <BlockIcon fontSize="small" />
                        </ActionButton>
                      </>
                    )}
                  </TableCell>
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
      </Box>

      <ViewDialog view={view} onClose={() => setView(null)} />

      <Dialog open={cancelling !== null} onClose={() => setCancelling(null)} maxWidth="xs" fullWidth>
        <DialogTitle>Cancel this table</DialogTitle>
        <DialogContent>
          <Typography variant="body2" sx={{ mb: 2 }}>
            {cancelling ? cancelText(cancelling) : ''}
          </Typography>
          {/* The refusal also shows here, where the user acted, not only behind the dialog. */}
          {cancelError !== '' && (
            <Alert severity="error" sx={{ mb: 2 }} data-testid="cancel-error">
              {cancelError}
            </Alert>
          )}
          <Box
            component="form"
            onSubmit={(event) => {
              event.preventDefault();
              if (!busy) void confirmCancel();
            }}
          >
            <TextField
              label="Reason"
              placeholder="Guests left without ordering"
              value={reason}
              onChange={(e) => setReason(e.target.value)}
              autoFocus
              fullWidth
            />
          </Box>
        </DialogContent>
        <DialogActions>
          <Button onClick={() => setCancelling(null)}>Keep it open</Button>
          <Button variant="contained" color="error" disabled={busy} onClick={() => void confirmCancel()}>
            Cancel table
          </Button>
        </DialogActions>
      </Dialog>

      <ReceiptDialog open={receipt !== null} data={receipt} onClose={() => setReceipt(null)} settings={settings} gstEnabled={gstEnabled} />
      <RecordPaymentDialog
        open={paying !== null}
        saleId={paying?.sale_id ?? null}
        tableName={paying?.table_name}
        onClose={() => setPaying(null)}
        onRecorded={() => void load()}
      />
    </Box>
  );
}
