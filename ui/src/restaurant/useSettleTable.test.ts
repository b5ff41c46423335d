import { describe, expect, test, vi } from 'vitest';
import { FLAT_OVER_BILL, NEGATIVE_DISCOUNT, SUB_PAISA, type ReceiptData } from '../sales';
import type { CreateSale, TableOrder, TableOrderItem } from '../shell/records';
import { DISCOUNT_NOT_AN_AMOUNT } from './settleDiscount';
import { ORDER_CHANGED, settleBill } from './settleRules';
import { later, orderItem } from './testKit';
import { createSettleTable, PAID_HOW_MUCH, type SettleApi } from './useSettleTable';

const line = (id: number, name: string, price: number, quantity: number) => orderItem(id, { name, price, quantity });

// A table of ₹595.00.
const lines = [
  line(1, 'Masala Dosa', 85, 2),
  line(2, 'Filter Coffee', 35, 2),
  line(3, 'Paneer Butter Masala', 250, 1),
  line(4, 'Butter Naan', 35, 3),
];
const order = (items: TableOrderItem[] = lines) => ({ id: 7, items }) as unknown as TableOrder;
const settings = { service_charge_rate: '10', service_charge_gst_rate: '5' };

/** Lets every answer given so far reach the dialog's state. */
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

function fakeApi(overrides: { get?: () => Promise<TableOrder>; setInvoice?: () => Promise<string> } = {}) {
  const sales: CreateSale[] = [];
  const api = {
    tableOrders: {
      get: vi.fn(overrides.get ?? (() => Promise.resolve(order()))),
      assignInvoice: vi.fn(() => Promise.resolve('INV-0042')),
      setInvoice: vi.fn(overrides.setInvoice ?? ((_id: number, number: string) => Promise.resolve(number))),
      close: vi.fn(() => Promise.resolve(null)),
      voidItem: vi.fn(() => Promise.resolve(null)),
    },
    sales: {
      create: vi.fn((data: CreateSale) => {
        sales.push(data);
        return Promise.resolve({ id: 90, invoice_number: data.invoice_number ?? 'INV-0042' });
      }),
      getAll: vi.fn(() => Promise.resolve([])),
      getById: vi.fn(() => Promise.resolve(null)),
    },
  };
  return { api: api as unknown as SettleApi, calls: api, sales };
}

async function opened(fake = fakeApi()) {
  const receipts: ReceiptData[] = [];
  const dialog = createSettleTable({
    api: fake.api,
    target: { orderId: 7, orderNo: 3, tableId: 1, tableName: 'T1' },
    settings,
    gstEnabled: true,
    userId: 5,
    method: 'cash',
    onMethodChange: () => {},
    onSettled: (receipt) => receipts.push(receipt),
    print: () => Promise.resolve(),
    ordersChanged: () => {},
  });
  dialog.start();
  await settled();
  return { dialog, ...fake, receipts };
}

describe('opening the settle dialog', () => {
  test('shows the live lines and the reserved number', async () => {
    const { dialog } = await opened();
    const state = dialog.store.get();
    expect(state.lines).toHaveLength(4);
    expect(state.invoiceNumber).toBe('INV-0042');
    expect(dialog.figures().bill.gross).toBe(595);
  });

  test('a failed read of the order is said, nothing can be taken, and Try again reads it', async () => {
    let failing = true;
    const fake = fakeApi({ get: () => (failing ? Promise.reject('Database is busy') : Promise.resolve(order())) });
    const { dialog, sales } = await opened(fake);
    expect(dialog.store.get().readFailure).toBe('Database is busy');
    expect(dialog.figures().canSettle).toBe(false);
    dialog.enter();
    await settled();
    expect(sales).toHaveLength(0);
    failing = false;
    await dialog.retryRead();
    expect(dialog.store.get().readFailure).toBe('');
    expect(dialog.figures().canSettle).toBe(true);
  });

  test('an answer arriving after the dialog closed is dropped', async () => {
    const read = later<TableOrder>();
    const fake = fakeApi({ get: () => read.promise });
    const { dialog } = await opened(fake);
    dialog.stop();
    read.answer(order());
    await settled();
    expect(dialog.store.get().lines).toHaveLength(0);
  });
});

