// The state of the "New Sales Return" dialog and its calls: the sales to choose from,
// the chosen sale's lines, the reason, the refund as the back end values it for the
// review, and Process Return. The rules themselves are the plain functions of
// salesReturnRules; the dialog only draws what this answers.
import { useEffect, useEffectEvent, useRef, useState } from 'react';
import type { Api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import type { SaleDetail } from '../shell/documents/documentText';
import type { SaleListRow } from './historyRules';
import {
  canGoNext,
  matchingSales,
  returnItemsToSend,
  returnLinesOf,
  selectedLines,
  type ReturnLine,
  type SalesReturnCompletion,
  type SalesReturnItemIn,
  type SalesReturnPreview,
} from './salesReturnRules';

/** The commands the dialog calls. */
export interface SalesReturnCalls {
  sales: Pick<Api['sales'], 'getAll' | 'getById'>;
  salesReturns: Pick<Api['salesReturns'], 'preview' | 'create'>;
}

export interface SalesReturnOptions {
  calls: SalesReturnCalls;
  open: boolean;
  /** A sale chosen by the caller: the dialog opens on its lines. */
  preselectedSaleId?: number | null;
  /** Who records the return; nothing is recorded without one. */
  userId: number | null;
  onComplete: (completion: SalesReturnCompletion) => void;
}

export function useSalesReturn({ calls, open, preselectedSaleId, userId, onComplete }: SalesReturnOptions) {
  const [step, setStep] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [search, setSearch] = useState('');
  const [sales, setSales] = useState<SaleListRow[]>([]);
  const [sale, setSale] = useState<SaleDetail | null>(null);
  const [lines, setLines] = useState<ReturnLine[]>([]);
  const [reason, setReason] = useState('');
  const [notes, setNotes] = useState('');
  // The refund as the back end will book it, asked for when the review opens.
  const [preview, setPreview] = useState<SalesReturnPreview | null>(null);
  // Only the latest choice of a sale (or of a review) may fill the dialog.
  const loadTicket = useRef(0);

  const reset = () => {
    loadTicket.current += 1;
    setStep(0);
    setBusy(false);
    setError('');
    setSearch('');
    setSales([]);
    setSale(null);
    setLines([]);
    setReason('');
    setNotes('');
    setPreview(null);
  };

  const chooseSale = async (id: number) => {
    const ticket = ++loadTicket.current;
    setBusy(true);
    setError('');
    try {
      const detail = await calls.sales.getById(id);
      if (ticket !== loadTicket.current) return;
      if (detail) {
        setSale(detail);
        setLines(returnLinesOf(detail));
        setStep(1);
      } else {
        setError('That sale was not found.');
      }
    } catch (failure) {
      if (ticket === loadTicket.current) setError(rejectionText(failure, 'The sale could not be read.'));
    } finally {
      if (ticket === loadTicket.current) setBusy(false);
    }
  };

  // Opening starts on the caller's sale, else on the latest completed sales.
  const start = useEffectEvent((saleId: number | null | undefined) => {
    if (saleId !== undefined && saleId !== null) {
      void chooseSale(saleId);
    } else {
      setError('');
      calls.sales.getAll(undefined, undefined, 'completed', 100).then(
        (reply) => setSales(reply),
        (failure: unknown) => setError(rejectionText(failure, 'The sales could not be read.')),
      );
    }
  });
  useEffect(() => {
    if (open) start(preselectedSaleId);
  }, [open, preselectedSaleId]);

  const runSearch = async () => {
    if (search.trim() === '' || busy) return;
    setBusy(true);
    setError('');
    try {
      const reply = await calls.sales.getAll(undefined, undefined, 'completed', 50);
      setSales(matchingSales(reply, search));
    } catch (failure) {
      // A failed search is said, never shown as a list without matches.
      setSales([]);
      setError(rejectionText(failure, 'The sales could not be searched.'));
    } finally {
      setBusy(false);
    }
  };

  const valueReturn = useEffectEvent((saleId: number, items: SalesReturnItemIn[]) => calls.salesReturns.preview(saleId, items));

  // The review shows the refund as the back end values it; leaving the review drops it.
  useEffect(() => {
    if (step !== 3 || !sale) {
      setPreview(null);
      return;
    }
    const ticket = ++loadTicket.current;
    setBusy(true);
    setError('');
    valueReturn(sale.id, returnItemsToSend(lines))
      .then((reply) => {
        if (ticket === loadTicket.current) setPreview(reply);
      })
      .catch((failure: unknown) => {
        if (ticket === loadTicket.current) setError(rejectionText(failure, 'Failed to value the return'));
      })
      .finally(() => {
        if (ticket === loadTicket.current) setBusy(false);
      });
  }, [step, sale, lines]);

  const setLine = (index: number, change: Partial<ReturnLine>) =>
    setLines((current) => current.map((line, i) => (i === index ? { ...line, ...change } : line)));

  const chosen = selectedLines(lines);
  const canNext = canGoNext(step, sale !== null, lines, reason);
  const canProcess = !busy && preview !== null && chosen.length > 0;

  const processReturn = async () => {
    if (userId === null || !sale || !preview || chosen.length === 0 || busy) return;
    setBusy(true);
    setError('');
    const items = returnItemsToSend(lines);
    try {
      const reply = await calls.salesReturns.create(sale.id, userId, reason || null, items);
      const completion: SalesReturnCompletion = {
        ...reply,
        reason,
        notes,
        customerName: sale.customer_name,
        customerGstin: sale.customer_gstin,
        items,
        preview,
      };
      reset();
      onComplete(completion);
    } catch (failure) {
      setError(rejectionText(failure, 'Failed to process return'));
      setBusy(false);
    }
  };

  const next = () => {
    if (canNext) setStep((s) => s + 1);
  };
  const back = () => setStep((s) => s - 1);

  /** Enter in a field: the next step, or, on the review, Process Return. */
  const enter = () => {
    if (step === 0 || busy) return;
    if (step === 3) void processReturn();
    else next();
  };

  return {
    step,
    busy,
    error,
    search,
    setSearch,
    sales,
    sale,
    lines,
    setLine,
    reason,
    setReason,
    notes,
    setNotes,
    preview,
    canNext,
    canProcess,
    chooseSale,
    runSearch,
    next,
    back,
    enter,
    processReturn,
    reset,
  };
}

export type SalesReturnFlow = ReturnType<typeof useSalesReturn>;
