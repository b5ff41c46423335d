import { describe, expect, test, vi } from 'vitest';
import type { RestaurantTable, TableOrder } from '../shell/records';
import type { Dish, TypeAhead } from './orderRules';
import type { IncomingItem, SettleTarget } from './types';
import { later, orderItem } from './testKit';
import { createTableOrder, type OrderApi } from './useTableOrder';

const tables = [
  { id: 1, name: 'T1' },
  { id: 2, name: 'T2' },
] as RestaurantTable[];
const dish = (id: number, name: string, price: number): Dish => ({
  id,
  name,
  item_code: null,
  sku: null,
  barcode: null,
  price,
  gst_rate: 5,
  tax_regime: 'gst',
  is_bar: false,
  is_raw_material: false,
});
const menu = [dish(11, 'Masala Dosa', 85), dish(12, 'Filter Coffee', 35)];
const sent = (id: number, name: string) => orderItem(id, { name, product_id: 11, price: 85 });
const orderOf = (id: number, items: ReturnType<typeof orderItem>[]) => ({ id, items }) as unknown as TableOrder;

/** Lets every answer given so far, and the searches they start, reach the dialog's state. */
const settled = async () => {
  for (let i = 0; i < 3; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

function fakeApi(
  overrides: Partial<{ tables: () => Promise<RestaurantTable[]>; forTable: (id: number) => Promise<TableOrder | null> }> = {},
) {
  const saved: IncomingItem[][] = [];
  const calls = {
    tables: { getAll: vi.fn(overrides.tables ?? (() => Promise.resolve(tables))) },
    products: {
      getAll: vi.fn((filters: { search?: string }) => {
        const needle = (filters.search ?? '').toLowerCase();
        return Promise.resolve(menu.filter((d) => d.name.toLowerCase().includes(needle)));
      }),
    },
    tableOrders: {
      forTable: vi.fn(overrides.forTable ?? (() => Promise.resolve(null))),
      save: vi.fn((_table: number, _user: number | null, items: IncomingItem[]) => {
        saved.push(items);
        return Promise.resolve(40);
      }),
      sendKot: vi.fn(() => Promise.resolve({ kot_number: 1, items: [] })),
      voidItem: vi.fn(() => Promise.resolve(null)),
    },
  };
  return { api: calls as unknown as OrderApi, calls, saved };
}

async function opened(fake = fakeApi(), tableId: number | null = null, keys: string[] = []) {
  const typeAhead: TypeAhead = { keys, listening: true };
  const settles: SettleTarget[] = [];
  const closed = vi.fn();
  const order = createTableOrder({
    api: fake.api,
    tableId,
    typeAhead,
    userId: 5,
    kotEnabled: false,
    barEnabled: false,
    onClose: closed,
    onSaved: () => {},
    onSettle: (target) => settles.push(target),
    ordersChanged: () => {},
    searchQuietMs: 0,
  });
  order.start();
  await settled();
  return { order, typeAhead, settles, closed, ...fake };
}

describe('opening the order dialog', () => {
  test('a failed read of the tables is said in words, and Try again reads them', async () => {
    let failing = true;
    const fake = fakeApi({ tables: () => (failing ? Promise.reject('Request failed: 503') : Promise.resolve(tables)) });
    const { order } = await opened(fake);
    expect(order.store.get().tablesFailure).toBe('Request failed: 503');
    expect(order.store.get().tables).toEqual([]);
    failing = false;
    await order.retryTables();
    expect(order.store.get().tablesFailure).toBe('');
    expect(order.store.get().tables).toEqual(tables);
  });

  test('keys typed before the dialog was ready choose the table and add the dishes', async () => {
    const { order, typeAhead, calls } = await opened(fakeApi(), null, [...'T1', 'Enter', ...'2 dos', 'Enter']);
    order.playKeptKeys();
    await settled();
    expect(order.store.get().tableId).toBe(1);
    expect(calls.tableOrders.forTable).toHaveBeenCalledWith(1);
    // The table's order is read: the dish keys are played next.
    order.playKeptKeys();
    await settled();
    expect(order.store.get().lines).toMatchObject([{ product_id: 11, quantity: 2 }]);
    expect(typeAhead.listening).toBe(false);
  });

  test("the answer for a table chosen earlier never shows that table's lines under the new one", async () => {
    const first = later<TableOrder | null>();
    const fake = fakeApi({ forTable: (id) => (id === 1 ? first.promise : Promise.resolve(orderOf(8, [sent(2, 'Filter Coffee')]))) });
    const { order } = await opened(fake);
    order.chooseTable(1);
    order.chooseTable(2);
    await settled();
    first.answer(orderOf(7, [sent(1, 'Masala Dosa')]));
    await settled();
    expect(order.store.get().orderId).toBe(8);
    expect(order.store.get().lines.map((l) => l.name)).toEqual(['Filter Coffee']);
  });

  test('a failed search of the dishes is said, not shown as a dish not found', async () => {
    const fake = fakeApi();
    const { order, calls } = await opened(fake, 1);
    calls.products.getAll.mockImplementation(() => Promise.reject('Database is busy'));
    order.typeSearch('dosa');
    await settled();
    expect(order.figures().noDishes).toBe('Database is busy');
    expect(order.figures().dishHelp).toBe('Database is busy');
  });
});

describe('saving', () => {
  test('Ctrl+S pressed twice while the first save runs saves once', async () => {
    const { order, calls, closed } = await opened(fakeApi(), 1);
    order.choose(menu[0]);
    void order.save();
    void order.save();
    await settled();
    expect(calls.tableOrders.save).toHaveBeenCalledTimes(1);
    expect(closed).toHaveBeenCalledTimes(1);
  });

  test("nothing is saved while the table's order is still being read", async () => {
    const reading = later<TableOrder | null>();
    const { order, calls } = await opened(fakeApi({ forTable: () => reading.promise }), 1);
    order.choose(menu[0]);
    await order.save();
    await order.settle();
    expect(calls.tableOrders.save).not.toHaveBeenCalled();
    reading.answer(null);
    await settled();
    expect(order.figures().canSave).toBe(true);
  });

  test('a dish picked but not added is saved with the typed quantity, and settling hands over the order', async () => {
    const { order, saved, settles } = await opened(fakeApi(), 1);
    order.choose(menu[1]);
    order.setQuantityText('3');
    await order.settle();
    expect(saved[0]).toMatchObject([{ product_id: 12, quantity: 3 }]);
    expect(settles).toEqual([{ orderId: 40, tableId: 1, tableName: 'T1' }]);
  });
});
