// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { SaleDetail, SaleDetailItem } from '../shell/documents/documentText';
import type { SalesReturnCompletion, SalesReturnCreated, SalesReturnItemIn, SalesReturnPreview } from './salesReturnRules';
import { useSalesReturn, type SalesReturnCalls, type SalesReturnOptions } from './useSalesReturn';

function line(id: number, name: string, quantity: number, changes: Partial<SaleDetailItem> = {}): SaleDetailItem {
  return {
    id,
    product_id: id * 10,
    item_code: null,
    product_name: name,
    hsn_code: null,
    quantity,
    unit_price: 100,
    gst_rate: 18,
    cess_rate: 0,
    cgst_amount: 9 * quantity,
    sgst_amount: 9 * quantity,
    igst_amount: 0,
    cess_amount: 0,
    vat_amount: 0,
    discount: 0,
    taxable_amount: 100 * quantity,
    line_total: 118 * quantity,
    returned_qty: 0,
    ...changes,
  };
}

const SALE = {
  id: 7,
  invoice_number: 'INV-0007',
  customer_name: 'Rao Stores',
  customer_gstin: '27AABCU9603R1ZM',
  is_interstate: false,
  items: [line(1, 'Tea', 3), line(2, 'Bag', 2, { returned_qty: 2 })],
} as SaleDetail;

const LISTED = [
  { id: 7, invoice_number: 'INV-0007', customer_name: 'Rao Stores', total: 354, status: 'completed', created_at: '2026-12-01 10:00:00' },
  { id: 8, invoice_number: 'INV-0008', customer_name: null, total: 59, status: 'completed', created_at: '2026-12-01 11:00:00' },
];

/** The back end's valuation of what is sent: 100 a unit with 18 % GST, no rounding. */
function valued(items: SalesReturnItemIn[]): SalesReturnPreview {
  const subtotal = items.reduce((sum, item) => sum + item.quantity * 100, 0);
  const half = subtotal * 0.09;
  return {
    adjusted: 0,
    cess_amount: 0,
    cgst_amount: half,
    sgst_amount: half,
    igst_amount: 0,
    vat_amount: 0,
    service_charge: 0,
    service_charge_gst: 0,
    round_off: 0,
    sale_rounded: false,
    subtotal,
    tax_amount: 2 * half,
    total: subtotal + 2 * half,
    items: [],
  };
}

const CREATED: SalesReturnCreated = {
  adjusted: 0,
  id: 3,
  invoice_number: 'INV-0007',
  return_number: 'CN-0003',
  round_off: 0,
  service_charge: 0,
  service_charge_gst: 0,
  subtotal: 100,
  tax_amount: 18,
  total: 118,
};

/** A back end that answers every call at once; `changes` replaces the calls a case is about. */
function fakeCalls(changes: { [K in keyof SalesReturnCalls]?: Partial<SalesReturnCalls[K]> } = {}) {
  const calls = {
    sales: {
      getAll: vi.fn(async () => LISTED),
      getById: vi.fn(async (id: number) => (id === SALE.id ? SALE : null)),
      ...changes.sales,
    },
    salesReturns: {
      preview: vi.fn(async (_saleId: number, items: SalesReturnItemIn[]) => valued(items)),
      create: vi.fn(async () => CREATED),
      ...changes.salesReturns,
    },
  };
  return calls as typeof calls & SalesReturnCalls;
}

function openDialog(calls: SalesReturnCalls, options: Partial<SalesReturnOptions> = {}) {
  const onComplete = vi.fn<(completion: SalesReturnCompletion) => void>();
  const view = renderHook(() => useSalesReturn({ calls, open: true, userId: 4, onComplete, ...options }));
  return { ...view, onComplete };
}

/** From the opened dialog to the review of the sale's lines as they are chosen by `choose`. */
async function toReview(view: ReturnType<typeof openDialog>, choose: () => void = () => {}) {
  await act(() => view.result.current.chooseSale(SALE.id));
  act(choose);
  act(() => view.result.current.next());
  act(() => view.result.current.setReason('Defective'));
  act(() => view.result.current.next());
  await waitFor(() => expect(view.result.current.busy).toBe(false));
}

