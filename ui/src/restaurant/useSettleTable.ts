// Settling a table, below the browser: the order's live lines, the reserved bill number,
// the discount and service charge, how it is paid, then the dine-in sale and the order's
// close. The order is read again before it is billed or its bill printed: a round saved
// at another till meanwhile is shown, never left off the bill. A discount that cannot be
// given is said under its field and nothing is billed while it stands.
// `createSettleTable` holds the state and the calls; `useSettleTable` shows it to the
// dialog and hands the focus and the keys typed early to it.

import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState } from 'react';
import { useAppSettings, useAuth, type SettingsMap } from '../accounts';
import { amountProblem, type ReceiptData } from '../sales';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { focusUnlessTyping } from '../shell/focus';
import type { SaleDetail, TableOrderItem } from '../shell/records';
import { createScreenStore, useScreenStore } from '../shell/screenStore';
import { fireOrdersChanged, settleSale, type StoredSale } from '../shell/settle';
import type { TypeAhead } from './orderRules';
import { printTableBill, tableBillPrint, type TableBillPrint } from './printouts';
import { saleToReceiptData } from './saleReceipt';
import { settleDiscount } from './settleDiscount';
import {
  amountReceived,
  changeDue,
  linesChanged,
  liveLines,
  mainCaption,
  ORDER_CHANGED,
  settleBill,
  settleReceipt,
  settleSaleData,
  storedSaleFor,
  subtotalCaption,
  symbolOf,
  taxCaption,
  typeAmount,
  type SettleMethod,
  type SettleMode,
} from './settleRules';
import type { TableBill } from './tableBill';

/** The calls settling makes (the command wrapper, or a fake in tests). */
export interface SettleApi {
  tableOrders: Pick<typeof api.tableOrders, 'get' | 'assignInvoice' | 'setInvoice' | 'close' | 'voidItem'>;
  sales: Pick<typeof api.sales, 'create' | 'getAll' | 'getById'>;
}

export interface SettleTableTarget {
  orderId: number;
  orderNo: number | null;
  tableId: number | null;
  tableName: string;
}

export interface SettleDeps {
  api: SettleApi;
  target: SettleTableTarget;
  /** The settings as they stand when the dialog opens. */
  settings: SettingsMap;
  gstEnabled: boolean;
  userId: number | null;
  /** The payment method last chosen; kept by the caller from one table to the next. */
  method: SettleMethod;
  onMethodChange: (method: SettleMethod) => void;
  onSettled: (receipt: ReceiptData) => void;
  print?: (bill: TableBillPrint) => Promise<void>;
  ordersChanged?: () => void;
  now?: () => Date;
}

export interface SettleState {
  lines: TableOrderItem[];
  discountText: string;
  serviceText: string;
  mode: SettleMode;
  method: SettleMethod;
  cashText: string;
  paidNowText: string;
  /** The line being taken off the bill. */
  voiding: TableOrderItem | null;
  busy: boolean;
  error: string;
  /** The order could not be read: said with a way to read it again, nothing billed. */
  readFailure: string;
  invoiceNumber: string;
  editingNumber: boolean;
  numberText: string;
  // Both answers are in (or have failed): the bill and its number are known.
  orderRead: boolean;
  numberRead: boolean;
}

export interface SettleFigures {
  bill: TableBill;
  /** Why the typed discount cannot be given, or "": while it stands nothing is billed. */
  discountRefusal: string;
  /** Why the amount typed under "Paid now" cannot be taken, or "". */
  paidNowRefusal: string;
  received: number;
  change: number;
  /** The main button can be pressed. */
  canSettle: boolean;
  caption: string;
  subtotal: string;
  taxLine: string;
}

