import { describe, expect, it } from 'vitest';
import { absentGivesNull, emptyGives30, emptyGivesNull, makeApi } from './api';
import type { ProductFilters } from './records';

interface Sent {
  name: string;
  args: Record<string, unknown>;
}

function recordingApi() {
  const sent: Sent[] = [];
  const api = makeApi(async (name, args) => {
    sent.push({ name, args });
    return null;
  });
  return { api, sent };
}

type Method = (...params: unknown[]) => Promise<unknown>;

function methodAt(api: object, path: string): Method {
  const [group, method] = path.split('.');
  const found = (api as Record<string, Record<string, unknown>>)[group]?.[method];
  if (typeof found !== 'function') throw new Error(`no method ${path}`);
  return found as Method;
}

const data = { name: 'Tea', unit_price: 12.5 };
const items = [{ product_id: 3, quantity: 2 }];

// [method, parameters, command, argument object as the back end reads it]
const cases: [string, unknown[], string, Record<string, unknown>][] = [
  ['auth.login', ['admin', 'secret'], 'auth_login', { username: 'admin', password: 'secret' }],
  ['auth.getSession', ['tok'], 'auth_get_session', { token: 'tok' }],
  ['auth.logout', [], 'auth_logout', {}],

  [
    'setup.provision',
    [{ business_name: 'Shop' }, { username: 'a' }],
    'setup_provision',
    { business: { business_name: 'Shop' }, admin: { username: 'a' } },
  ],
  ['setup.provision', [{ business_name: 'Shop' }], 'setup_provision', { business: { business_name: 'Shop' }, admin: null }],
  ['setup.loadSampleData', [], 'setup_load_sample_data', {}],
  ['setup.hasUsers', [], 'setup_has_users', {}],

  ['settings.get', ['theme_mode'], 'settings_get', { key: 'theme_mode' }],
  ['settings.getAll', [], 'settings_get_all', {}],
  ['settings.set', ['theme_mode', ''], 'settings_set', { key: 'theme_mode', value: '' }],
  ['settings.setMultiple', [{ a: '1', b: '' }], 'settings_set_multiple', { settings: { a: '1', b: '' } }],

  ['products.getAll', [{ search: 'tea' }], 'products_get_all', { filters: { search: 'tea' } }],
  ['products.getAll', [], 'products_get_all', { filters: null }],
  ['products.count', [{ search: 'tea', limit: 5 }], 'products_count', { filters: { search: 'tea', limit: 5 } }],
  ['products.count', [], 'products_count', { filters: null }],
  ['products.getById', [7], 'products_get_by_id', { id: 7 }],
  ['products.getById', [], 'products_get_by_id', {}],
  ['products.getById', [0], 'products_get_by_id', { id: 0 }],
  ['products.getByBarcode', ['890123'], 'products_get_by_barcode', { barcode: '890123' }],
  ['products.searchByCode', ['TE'], 'products_search_by_code', { code: 'TE' }],
  ['products.create', [data], 'products_create', { data }],
  ['products.update', [7, data], 'products_update', { id: 7, data }],
  ['products.update', [undefined, data], 'products_update', { data }],
  ['products.delete', [7], 'products_delete', { id: 7 }],

  ['categories.getAll', [], 'categories_get_all', {}],
  ['categories.countProducts', [], 'categories_count_products', {}],
  ['categories.create', [data], 'categories_create', { data }],
  ['categories.update', [2, data], 'categories_update', { id: 2, data }],
  ['categories.delete', [2], 'categories_delete', { id: 2 }],

  ['sales.getNextInvoice', [], 'sales_get_next_invoice', {}],
  ['sales.create', [data], 'sales_create', { data }],
  ['sales.getById', [9], 'sales_get_by_id', { id: 9 }],
  ['sales.paymentSummary', [9], 'sales_payment_summary', { saleId: 9 }],
  [
    'sales.getAll',
    ['2024-04-01', '2024-04-30', 'paid', 50],
    'sales_get_all',
    { from: '2024-04-01', to: '2024-04-30', status: 'paid', limit: 50 },
  ],
  ['sales.getAll', ['', '', '', 0], 'sales_get_all', { from: null, to: null, status: null, limit: null }],
  ['sales.getAll', [null, undefined, '', NaN], 'sales_get_all', { from: null, to: null, status: null, limit: null }],
  [
    'sales.recordPayment',
    [9, 100.5, 'cash', 'R1', 'part', 2],
    'sales_record_payment',
    { saleId: 9, amount: 100.5, method: 'cash', reference: 'R1', notes: 'part', userId: 2 },
  ],
  [
    'sales.recordPayment',
    [9, 100, 'upi', '', '', 0],
    'sales_record_payment',
    { saleId: 9, amount: 100, method: 'upi', reference: '', notes: '', userId: 0 },
  ],
  [
    'sales.recordPayment',
    [9, 100, 'upi', null],
    'sales_record_payment',
    { saleId: 9, amount: 100, method: 'upi', reference: null, notes: null, userId: null },
  ],

  ['customers.count', [], 'customers_count', {}],
  ['customers.getAll', ['ravi'], 'customers_get_all', { search: 'ravi' }],
  ['customers.getAll', [''], 'customers_get_all', { search: null }],
  ['customers.create', [data], 'customers_create', { data }],
  ['customers.update', [4, data], 'customers_update', { id: 4, data }],
  ['customers.delete', [4], 'customers_delete', { id: 4 }],

  ['parties.getAll', ['ravi', 'supplier'], 'parties_get_all', { search: 'ravi', partyType: 'supplier' }],
  ['parties.getAll', ['', undefined], 'parties_get_all', { search: null, partyType: null }],
  ['parties.getAll', [], 'parties_get_all', { search: null, partyType: null }],
  ['parties.getBalances', [], 'parties_get_balances', {}],
  ['parties.count', ['ra', 'vendor'], 'parties_count', { search: 'ra', partyType: 'vendor' }],
  ['parties.count', ['', undefined], 'parties_count', { search: null, partyType: null }],
  ['parties.getLedger', [4, '2026-03-01', ''], 'parties_get_ledger', { partyId: 4, from: '2026-03-01', to: null }],
  [
    'parties.getLedger',
    [4, '2026-03-01', '2026-03-31', 200, 400],
    'parties_get_ledger',
    { partyId: 4, from: '2026-03-01', to: '2026-03-31', limit: 200, offset: 400 },
  ],
  ['parties.getLedgerSummary', [4, '', '2026-03-31'], 'parties_get_ledger_summary', { partyId: 4, from: null, to: '2026-03-31' }],
  [
    'sales.getAll',
    [null, null, null, 1, 'T-0042'],
    'sales_get_all',
    { from: null, to: null, status: null, limit: 1, invoiceNumber: 'T-0042' },
  ],
  ['parties.getAll', [null, 'both'], 'parties_get_all', { search: null, partyType: 'both' }],
  ['parties.getAll', ['ra', 'vendor', 50], 'parties_get_all', { search: 'ra', partyType: 'vendor', limit: 50 }],
  ['parties.getAll', ['ra', null, 50, 100], 'parties_get_all', { search: 'ra', partyType: null, limit: 50, offset: 100 }],
  ['parties.getById', [4], 'parties_get_by_id', { id: 4 }],
  ['parties.create', [data], 'parties_create', { data }],
  ['parties.update', [4, data], 'parties_update', { id: 4, data }],
  ['parties.delete', [4], 'parties_delete', { id: 4 }],

  ['inventory.getLevels', [true], 'inventory_get_levels', { lowStockOnly: true }],
  ['inventory.getLevels', [false], 'inventory_get_levels', { lowStockOnly: null }],
  ['inventory.getLevels', [], 'inventory_get_levels', { lowStockOnly: null }],
  ['inventory.getLevels', [null, 200, 0], 'inventory_get_levels', { lowStockOnly: null, limit: 200, offset: 0 }],
  ['inventory.getLevels', [true, 200, 400], 'inventory_get_levels', { lowStockOnly: true, limit: 200, offset: 400 }],
  [
    'inventory.getLevels',
    [true, 200, 0, { search: 'dal', outOnly: true }],
    'inventory_get_levels',
    { lowStockOnly: true, limit: 200, offset: 0, search: 'dal', outOnly: true },
  ],
  [
    'inventory.getLevels',
    [null, 200, 0, { search: '', outOnly: false }],
    'inventory_get_levels',
    { lowStockOnly: null, limit: 200, offset: 0 },
  ],
  [
    'inventory.countLevels',
    [true, { search: 'dal', outOnly: true }],
    'inventory_count_levels',
    { lowStockOnly: true, search: 'dal', outOnly: true },
  ],
  ['inventory.countLevels', [null, { search: null, outOnly: null }], 'inventory_count_levels', { lowStockOnly: null }],
  ['inventory.getLowStock', [200, 400, true], 'inventory_get_low_stock', { limit: 200, offset: 400, emptiestFirst: true }],
  ['inventory.getLowStock', [200, 0, false], 'inventory_get_low_stock', { limit: 200, offset: 0 }],
  ['inventory.countLevels', [true], 'inventory_count_levels', { lowStockOnly: true }],
  ['inventory.countLevels', [], 'inventory_count_levels', { lowStockOnly: null }],
  ['inventory.getLowStock', [200, 0], 'inventory_get_low_stock', { limit: 200, offset: 0 }],
  ['inventory.adjust', [data], 'inventory_adjust', { data }],
  ['inventory.getLowStock', [], 'inventory_get_low_stock', {}],
  ['inventory.getSummary', [true], 'inventory_get_summary', { lowStockOnly: true }],
  ['inventory.getSummary', [], 'inventory_get_summary', { lowStockOnly: null }],
  [
    'inventory.getMovements',
    [3, '2024-04-01', '2024-04-30', 'sale', 20],
    'inventory_get_movements',
    { productId: 3, from: '2024-04-01', to: '2024-04-30', movementType: 'sale', limit: 20 },
  ],
  [
    'inventory.getMovements',
    [0, '', null, undefined, NaN],
    'inventory_get_movements',
    { productId: null, from: null, to: null, movementType: null, limit: null },
  ],

  ['tables.getAll', [], 'tables_get_all', {}],
  ['tables.create', [data], 'tables_create', { data }],
  ['tables.updateStatus', [1, 'occupied'], 'tables_update_status', { id: 1, status: 'occupied' }],
  ['tables.delete', [1], 'tables_delete', { id: 1 }],

  ['reports.dailySummary', ['2024-04-01'], 'reports_daily_summary', { date: '2024-04-01' }],
  ['reports.sales', ['2024-04-01', '2024-04-30', 'month'], 'reports_sales', { from: '2024-04-01', to: '2024-04-30', groupBy: 'month' }],
  ['reports.sales', ['', '', ''], 'reports_sales', { from: '', to: '', groupBy: null }],
  ['reports.topProducts', ['2024-04-01', '2024-04-30', 5], 'reports_top_products', { from: '2024-04-01', to: '2024-04-30', limit: 5 }],
  ['reports.topProducts', ['2024-04-01', '2024-04-30', 0], 'reports_top_products', { from: '2024-04-01', to: '2024-04-30', limit: null }],

  ['users.getAll', [], 'users_get_all', {}],
  ['users.create', [data], 'users_create', { data }],
  ['users.update', [5, { role: 'cashier' }], 'users_update', { id: 5, role: 'cashier' }],
  ['users.update', [5, { id: 6, fullName: 'Asha', isActive: false }], 'users_update', { id: 6, fullName: 'Asha', isActive: false }],
  ['users.delete', [5], 'users_delete', { id: 5 }],

  ['tableOrders.getOpen', [], 'table_orders_get_open', {}],
  ['tableOrders.list', ['2024-04-01', '2024-04-30'], 'table_orders_list', { from: '2024-04-01', to: '2024-04-30' }],
  ['tableOrders.get', [11], 'table_orders_get', { orderId: 11 }],
  ['tableOrders.assignInvoice', [11], 'table_orders_assign_invoice', { orderId: 11 }],
  ['tableOrders.setInvoice', [11, 'INV-7'], 'table_orders_set_invoice', { orderId: 11, invoiceNumber: 'INV-7' }],
  ['tableOrders.forTable', [1], 'table_orders_for_table', { tableId: 1 }],
  ['tableOrders.save', [1, 2, items], 'table_orders_save', { tableId: 1, userId: 2, items }],
  ['tableOrders.save', [1, undefined, items], 'table_orders_save', { tableId: 1, items }],
  ['tableOrders.sendKot', [11], 'table_orders_send_kot', { orderId: 11 }],
  [
    'tableOrders.kotReconciliation',
    ['2024-04-01', '2024-04-30'],
    'table_orders_kot_reconciliation',
    { from: '2024-04-01', to: '2024-04-30' },
  ],
  ['tableOrders.close', [11, 'paid', 9, 'done'], 'table_orders_close', { orderId: 11, status: 'paid', saleId: 9, reason: 'done' }],
  ['tableOrders.close', [11, 'cancelled', 0, ''], 'table_orders_close', { orderId: 11, status: 'cancelled', saleId: 0, reason: '' }],
  ['tableOrders.close', [11, 'cancelled'], 'table_orders_close', { orderId: 11, status: 'cancelled', saleId: null, reason: null }],
  ['tableOrders.voidItem', [31, 'spilt', 2], 'table_order_items_void', { itemId: 31, reason: 'spilt', userId: 2 }],
  ['tableOrders.voidItem', [31, 'spilt'], 'table_order_items_void', { itemId: 31, reason: 'spilt' }],

  ['restaurantReports.summary', ['2024-04-01', '2024-04-30'], 'restaurant_report', { from: '2024-04-01', to: '2024-04-30' }],

  ['numbering.getAll', [], 'numbering_get_all', {}],
  ['numbering.update', [{ doc_type: 'sale', prefix: 'INV' }], 'numbering_update', { update: { doc_type: 'sale', prefix: 'INV' } }],

  ['recipes.get', [3], 'recipe_get', { productId: 3 }],
  ['recipes.save', [3, items], 'recipe_save', { productId: 3, lines: items }],
  ['recipes.shortDishes', [2.5], 'recipe_short_dishes', { threshold: 2.5 }],
  ['recipes.shortDishes', [0], 'recipe_short_dishes', { threshold: 0 }],
  ['recipes.shortDishes', [], 'recipe_short_dishes', { threshold: null }],

  ['heldBills.getAll', [], 'held_bills_get_all', {}],
  ['heldBills.create', [data], 'held_bills_create', { data }],
  ['heldBills.delete', [8], 'held_bills_delete', { id: 8 }],

  ['suppliers.getAll', [], 'suppliers_get_all', {}],
  ['suppliers.create', [data], 'suppliers_create', { data }],
  ['suppliers.update', [6, data], 'suppliers_update', { id: 6, data }],

  ['purchases.getAll', ['2024-04-01', '2024-04-30'], 'purchases_get_all', { from: '2024-04-01', to: '2024-04-30' }],
  ['purchases.getAll', ['', null], 'purchases_get_all', { from: null, to: null }],
  ['purchases.getById', [12], 'purchases_get_by_id', { id: 12 }],
  ['purchases.create', [data], 'purchases_create', { data }],

  ['purchaseOrders.getAll', ['draft'], 'purchase_orders_get_all', { status: 'draft' }],
  ['purchaseOrders.getAll', [''], 'purchase_orders_get_all', { status: null }],
  ['purchaseOrders.getById', [13], 'purchase_orders_get_by_id', { id: 13 }],
  ['purchaseOrders.create', [data], 'purchase_orders_create', { data }],
  ['purchaseOrders.update', [13, data], 'purchase_orders_update', { id: 13, data }],
  ['purchaseOrders.updateStatus', [13, 'sent'], 'purchase_orders_update_status', { id: 13, status: 'sent' }],
  ['purchaseOrders.delete', [13], 'purchase_orders_delete', { id: 13 }],
  ['purchaseOrders.convertToPurchase', [13, 2], 'purchase_orders_convert_to_purchase', { id: 13, userId: 2 }],

  ['purchaseReturns.getAll', [], 'purchase_returns_get_all', {}],
  ['purchaseReturns.count', [], 'purchase_returns_count', {}],
  ['purchaseReturns.getById', [14], 'purchase_returns_get_by_id', { id: 14 }],
  ['purchaseReturns.create', [12, 2, 'damaged', items], 'purchase_returns_create', { purchaseId: 12, userId: 2, reason: 'damaged', items }],

  ['salesReturns.create', [9, 2, null, items], 'sales_returns_create', { saleId: 9, userId: 2, reason: null, items }],
  ['salesReturns.preview', [9, items], 'sales_returns_preview', { saleId: 9, items }],
  ['salesReturns.getAll', [], 'sales_returns_get_all', { from: null, to: null, limit: null }],
  ['salesReturns.getAll', ['2026-03-01', '2026-03-07', 500], 'sales_returns_get_all', { from: '2026-03-01', to: '2026-03-07', limit: 500 }],
  ['salesReturns.count', [], 'sales_returns_count', {}],
  ['salesReturns.getTotals', ['2026-03-01', ''], 'sales_returns_get_totals', { from: '2026-03-01', to: null }],

  ['services.getAll', [{ category_id: 1 }], 'services_get_all', { filters: { category_id: 1 } }],
  ['services.getAll', [null], 'services_get_all', { filters: null }],
  ['services.getAll', [], 'services_get_all', { filters: null }],
  ['services.getAll', [{}], 'services_get_all', { filters: {} }],
  ['services.create', [data], 'services_create', { data }],
  ['services.update', [15, data], 'services_update', { id: 15, data }],
  ['services.delete', [15], 'services_delete', { id: 15 }],

  ['serviceCategories.getAll', [], 'service_categories_get_all', {}],
  ['serviceCategories.create', [data], 'service_categories_create', { data }],
  ['serviceCategories.update', [16, data], 'service_categories_update', { id: 16, data }],
  ['serviceCategories.delete', [16], 'service_categories_delete', { id: 16 }],

  ['amc.getAll', [{ status: 'active' }], 'amc_get_all', { filters: { status: 'active' } }],
  ['amc.getAll', [], 'amc_get_all', { filters: null }],
  ['amc.count', [{ status: 'active' }], 'amc_count', { filters: { status: 'active' } }],
  ['amc.count', [], 'amc_count', { filters: null }],
  ['amc.create', [data], 'amc_create', { data }],
  ['amc.update', [17, data], 'amc_update', { id: 17, data }],
  ['amc.delete', [17], 'amc_delete', { id: 17 }],
  ['amc.getExpiring', [7], 'amc_get_expiring', { days: 7 }],
  ['amc.getExpiring', [], 'amc_get_expiring', { days: 30 }],
  ['amc.getExpiring', [0], 'amc_get_expiring', { days: 30 }],

  ['export.salesData', ['2024-04-01', '2024-04-30'], 'sales_export_data', { from: '2024-04-01', to: '2024-04-30' }],

  ['tasks.getAll', [{ assigned_to: 2 }], 'tasks_get_all', { filters: { assigned_to: 2 } }],
  ['tasks.getAll', [undefined], 'tasks_get_all', { filters: null }],
  ['tasks.create', [data], 'tasks_create', { data }],
  ['tasks.update', [18, data], 'tasks_update', { id: 18, data }],
  ['tasks.delete', [18], 'tasks_delete', { id: 18 }],

  ['chats.getUsers', [2], 'chats_get_users', { currentUserId: 2 }],
  ['chats.getUsers', [], 'chats_get_users', { currentUserId: null }],
  ['chats.getMessages', [3, 2], 'chats_get_messages', { userId: 3, currentUserId: 2 }],
  ['chats.getMessages', [3, 0], 'chats_get_messages', { userId: 3, currentUserId: 0 }],
  ['chats.getMessages', [3], 'chats_get_messages', { userId: 3, currentUserId: null }],
  ['chats.sendMessage', [data], 'chats_send_message', { data }],
  ['chats.markRead', [3, 2], 'chats_mark_read', { userId: 3, currentUserId: 2 }],
  ['chats.markRead', [3, null], 'chats_mark_read', { userId: 3, currentUserId: null }],

  ['apps.getAll', [], 'apps_get_all', {}],
  ['apps.connect', ['whatsapp'], 'apps_connect', { id: 'whatsapp' }],
  ['apps.disconnect', ['whatsapp'], 'apps_disconnect', { id: 'whatsapp' }],
];

