// The purchases page: purchases of a date range with New Purchase and the printed
// bill, purchase orders with their dialogs, and purchase returns with their debit notes.
import { useCallback, useEffect, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Snackbar from '@mui/material/Snackbar';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { InvoicePreviewDialog } from '../shell/InvoicePreviewDialog';
import { DebitNoteDialog } from './DebitNoteDialog';
import { emptyLine } from './lineRules';
import { OrdersTab } from './OrdersTab';
import { PurchaseDialog } from './PurchaseDialog';
import { PurchaseOrderDialog } from './PurchaseOrderDialog';
import { PurchaseOrderViewDialog } from './PurchaseOrderViewDialog';
import { PurchaseReturnDialog } from './PurchaseReturnDialog';
import {
  debitNoteData,
  defaultRange,
  emptyPurchaseDraft,
  purchaseBillData,
  purchaseRequest,
  type DebitNoteData,
  type OrderStatusFilter,
  type PurchaseBillData,
  type PurchaseDraft,
} from './purchaseRules';
import { PurchasesTab } from './PurchasesTab';
import { ReturnsTab } from './ReturnsTab';
import { type ProductChoice, type VendorParty } from './types';
import type { PurchaseDetail, PurchaseListRow, PurchaseOrder, PurchaseReturn } from '../shell/records';

/** Loads a list into state; a failed load leaves the list as it was. Only the newest request counts. */
function useList<T>(load: () => Promise<T[]>) {
  const [rows, setRows] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    setLoading(true);
    try {
      const reply = await load();
      if (ticket === latest.current) setRows(reply);
    } catch {
      // The rows stay as they were.
    } finally {
      if (ticket === latest.current) setLoading(false);
    }
  }, [load]);
  return { rows, loading, reload };
}

/** The products a purchase's lines name, for their units; one that cannot be read is left out. */
async function productsOfLines(detail: PurchaseDetail | null): Promise<ProductChoice[]> {
  const ids = [...new Set((detail?.items ?? []).map((line) => line.product_id))];
  const found = await Promise.all(ids.map((id) => api.products.getById(id).catch(() => null)));
  return found.filter((p) => p !== null);
}

/** The vendor parties a supplier's name may be, for the bill's vendor details; none when they cannot be read. */
async function vendorsNamed(name: string | null | undefined): Promise<VendorParty[]> {
  if (!name) return [];
  return api.parties.getAll(name, 'vendor').catch(() => []);
}