/** What the dialog shows of a state: the bill (without a refused discount) and its captions. */
export function settleFigures(state: SettleState, settings: SettingsMap, gstEnabled: boolean): SettleFigures {
  const symbol = symbolOf(settings);
  const undiscounted = settleBill(state.lines, settings, gstEnabled, '', state.serviceText);
  const discount = settleDiscount(state.discountText, undiscounted.gross);
  const bill = discount.amount > 0 ? settleBill(state.lines, settings, gstEnabled, state.discountText, state.serviceText) : undiscounted;
  const received = amountReceived(state.mode, state.paidNowText, bill.grand);
  // A part payment is whole paise as typed: "420.476" is refused, never taken as 420.48.
  const paidNowRefusal = state.mode === 'partial' ? amountProblem(state.paidNowText) : '';
  return {
    bill,
    discountRefusal: discount.refusal,
    paidNowRefusal,
    received,
    change: changeDue(state.method, state.mode, state.cashText, bill.grand),
    canSettle: !state.busy && state.lines.length > 0 && discount.refusal === '' && paidNowRefusal === '',
    caption: mainCaption(state.mode, received, bill.grand, symbol),
    subtotal: subtotalCaption(bill, symbol),
    taxLine: taxCaption(bill, gstEnabled, symbol),
  };
}

export const PAID_HOW_MUCH = 'How much did the guest pay?';