describe('the discount', () => {
  const plain = settleBill(lines, settings, true, '', '10');
  test.each([
    ['more than the bill', '1000', FLAT_OVER_BILL],
    ['below 0', '-50', NEGATIVE_DISCOUNT],
    ['a percentage typed as an amount', '100%', DISCOUNT_NOT_AN_AMOUNT],
  ])('%s is refused in words, the bill stays as it was, and Enter stores nothing', async (_name, text, refusal) => {
    const { dialog, sales, calls } = await opened();
    dialog.setDiscountText(text);
    const shown = dialog.figures();
    expect(shown.discountRefusal).toBe(refusal);
    expect(shown.bill.grand).toBe(plain.grand);
    expect(shown.bill.discount).toBe(0);
    expect(shown.canSettle).toBe(false);
    dialog.enter();
    await dialog.settle();
    await settled();
    expect(sales).toHaveLength(0);
    expect(calls.tableOrders.close).not.toHaveBeenCalled();
    // Mended, it settles.
    dialog.setDiscountText('');
    expect(dialog.figures().canSettle).toBe(true);
  });

  test('a discount within the bill is taken off and settles at its total', async () => {
    const { dialog, sales, receipts } = await opened();
    dialog.setDiscountText('100');
    const shown = dialog.figures();
    expect(shown.discountRefusal).toBe('');
    expect(shown.bill.discount).toBe(100);
    expect(shown.bill.taxable).toBe(495);
    expect(shown.bill.grand).toBe(settleBill(lines, settings, true, '100', '10').grand);
    await dialog.settle();
    expect(sales).toHaveLength(1);
    expect(sales[0].discount_amount).toBe(100);
    expect(sales[0].total).toBe(shown.bill.grand);
    expect(receipts).toHaveLength(1);
  });
});

describe('settling', () => {
  test('a second Enter while the first settle runs stores nothing twice', async () => {
    const { dialog, calls } = await opened();
    dialog.enter();
    dialog.enter();
    await settled();
    expect(calls.sales.create).toHaveBeenCalledTimes(1);
    expect(calls.tableOrders.close).toHaveBeenCalledTimes(1);
  });

  test('part paid with nothing typed asks how much', async () => {
    const { dialog, sales } = await opened();
    dialog.setMode('partial');
    await dialog.settle();
    expect(dialog.store.get().error).toBe(PAID_HOW_MUCH);
    expect(sales).toHaveLength(0);
  });

  test('part paid with a fraction of a paisa is refused in words and stores nothing until mended', async () => {
    const { dialog, sales } = await opened();
    dialog.setMode('partial');
    dialog.setPaidNowText('200.476');
    expect(dialog.figures().paidNowRefusal).toBe(SUB_PAISA);
    expect(dialog.figures().canSettle).toBe(false);
    dialog.enter();
    await dialog.settle();
    await settled();
    expect(sales).toHaveLength(0);
    dialog.setPaidNowText('200.47');
    expect(dialog.figures().paidNowRefusal).toBe('');
    await dialog.settle();
    expect(sales.map((sale) => [sale.amount_received, sale.payment_status])).toEqual([[200.47, 'partial']]);
  });

  test('a round saved at another till meanwhile is shown, not billed', async () => {
    let stored = lines;
    const fake = fakeApi({ get: () => Promise.resolve(order(stored)) });
    const { dialog, sales } = await opened(fake);
    stored = [...lines, line(5, 'Lassi', 60, 1)];
    await dialog.settle();
    expect(sales).toHaveLength(0);
    expect(dialog.store.get().error).toBe(ORDER_CHANGED);
    expect(dialog.store.get().lines).toHaveLength(5);
  });

  test('keys typed before the bill was known go into the cash field and an Enter among them settles', async () => {
    const { dialog, sales, receipts } = await opened();
    dialog.typeKeys(['1', '0', '0', '0', 'Enter']);
    expect(dialog.store.get().cashText).toBe('1000');
    await settled();
    expect(sales).toHaveLength(1);
    expect(receipts[0].amountTendered).toBe(1000);
  });
});

describe('changing the bill number', () => {
  test('settling waits for a change still being stored and bills under it', async () => {
    const store = later<string>();
    const fake = fakeApi({ setInvoice: () => store.promise });
    const { dialog, sales } = await opened(fake);
    dialog.editNumber();
    dialog.setNumberText('INV-0100');
    void dialog.commitNumber();
    const settling = dialog.settle();
    await settled();
    expect(sales).toHaveLength(0);
    store.answer('INV-0100');
    await settling;
    expect(sales[0].invoice_number).toBe('INV-0100');
  });

  test('a store answering late never closes a later edit', async () => {
    const store = later<string>();
    const fake = fakeApi({ setInvoice: () => store.promise });
    const { dialog } = await opened(fake);
    dialog.editNumber();
    dialog.setNumberText('INV-0100');
    void dialog.commitNumber();
    dialog.editNumber();
    store.answer('INV-0100');
    await settled();
    expect(dialog.store.get().editingNumber).toBe(true);
    expect(dialog.store.get().invoiceNumber).toBe('INV-0100');
  });
});