describe('api', () => {
  it.each(cases)('%s(%j) invokes %s with %j', async (path, params, command, expected) => {
    const { api, sent } = recordingApi();
    await methodAt(api, path)(...params);
    expect(sent).toHaveLength(1);
    expect(sent[0].name).toBe(command);
    // What the bridge carries is the JSON text of the object: compare after a round trip,
    // and check that a left-out parameter is absent from the object itself, not undefined.
    expect(JSON.parse(JSON.stringify(sent[0].args))).toStrictEqual(expected);
    expect(Object.keys(sent[0].args).sort()).toEqual(Object.keys(expected).sort());
  });

  it('has exactly the methods of the table, each calling its own command', () => {
    const { api } = recordingApi();
    const methods = Object.entries(api).flatMap(([group, members]) => Object.keys(members).map((method) => `${group}.${method}`));
    const tabled = new Set(cases.map(([path]) => path));
    expect([...methods].sort()).toEqual([...tabled].sort());
    expect(Object.keys(api)).toHaveLength(29);

    const commandsOf = new Map<string, Set<string>>();
    for (const [path, , command] of cases) {
      commandsOf.set(path, (commandsOf.get(path) ?? new Set()).add(command));
    }
    const commands = [...commandsOf.values()].map((set) => [...set]);
    expect(commands.every((list) => list.length === 1)).toBe(true);
    expect(new Set(commands.flat()).size).toBe(methods.length);
  });

  it('hands back the reply and the rejection of invoke unchanged', async () => {
    const reply = { id: 1 };
    const ok = makeApi(async () => reply);
    await expect(ok.products.getById(1)).resolves.toBe(reply);

    const refusal = 'invalid args `id` for command `products_get_by_id`: command products_get_by_id missing required key id';
    const failing = makeApi(() => Promise.reject(refusal));
    await expect(methodAt(failing, 'products.getById')()).rejects.toBe(refusal);
  });
});