export function createSettleTable(deps: SettleDeps) {
  const { api: calls, target, settings, gstEnabled } = deps;
  const print = deps.print ?? printTableBill;
  const ordersChanged = deps.ordersChanged ?? fireOrdersChanged;
  const now = deps.now ?? (() => new Date());
  const symbol = symbolOf(settings);
  const store = createScreenStore<SettleState>({
    lines: [],
    discountText: '',
    serviceText: settings.service_charge_rate || '0',
    mode: 'paid',
    method: deps.method,
    cashText: '',
    paidNowText: '',
    voiding: null,
    busy: false,
    error: '',
    readFailure: '',
    invoiceNumber: '',
    editingNumber: false,
    numberText: '',
    orderRead: false,
    numberRead: false,
  });
  const { get, set } = store;
  const figures = () => settleFigures(get(), settings, gstEnabled);

  // Answers to the reads of an opening that has since closed are dropped.
  let opening = 0;
  // A number change still being stored: pressing the main button leaves the field, so
  // settling waits for it and bills under the number it stored.
  let committing: Promise<string | null> | null = null;
  // Each press of "change" opens a new edit of the number; a store answering late (the
  // field lost the focus to a print pop-up, say) never closes a later edit.
  let editSession = 0;
  let committingSession = -1;

  const readOrder = (seq: number) =>
    calls.tableOrders.get(target.orderId).then(
      (order) => {
        if (seq === opening) set({ lines: liveLines(order), readFailure: '', orderRead: true });
      },
      (reason: unknown) => {
        if (seq === opening) set({ readFailure: rejectionText(reason, 'Could not load that order.'), orderRead: true });
      },
    );

  /** Reads the order and reserves its bill number (a number is reserved the moment the dialog opens). */
  const start = () => {
    const seq = ++opening;
    set({ orderRead: false, numberRead: false });
    void readOrder(seq);
    calls.tableOrders.assignInvoice(target.orderId).then(
      (number) => {
        if (seq === opening) set({ invoiceNumber: String(number ?? ''), numberRead: true });
      },
      () => {
        // The sale then takes the next number itself.
        if (seq === opening) set({ invoiceNumber: '', numberRead: true });
      },
    );
  };

  /** Reads the order again after a failed read. */
  const retryRead = () => {
    set({ readFailure: '' });
    return readOrder(opening);
  };

  const stop = () => {
    opening += 1;
  };

  /** Stores the typed number; answers the number the order now holds, or null when it was refused. */
  const storeNumber = async (session: number): Promise<string | null> => {
    const { numberText, invoiceNumber } = get();
    if (numberText.trim() === invoiceNumber) {
      if (session === editSession) set({ editingNumber: false });
      return invoiceNumber;
    }
    try {
      const stored = String(await calls.tableOrders.setInvoice(target.orderId, numberText));
      set({ invoiceNumber: stored, error: '' });
      if (session === editSession) set({ editingNumber: false });
      return stored;
    } catch (reason) {
      set({ error: rejectionText(reason, 'Could not change that number.') });
      return null;
    }
  };

  const commitNumber = (): Promise<string | null> => {
    const session = editSession;
    // One store per edit: the field losing the focus again while it is stored adds none.
    if (committing && committingSession === session) return committing;
    const run = storeNumber(session);
    committing = run;
    committingSession = session;
    void run.finally(() => {
      if (committing === run) committing = null;
    });
    return run;
  };

  const editNumber = () => {
    editSession += 1;
    set({ numberText: get().invoiceNumber, editingNumber: true });
  };

  /** The bill's number once a change still being stored has answered; null when it was refused. */
  const numberInUse = (): Promise<string | null> => committing ?? Promise.resolve(get().invoiceNumber);

  const takeOff = async (reason: string) => {
    const line = get().voiding;
    if (!line) return;
    set({ busy: true });
    try {
      await calls.tableOrders.voidItem(line.id, reason, deps.userId);
      set((s) => ({ lines: s.lines.filter((l) => l.id !== line.id), voiding: null }));
      ordersChanged();
    } catch (failure) {
      set({ error: rejectionText(failure, 'Could not take that off the bill.') });
    } finally {
      set({ busy: false });
    }
  };

  /**
   * The order's lines as stored now. When they differ from those shown, the new ones are
   * shown with their total, the change is said, and null is answered: nothing is billed.
   */
  const linesToBill = async (): Promise<TableOrderItem[] | null> => {
    const shown = get().lines;
    const stored = liveLines(await calls.tableOrders.get(target.orderId));
    set({ lines: stored });
    if (!linesChanged(shown, stored)) return stored;
    set({ error: ORDER_CHANGED });
    return null;
  };

  const printBill = async () => {
    set({ error: '' });
    try {
      // Taken before the order is read again: a number change being stored is awaited.
      const numbered = numberInUse();
      const lines = await linesToBill();
      if (lines === null) return;
      const number = await numbered;
      if (number === null) return;
      const row = { table_name: target.tableName, order_no: target.orderNo };
      await print(tableBillPrint(row, lines, number === '' ? null : number, figures().bill, settings, gstEnabled));
    } catch (reason) {
      set({ error: rejectionText(reason, 'Could not print the bill.') });
    }
  };

  /** The sale a settle already stored under this order's number, when its close failed. */
  const findStoredSale = async (invoiceNumber: string, tableId: number) => {
    if (invoiceNumber.trim() === '') return null;
    try {
      // Only the sale under that number is asked for, not every sale since the order opened.
      const sales = await calls.sales.getAll(null, null, null, 1, invoiceNumber.trim());
      return storedSaleFor(sales, invoiceNumber, tableId);
    } catch {
      return null;
    }
  };

  const settle = async () => {
    const state = get();
    const { tableId } = target;
    if (state.busy || deps.userId === null || tableId === null || state.lines.length === 0) return;
    const shown = figures();
    // The refusal stands under the discount field; nothing is billed until it is mended.
    if (shown.discountRefusal !== '' || shown.paidNowRefusal !== '') return;
    if (state.mode === 'partial' && shown.received <= 0) {
      set({ error: PAID_HOW_MUCH });
      return;
    }
    set({ busy: true, error: '' });
    try {
      const numbered = numberInUse();
      const billed = await linesToBill();
      if (billed === null) return;
      const number = await numbered;
      if (number === null) return;
      // Same bill as shown: the lines read again differ at most in their ids.
      const { bill, change, received } = figures();
      const { mode, method, paidNowText, cashText } = get();
      const data = settleSaleData(billed, bill, {
        tableId,
        tableName: target.tableName,
        userId: deps.userId,
        invoiceNumber: number,
        mode,
        method,
        paidNowText,
      });
      // A store whose answer was lost may have stored the sale all the same: it is
      // found again by its number, so a second settle bills nothing twice.
      const outcome = await settleSale<StoredSale & { detail?: SaleDetail | null }>({
        create: () => calls.sales.create(data),
        recover: async () => {
          const stored = await findStoredSale(number, tableId);
          if (!stored) return null;
          const detail = await calls.sales.getById(stored.id).catch(() => null);
          return { id: stored.id, invoice_number: stored.invoice_number, detail };
        },
        close: (saleId) => calls.tableOrders.close(target.orderId, 'closed', saleId, null),
      });
      if (!outcome.closed) throw outcome.failure;
      const { sale } = outcome;
      deps.onSettled(
        sale.detail
          ? saleToReceiptData(sale.detail, settings, symbol)
          : settleReceipt(billed, bill, sale.invoice_number, method, cashText, change, settings, now(), received),
      );
    } catch (failure) {
      set({ error: rejectionText(failure, 'Could not settle that table.') });
    } finally {
      set({ busy: false });
    }
  };

  /** Enter in the dialog settles, unless a sub-dialog or the number field has it. */
  const enter = () => {
    const { busy, voiding, editingNumber } = get();
    if (busy || voiding || editingNumber) return false;
    void settle();
    return true;
  };

  /**
   * The keys typed before the bill was known go into the amount field shown (an Enter
   * among them settles, with the bill as it stands then).
   */
  const typeKeys = (keys: readonly string[]) => {
    const { mode, method, paidNowText, cashText } = get();
    const field = mode === 'partial' ? 'paidNowText' : mode === 'paid' && method === 'cash' ? 'cashText' : null;
    const typed = typeAmount(field === 'paidNowText' ? paidNowText : cashText, field ? keys : keys.filter((k) => k === 'Enter'));
    if (field) set({ [field]: typed.text });
    if (typed.settle) void settle();
  };

  return {
    store,
    figures,
    start,
    stop,
    retryRead,
    setDiscountText: (discountText: string) => set({ discountText }),
    setServiceText: (serviceText: string) => set({ serviceText }),
    setMode: (mode: SettleMode) => set({ mode }),
    setMethod: (method: SettleMethod) => {
      set({ method });
      deps.onMethodChange(method);
    },
    setCashText: (cashText: string) => set({ cashText }),
    setPaidNowText: (paidNowText: string) => set({ paidNowText }),
    clearError: () => set({ error: '' }),
    editNumber,
    setNumberText: (numberText: string) => set({ numberText }),
    cancelNumberEdit: () => set({ editingNumber: false }),
    commitNumber,
    askVoid: (voiding: TableOrderItem) => set({ voiding }),
    cancelVoid: () => set({ voiding: null }),
    takeOff,
    printBill,
    settle,
    enter,
    typeKeys,
  };
}