export function PurchasesPage() {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const symbol = settings.currency_symbol ?? '';
  const [tab, setTab] = useState(0);

  // Purchases tab.
  const [range, setRange] = useState(() => defaultRange(new Date()));
  const loadPurchases = useCallback(() => api.purchases.getAll(range.from, range.to), [range]);
  const purchases = useList<PurchaseListRow>(loadPurchases);
  const [draft, setDraft] = useState<PurchaseDraft>(emptyPurchaseDraft);
  const [purchaseOpen, setPurchaseOpen] = useState(false);
  const [bill, setBill] = useState<PurchaseBillData | null>(null);
  const [opening, setOpening] = useState<number | null>(null);

  // Purchase orders tab.
  const [status, setStatus] = useState<OrderStatusFilter>('');
  const [search, setSearch] = useState('');
  const loadOrders = useCallback(() => api.purchaseOrders.getAll(status), [status]);
  const orders = useList<PurchaseOrder>(loadOrders);
  const [orderDialog, setOrderDialog] = useState<{ open: boolean; order: PurchaseOrder | null }>({ open: false, order: null });
  const [viewOrder, setViewOrder] = useState<PurchaseOrder | null>(null);
  const [notice, setNotice] = useState('');

  // Returns tab.
  const returns = useList<PurchaseReturn>(useCallback(() => api.purchaseReturns.getAll(), []));
  const [returnOpen, setReturnOpen] = useState(false);
  const [debitNote, setDebitNote] = useState<DebitNoteData | null>(null);

  const { reload: reloadPurchases } = purchases;
  const { reload: reloadOrders } = orders;
  const { reload: reloadReturns } = returns;

  useEffect(() => {
    void reloadPurchases();
  }, [reloadPurchases]);
  useEffect(() => {
    void reloadOrders();
  }, [reloadOrders]);
  useEffect(() => {
    void reloadReturns();
  }, [reloadReturns]);

  const newPurchase = () => {
    setDraft((d) => ({ ...d, lines: [...d.lines, emptyLine()] }));
    setPurchaseOpen(true);
  };

  const savePurchase = async () => {
    const request = purchaseRequest(draft, user?.id);
    if (!request) return;
    await api.purchases.create(request);
    setPurchaseOpen(false);
    setDraft(emptyPurchaseDraft);
    void reloadPurchases();
  };

  const viewInvoice = async (row: PurchaseListRow) => {
    setOpening(row.id);
    let detail: PurchaseDetail | null = null;
    try {
      detail = await api.purchases.getById(row.id);
    } catch {
      // The bill is printed from the list row alone.
    }
    setBill(purchaseBillData(row, detail, await vendorsNamed(row.supplier_name), await productsOfLines(detail), settings));
    setOpening(null);
  };

  const updateStatus = async (id: number, next: string) => {
    await api.purchaseOrders.updateStatus(id, next);
    setViewOrder(null);
    void reloadOrders();
  };

  const convert = async (id: number) => {
    if (!user) throw new Error('Sign in again to convert this purchase order.');
    await api.purchaseOrders.convertToPurchase(id, user.id);
    const poNumber = viewOrder?.id === id ? viewOrder.po_number : '';
    setNotice(`${poNumber || 'The purchase order'} was converted into a purchase; its goods are in stock.`);
    setViewOrder(null);
    void reloadOrders();
    void reloadPurchases();
  };

  return (
    <Box>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 1 }}>
        Purchases
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label={`Purchases (${purchases.rows.length})`} />
        <Tab label={`Purchase Orders (${orders.rows.length})`} />
        <Tab label={`Returns (${returns.rows.length})`} />
      </Tabs>

      {tab === 0 && (
        <PurchasesTab
          purchases={purchases.rows}
          loading={purchases.loading}
          from={range.from}
          to={range.to}
          onRange={(from, to) => setRange({ from, to })}
          onNewPurchase={newPurchase}
          onViewInvoice={(row) => void viewInvoice(row)}
          opening={opening}
          currencySymbol={symbol}
        />
      )}
      {tab === 1 && (
        <OrdersTab
          orders={orders.rows}
          loading={orders.loading}
          status={status}
          onStatus={setStatus}
          search={search}
          onSearch={setSearch}
          onNew={() => setOrderDialog({ open: true, order: null })}
          onView={setViewOrder}
          onEdit={(order) => setOrderDialog({ open: true, order })}
          currencySymbol={symbol}
        />
      )}
      {tab === 2 && (
        <ReturnsTab
          returns={returns.rows}
          loading={returns.loading}
          onNew={() => setReturnOpen(true)}
          onPrint={(ret) => setDebitNote(debitNoteData(ret, settings))}
          currencySymbol={symbol}
        />
      )}

      <PurchaseDialog
        open={purchaseOpen}
        draft={draft}
        onDraftChange={setDraft}
        currencySymbol={symbol}
        onCancel={() => setPurchaseOpen(false)}
        onDiscard={() => {
          setPurchaseOpen(false);
          setDraft(emptyPurchaseDraft);
        }}
        onSave={savePurchase}
      />
      <InvoicePreviewDialog open={bill !== null} onClose={() => setBill(null)} type="purchase" purchaseData={bill} />

      <PurchaseOrderDialog
        open={orderDialog.open}
        editOrder={orderDialog.order}
        onClose={() => setOrderDialog({ open: false, order: null })}
        onSaved={() => void reloadOrders()}
      />
      <PurchaseOrderViewDialog
        open={viewOrder !== null}
        order={viewOrder}
        onClose={() => setViewOrder(null)}
        onUpdateStatus={updateStatus}
        onConvertToPurchase={convert}
      />

      <PurchaseReturnDialog
        open={returnOpen}
        onClose={() => setReturnOpen(false)}
        onSaved={() => {
          void reloadReturns();
          void reloadPurchases();
        }}
      />
      <DebitNoteDialog open={debitNote !== null} onClose={() => setDebitNote(null)} data={debitNote} />
      <Snackbar
        open={notice !== ''}
        autoHideDuration={6000}
        onClose={() => setNotice('')}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        <Alert severity="success" variant="filled" onClose={() => setNotice('')} data-testid="purchases-notice">
          {notice}
        </Alert>
      </Snackbar>
    </Box>
  );
}