describe('argument types', () => {
  it('takes the records its command reads; the type check refuses any other', async () => {
    const { api, sent } = recordingApi();
    const filters: ProductFilters = { search: 'tea', active_only: false, limit: 50 };
    await api.products.getAll(filters);
    expect(sent).toEqual([{ name: 'products_get_all', args: { filters } }]);

    // Never called: the page's type check (part of its build) fails while any of these is accepted.
    const refused = () => [
      // @ts-expect-error a filter the back end does not read
      api.products.getAll({ category: 3 }),
      // @ts-expect-error a sale without its lines and totals
      api.sales.create({ user_id: 1, payment_method: 'cash' }),
      // @ts-expect-error a table's capacity is a number
      api.tables.create({ name: 'T1', capacity: '4' }),
      // @ts-expect-error the back end reads `fullName`
      api.users.update(1, { full_name: 'Asha' }),
      // @ts-expect-error a line of a recipe names its ingredient
      api.recipes.save(1, [{ product_id: 2, quantity: 1 }]),
    ];
    void refused;
  });
});

describe('argument rules', () => {
  const values: [string, unknown, unknown, unknown, unknown][] = [
    // [label, value, empty gives null, absent gives null, empty gives 30]
    ['undefined', undefined, null, null, 30],
    ['null', null, null, null, 30],
    ['empty text', '', null, '', 30],
    ['zero', 0, null, 0, 30],
    ['false', false, null, false, 30],
    ['NaN', NaN, null, NaN, 30],
    ['text', 'x', 'x', 'x', 'x'],
    ['space', ' ', ' ', ' ', ' '],
    ['negative', -1, -1, -1, -1],
    ['true', true, true, true, true],
    ['empty object', {}, {}, {}, {}],
    ['empty list', [], [], [], []],
  ];
  it.each(values)('%s', (_label, value, emptyNull, absentNull, empty30) => {
    expect(emptyGivesNull(value)).toStrictEqual(emptyNull);
    expect(absentGivesNull(value)).toStrictEqual(absentNull);
    expect(emptyGives30(value)).toStrictEqual(empty30);
  });
});