export type SettleTable = ReturnType<typeof createSettleTable>;

export interface UseSettleTableProps extends SettleTableTarget {
  method: SettleMethod;
  onMethodChange: (method: SettleMethod) => void;
  /** The keys typed since the settle was asked for, kept until the amount field is ready. */
  typeAhead: TypeAhead;
  onSettled: (receipt: ReceiptData) => void;
}

/** The settle dialog's state and calls, with the focus handed to its amount field. */
export function useSettleTable(props: UseSettleTableProps) {
  const { settings, gstEnabled } = useAppSettings();
  const { user } = useAuth();
  const [settle] = useState(() =>
    createSettleTable({
      api,
      target: { orderId: props.orderId, orderNo: props.orderNo, tableId: props.tableId, tableName: props.tableName },
      settings,
      gstEnabled,
      userId: user?.id ?? null,
      method: props.method,
      onMethodChange: props.onMethodChange,
      onSettled: props.onSettled,
    }),
  );
  const state = useScreenStore(settle.store);
  const amountRef = useRef<HTMLInputElement | null>(null);
  const { typeAhead } = props;

  useEffect(() => {
    settle.start();
    return settle.stop;
  }, [settle]);

  // The amount field takes the focus, but never from the bill number or any other field
  // being typed in (the order's lines may arrive while it is).
  useEffect(() => {
    if (state.editingNumber) return;
    const timer = setTimeout(() => focusUnlessTyping(amountRef.current), 120);
    return () => clearTimeout(timer);
  }, [state.mode, state.method, state.lines.length, state.editingNumber]);

  // Once the bill is known, the keys typed so far go into the amount field and the focus
  // moves there, in one commit: no key typed meanwhile falls between the kept ones and
  // the field. A cashier who has gone into another field meanwhile keeps the focus there.
  const ready = state.orderRead && state.numberRead;
  const takeTypedKeys = useEffectEvent(() => {
    typeAhead.listening = false;
    const keys = typeAhead.keys.splice(0);
    if (!settle.store.get().editingNumber) focusUnlessTyping(amountRef.current);
    settle.typeKeys(keys);
  });
  useLayoutEffect(() => {
    if (ready) takeTypedKeys();
  }, [ready]);

  return { settle, state, figures: settleFigures(state, settings, gstEnabled), symbol: symbolOf(settings), amountRef };
}
