// The counter screen: codes and product cards on the left, the bill on the right; hold
// and resume bills, take the payment, and hand over the receipt or the tax invoice.
// F12 charges. After any of the screen's controls and once any of its dialogs has
// closed, the code field has the focus again, so the next scan lands.

import { useCallback, useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router-dom';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Snackbar from '@mui/material/Snackbar';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { InvoicePreviewDialog } from '../shell/InvoicePreviewDialog';
import { fireOrdersChanged, settleNotice, settleSale, TABLE_NOT_RELEASED } from '../shell/settle';
import {
  AUTO_HELD_LABEL,
  canAddProduct,
  canChargeCart,
  counterHeldBills,
  holdLabel,
  interstateFor,
  invoiceData,
  lineFromProduct,
  receiptData,
  salePayload,
  snapshotOf,
  type HeldBill,
  type Payment,
  type Product,
  type ReceiptData,
  type SalesInvoiceData,
} from './billingRules';
import { CartPanel } from './CartPanel';
import { useCart } from './CartContext';
import { CodeEntry, type CodeEntryHandle } from './CodeEntry';
import { HeldBillsDialog, HeldBillStrip, HoldDialog } from './HeldBills';
import { contactOfCartCustomer, customerIdForParty } from './partyCustomer';
import { PaymentDialog } from './PaymentDialog';
import { ProductGrid } from './ProductGrid';
import { ReceiptDialog } from '../shell/documents/ReceiptDialog';
import { isChargeKey } from './tillKeys';
import { BackToCode, useAfterClose } from './tillFocus';

type Receipt = ReceiptData & { invoice: SalesInvoiceData };

export function BillingPage() {
  const { settings, gstEnabled } = useAppSettings();
  const { user } = useAuth();
  const cart = useCart();
  const [searchParams] = useSearchParams();
  const [heldBills, setHeldBills] = useState<HeldBill[]>([]);
  const [paymentOpen, setPaymentOpen] = useState(false);
  const [receipt, setReceipt] = useState<Receipt | null>(null);
  const [receiptOpen, setReceiptOpen] = useState(false);
  const [invoice, setInvoice] = useState<SalesInvoiceData | null>(null);
  const [holdOpen, setHoldOpen] = useState(false);
  const [heldListOpen, setHeldListOpen] = useState(false);
  const [message, setMessage] = useState('');
  const [failure, setFailure] = useState('');
  // Counts the sales made here: the product cards read their stock again after each.
  const [salesMade, setSalesMade] = useState(0);
  const sym = settings.currency_symbol ?? '';

  const { addItem, setPriceIncludesGst, setAutoRoundOff, setIsInterstate } = cart;
  const customerRef = useRef(cart.customer);
  customerRef.current = cart.customer;
  const codeEntryRef = useRef<CodeEntryHandle | null>(null);
  const focusCode = useCallback(() => codeEntryRef.current?.focus(), []);

  // Any dialog of the screen put away hands the focus back to the code field, not to
  // its opener: the payment going on to the receipt, or the receipt to the invoice, is
  // one dialog after another.
  const saleShown = receiptOpen || invoice !== null;
  useAfterClose(paymentOpen || saleShown || holdOpen || heldListOpen, focusCode);

  // F12 charges from anywhere on the screen, but not over a dialog.
  // A discount that cannot be given keeps the bill from being charged: its field says why.
  const canCharge = canChargeCart(cart) && !paymentOpen && !saleShown && !holdOpen && !heldListOpen;
  useEffect(() => {
    if (!canCharge) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (!isChargeKey(event)) return;
      // A dialog of the cart's own (a new customer) keeps its keys.
      if (event.target instanceof Element && event.target.closest('[role="dialog"]')) return;
      event.preventDefault();
      setPaymentOpen(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [canCharge]);

  const loadHeldBills = useCallback(() => {
    return api.heldBills.getAll().then((rows) => setHeldBills(counterHeldBills(rows)));
  }, []);

  useEffect(() => {
    void loadHeldBills();
  }, [loadHeldBills]);

  // The flags follow the settings; the interstate flag is worked out again for the
  // customer who stays chosen while the screen was away.
  useEffect(() => {
    setPriceIncludesGst(settings.price_includes_gst === 'true');
    setAutoRoundOff(settings.auto_round_off !== 'false');
    setIsInterstate(interstateFor(settings, customerRef.current));
  }, [settings, setPriceIncludesGst, setAutoRoundOff, setIsInterstate]);

  // While a held bill is being resumed over a cart that is first held, the resumed bill
  // is not in the cart yet: a product added meanwhile (a scan typed at once) waits for it,
  // so it lands on the bill the cashier now sees, not on the cart being put away.
  const resuming = useRef<Promise<void> | null>(null);

  const addProduct = useCallback(
    (product: Product, quantity = 1) => {
      if (!canAddProduct(product)) return;
      const line = lineFromProduct(product);
      if (resuming.current) void resuming.current.then(() => addItem(line, quantity));
      else addItem(line, quantity);
    },
    [addItem],
  );

  const hold = async (label: string) => {
    if (!user) return;
    await api.heldBills.create({ label, user_id: user.id, items_json: cart.getCartState() });
  };

  const holdCurrent = async (typed: string) => {
    if (!user) return;
    await hold(holdLabel(typed, Date.now()));
    cart.clearCart();
    setHoldOpen(false);
    void loadHeldBills();
    setMessage('Bill held successfully');
  };

  /**
   * Resumes a held bill. The focus is back in the code field at once, before any answer,
   * so the next scan lands there whatever the machine's pace: an empty cart takes the
   * bill at once; a cart with lines is first held as "Auto-held", and what is added
   * meanwhile waits for the resumed bill. A failed auto-hold leaves the cart as it was
   * and the bill held.
   */
  const resume = async (bill: HeldBill) => {
    const putAway = cart.items.length > 0;
    if (putAway && !user) return;
    setHeldListOpen(false);
    focusCode();
    const restored = (async () => {
      if (putAway) await hold(AUTO_HELD_LABEL);
      cart.restoreCartState(bill.items_json);
    })();
    if (putAway) {
      const landed = restored.catch(() => undefined);
      resuming.current = landed;
      void landed.then(() => {
        if (resuming.current === landed) resuming.current = null;
      });
    }
    await restored;
    await api.heldBills.delete(bill.id);
    void loadHeldBills();
  };

  const remove = async (bill: HeldBill) => {
    focusCode();
    await api.heldBills.delete(bill.id);
    void loadHeldBills();
  };

  const complete = async (payment: Payment) => {
    if (!user || !canChargeCart(cart)) return;
    const bill = snapshotOf(cart);
    // A sale names the customers row of the chosen party.
    const customerId = bill.customer ? await customerIdForParty(contactOfCartCustomer(bill.customer), api.customers) : null;
    const sent = salePayload(bill, gstEnabled, payment.method, user.id, customerId);
    const tableOrderId = searchParams.get('tableOrderId');
    const outcome = await settleSale({
      create: () => api.sales.create(sent),
      close:
        tableOrderId === null
          ? undefined
          : async (saleId) => {
              await api.tableOrders.close(Number(tableOrderId), 'closed', saleId);
              fireOrdersChanged();
            },
    });
    const reply = outcome.sale;
    const now = new Date();
    // The receipt and the invoice print the sale as sent and stored, as every reprint does.
    const invoiceForSale = invoiceData(bill, sent, reply.invoice_number, payment, settings, gstEnabled, now);
    setPaymentOpen(false);
    if (!outcome.closed) console.error(TABLE_NOT_RELEASED, outcome.failure);
    // The sale stands either way: the bill is cleared, and a table left open is said.
    setFailure(settleNotice(outcome) ?? '');
    cart.clearCart();
    setReceipt({ ...receiptData(bill, sent, reply.invoice_number, payment, settings, now), invoice: invoiceForSale });
    setReceiptOpen(true);
    setSalesMade((n) => n + 1);
    void loadHeldBills();
  };

  return (
    <BackToCode.Provider value={focusCode}>
      <Box sx={{ display: 'flex', gap: 2, height: '100%', minHeight: 0 }} data-testid="billing-page">
        <Box sx={{ flex: '1 1 60%', minWidth: 0, display: 'flex', flexDirection: 'column', gap: 1.5, minHeight: 0 }}>
          <CodeEntry ref={codeEntryRef} onAddProduct={addProduct} />
          <HeldBillStrip
            bills={heldBills}
            onOpenList={() => setHeldListOpen(true)}
            onResume={(bill) => void resume(bill)}
            onDelete={(bill) => void remove(bill)}
          />
          <ProductGrid currencySymbol={sym} onAddProduct={addProduct} stockVersion={salesMade} />
        </Box>
        <Box
          sx={{ width: 380, flexShrink: 0, border: 1, borderColor: 'divider', borderRadius: 2, minHeight: 0, bgcolor: 'background.paper' }}
        >
          <CartPanel onHold={() => setHoldOpen(true)} onCharge={() => setPaymentOpen(true)} />
        </Box>

        <PaymentDialog
          open={paymentOpen}
          onClose={() => setPaymentOpen(false)}
          grandTotal={cart.grandTotal}
          lineCount={cart.items.length}
          currencySymbol={sym}
          onComplete={complete}
        />
        <ReceiptDialog
          open={receiptOpen}
          onClose={() => setReceiptOpen(false)}
          data={receipt}
          settings={settings}
          gstEnabled={gstEnabled}
          onPrintInvoice={() => {
            setReceiptOpen(false);
            setInvoice(receipt ? receipt.invoice : null);
          }}
        />
        <InvoicePreviewDialog open={invoice !== null} onClose={() => setInvoice(null)} type="sales" salesData={invoice ?? undefined} />
        <HoldDialog open={holdOpen} heldCount={heldBills.length} onCancel={() => setHoldOpen(false)} onHold={holdCurrent} />
        <HeldBillsDialog
          open={heldListOpen}
          bills={heldBills}
          onClose={() => setHeldListOpen(false)}
          onResume={(bill) => void resume(bill)}
          onDelete={(bill) => void remove(bill)}
        />
        <Snackbar
          open={message !== ''}
          autoHideDuration={4000}
          onClose={() => setMessage('')}
          anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
        >
          <Alert
            severity="success"
            variant="filled"
            onClose={() => {
              setMessage('');
              focusCode();
            }}
          >
            {message}
          </Alert>
        </Snackbar>
        <Snackbar open={failure !== ''} anchorOrigin={{ vertical: 'top', horizontal: 'center' }}>
          <Alert
            severity="error"
            variant="filled"
            role="alert"
            data-testid="settle-failure"
            onClose={() => {
              setFailure('');
              focusCode();
            }}
          >
            {failure}
          </Alert>
        </Snackbar>
      </Box>
    </BackToCode.Provider>
  );
}