describe('useSalesReturn', () => {
  it('lists the completed sales on opening, and a search keeps those matching it', async () => {
    const calls = fakeCalls();
    const view = openDialog(calls);
    await waitFor(() => expect(view.result.current.sales).toHaveLength(2));
    expect(calls.sales.getAll).toHaveBeenCalledWith(undefined, undefined, 'completed', 100);
    act(() => view.result.current.setSearch('rao'));
    await act(() => view.result.current.runSearch());
    expect(view.result.current.sales.map((row) => row.id)).toEqual([7]);
  });

  it('a sale chosen by the caller opens on its lines, each at what is left to return', async () => {
    const calls = fakeCalls();
    const view = openDialog(calls, { preselectedSaleId: SALE.id });
    await waitFor(() => expect(view.result.current.step).toBe(1));
    expect(calls.sales.getAll).not.toHaveBeenCalled();
    expect(view.result.current.lines.map((l) => [l.product_name, l.return_qty, l.selected])).toEqual([
      ['Tea', 3, true],
      ['Bag', 0, false],
    ]);
    expect(view.result.current.canNext).toBe(true);
  });

  it('the review shows the refund the back end values for the chosen lines, and Process Return records it', async () => {
    const calls = fakeCalls();
    const view = openDialog(calls);
    await toReview(view);
    const sent = [{ sale_item_id: 1, product_id: 10, product_name: 'Tea', quantity: 3, unit_price: 100, tax_amount: 54 }];
    expect(calls.salesReturns.preview).toHaveBeenCalledWith(SALE.id, sent);
    expect(view.result.current.preview?.total).toBe(354);
    expect(view.result.current.canProcess).toBe(true);

    await act(() => view.result.current.processReturn());
    expect(calls.salesReturns.create).toHaveBeenCalledWith(SALE.id, 4, 'Defective', sent);
    expect(view.onComplete).toHaveBeenCalledWith({
      ...CREATED,
      reason: 'Defective',
      notes: '',
      customerName: 'Rao Stores',
      customerGstin: '27AABCU9603R1ZM',
      items: sent,
      preview: valued(sent),
    });
    expect(view.result.current.step).toBe(0);
    expect(view.result.current.sale).toBeNull();
  });

  it('a part return values and records only the quantity typed, with its share of the tax', async () => {
    const calls = fakeCalls();
    const view = openDialog(calls);
    await toReview(view, () => view.result.current.setLine(0, { return_qty: 1 }));
    const sent = [{ sale_item_id: 1, product_id: 10, product_name: 'Tea', quantity: 1, unit_price: 100, tax_amount: 18 }];
    expect(calls.salesReturns.preview).toHaveBeenCalledWith(SALE.id, sent);
    expect(view.result.current.preview?.total).toBe(118);
    await act(() => view.result.current.processReturn());
    expect(calls.salesReturns.create).toHaveBeenCalledWith(SALE.id, 4, 'Defective', sent);
  });

  it('a refused return says why, keeps the review and records nothing', async () => {
    const calls = fakeCalls({
      salesReturns: { create: vi.fn(() => Promise.reject('No numbering series is configured for credit_note.')) },
    });
    const view = openDialog(calls);
    await toReview(view);
    await act(() => view.result.current.processReturn());
    expect(view.result.current.error).toBe('No numbering series is configured for credit_note.');
    expect(view.result.current.step).toBe(3);
    expect(view.result.current.busy).toBe(false);
    expect(view.result.current.canProcess).toBe(true);
    expect(view.onComplete).not.toHaveBeenCalled();
  });

  it('a refund that cannot be valued is said, and nothing can be processed', async () => {
    const calls = fakeCalls({ salesReturns: { preview: vi.fn(() => Promise.reject(new Error('disk I/O error'))) } });
    const view = openDialog(calls);
    await toReview(view);
    expect(view.result.current.error).toBe('disk I/O error');
    expect(view.result.current.preview).toBeNull();
    expect(view.result.current.canProcess).toBe(false);
    await act(() => view.result.current.processReturn());
    expect(calls.salesReturns.create).not.toHaveBeenCalled();
  });

  it('of two sales chosen in turn, only the one chosen last fills the dialog, whichever answers first', async () => {
    const answers = new Map<number, (sale: SaleDetail) => void>();
    const getById = vi.fn(
      (id: number) => new Promise<SaleDetail>((resolve) => answers.set(id, resolve)),
    ) as unknown as SalesReturnCalls['sales']['getById'];
    const view = openDialog(fakeCalls({ sales: { getById } }));
    const other = { ...SALE, id: 8, invoice_number: 'INV-0008', items: [line(5, 'Rice', 1)] };
    act(() => void view.result.current.chooseSale(SALE.id));
    act(() => void view.result.current.chooseSale(other.id));
    await act(async () => answers.get(other.id)?.(other));
    await act(async () => answers.get(SALE.id)?.(SALE));
    expect(view.result.current.sale?.invoice_number).toBe('INV-0008');
    expect(view.result.current.lines.map((l) => l.product_name)).toEqual(['Rice']);
    expect(view.result.current.busy).toBe(false);
  });

  it.each([
    {
      what: 'the sales listed on opening',
      changes: { sales: { getAll: vi.fn(() => Promise.reject('Request failed: 503')) } },
      act: async () => {},
      said: 'Request failed: 503',
      listed: false,
    },
    {
      what: 'a search',
      changes: { sales: { getAll: vi.fn().mockResolvedValueOnce(LISTED).mockRejectedValueOnce(new Error('disk I/O error')) } },
      act: async (flow: ReturnType<typeof useSalesReturn>) => {
        await flow.runSearch();
      },
      said: 'disk I/O error',
      listed: true,
    },
    {
      what: 'the chosen sale',
      changes: { sales: { getById: vi.fn(() => Promise.reject('database is locked')) } },
      act: async (flow: ReturnType<typeof useSalesReturn>) => {
        await flow.chooseSale(SALE.id);
      },
      said: 'database is locked',
      listed: true,
    },
    {
      what: 'a sale that is no longer there',
      changes: { sales: { getById: vi.fn(async () => null) } },
      act: async (flow: ReturnType<typeof useSalesReturn>) => {
        await flow.chooseSale(SALE.id);
      },
      said: 'That sale was not found.',
      listed: true,
    },
  ])('a failed read of $what is said in words, never shown as no sales', async ({ changes, act: step, said, listed }) => {
    const view = openDialog(fakeCalls(changes as Parameters<typeof fakeCalls>[0]));
    await waitFor(() => expect(view.result.current.busy).toBe(false));
    if (listed) {
      await waitFor(() => expect(view.result.current.sales).toHaveLength(2));
      act(() => view.result.current.setSearch('rao'));
    }
    await act(() => step(view.result.current));
    await waitFor(() => expect(view.result.current.error).toBe(said));
    expect(view.result.current.step).toBe(0);
    expect(view.result.current.busy).toBe(false);
  });
});
