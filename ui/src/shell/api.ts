// `api`: one group per command module, one method per back-end command. Each
// method builds the command's argument object from its parameters and hands
// back the promise of the reply; both are typed by the back end's records. It
// adds no caching, retrying or conversion.

import type {
  AdminAccount,
  AmcFilters,
  BusinessDetails,
  CommandArgs,
  CreateAmc,
  CreateCategory,
  CreateCustomer,
  CreateHeldBill,
  CreateParty,
  CreateProduct,
  CreatePurchase,
  CreatePurchaseOrder,
  CreateSale,
  CreateService,
  CreateServiceCategory,
  CreateSupplier,
  CreateTable,
  CreateTask,
  CreateUser,
  IncomingItem,
  IncomingLine,
  ProductFilters,
  PurchaseReturnItemIn,
  Replies,
  SendMessage,
  SeriesUpdate,
  ServiceFilters,
  StockAdjustment,
  TaskFilters,
} from './records';
import { invoke as defaultInvoke, type Invoke } from './transport';

type Id = number;
type Maybe<T> = T | null | undefined;
/** A command's name. */
export type Command = keyof Replies;
/** The argument object of a command, as the back end reads it. */
export type Args<C extends Command> = CommandArgs[C];
/** A command's argument object, which may be left out when every member is optional. */
type ArgsParameter<C extends Command> = Record<string, never> extends Args<C> ? [members?: Args<C>] : [members: Args<C>];

// ---- the four rules that turn a parameter into an argument member ---------

/** Absent, null, the empty text, zero, false and not-a-number count as empty. */
export function isEmpty(value: unknown): boolean {
  return (
    value === undefined ||
    value === null ||
    value === '' ||
    value === 0 ||
    value === false ||
    (typeof value === 'number' && Number.isNaN(value))
  );
}

/** "empty gives null". */
export function emptyGivesNull<T>(value: Maybe<T>): T | null {
  return isEmpty(value) ? null : (value as T);
}

/** "absent gives null": only an absent or null value becomes null. */
export function absentGivesNull<T>(value: Maybe<T>): T | null {
  return value === undefined || value === null ? null : value;
}

/** "empty gives 30". */
export function emptyGives30<T>(value: Maybe<T>): T | 30 {
  return isEmpty(value) ? 30 : (value as T);
}

/**
 * "unchanged": every member as given, except that a parameter the caller left
 * out is left out of the argument object, so the back end finds the key absent.
 */
export function argsOf(members: object): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(members)) {
    if (value !== undefined) out[key] = value;
  }
  return out;
}

/** What narrows a stock-level list beyond the low-stock flag. */
export type LevelNarrowing = Pick<Args<'inventory_count_levels'>, 'search' | 'outOnly'>;

/** The narrowing's keys, each left out when it narrows nothing. */
function narrowed(narrowing: LevelNarrowing | undefined): { search?: string; outOnly?: true } {
  return { search: narrowing?.search || undefined, outOnly: narrowing?.outOnly || undefined };
}

// ---- the groups -------------------------------------------------------------

export function makeApi(invoke: Invoke) {
  // The transport answers whatever the back end wrote; the records say what that is,
  // and what each command reads.
  const call = <C extends Command>(command: C, ...[members]: ArgsParameter<C>) =>
    invoke(command, argsOf(members ?? {})) as Promise<Replies[C]>;

  return {
    auth: {
      login: (username: string, password: string) => call('auth_login', { username, password }),
      getSession: (token: string) => call('auth_get_session', { token }),
      logout: () => call('auth_logout'),
    },
    setup: {
      provision: (business: BusinessDetails, admin?: AdminAccount | null) =>
        call('setup_provision', { business, admin: absentGivesNull(admin) }),
      loadSampleData: () => call('setup_load_sample_data'),
      hasUsers: () => call('setup_has_users'),
    },
    settings: {
      get: (key: string) => call('settings_get', { key }),
      getAll: () => call('settings_get_all'),
      set: (key: string, value: string) => call('settings_set', { key, value }),
      setMultiple: (settings: Record<string, string>) => call('settings_set_multiple', { settings }),
    },
    products: {
      getAll: (filters?: ProductFilters | null) => call('products_get_all', { filters: emptyGivesNull(filters) }),
      /** How many products the filters match; a paged list's length. */
      count: (filters?: ProductFilters | null) => call('products_count', { filters: emptyGivesNull(filters) }),
      getById: (id: Id) => call('products_get_by_id', { id }),
      getByBarcode: (barcode: string) => call('products_get_by_barcode', { barcode }),
      searchByCode: (code: string) => call('products_search_by_code', { code }),
      create: (data: CreateProduct) => call('products_create', { data }),
      update: (id: Id, data: CreateProduct) => call('products_update', { id, data }),
      delete: (id: Id) => call('products_delete', { id }),
    },
    categories: {
      getAll: () => call('categories_get_all'),
      /** The active products of each category that has any: [{category_id, count}]. */
      countProducts: () => call('categories_count_products'),
      create: (data: CreateCategory) => call('categories_create', { data }),
      update: (id: Id, data: CreateCategory) => call('categories_update', { id, data }),
      delete: (id: Id) => call('categories_delete', { id }),
    },
    sales: {
      getNextInvoice: () => call('sales_get_next_invoice'),
      create: (data: CreateSale) => call('sales_create', { data }),
      getById: (id: Id) => call('sales_get_by_id', { id }),
      paymentSummary: (saleId: Id) => call('sales_payment_summary', { saleId }),
      /** With `invoiceNumber`: only the sale stored under that number. */
      getAll: (from?: string | null, to?: string | null, status?: string | null, limit?: number | null, invoiceNumber?: string | null) =>
        call('sales_get_all', {
          from: emptyGivesNull(from),
          to: emptyGivesNull(to),
          status: emptyGivesNull(status),
          limit: emptyGivesNull(limit),
          ...(invoiceNumber ? { invoiceNumber } : {}),
        }),
      recordPayment: (saleId: Id, amount: number, method: string, reference?: string | null, notes?: string | null, userId?: Id | null) =>
        call('sales_record_payment', {
          saleId,
          amount,
          method,
          reference: absentGivesNull(reference),
          notes: absentGivesNull(notes),
          userId: absentGivesNull(userId),
        }),
    },
    customers: {
      getAll: (search?: string | null) => call('customers_get_all', { search: emptyGivesNull(search) }),
      count: () => call('customers_count'),
      create: (data: CreateCustomer) => call('customers_create', { data }),
      update: (id: Id, data: CreateCustomer) => call('customers_update', { id, data }),
      delete: (id: Id) => call('customers_delete', { id }),
    },
    parties: {
      /** What the active parties owe and are owed, and the five best customers. */
      getBalances: () => call('parties_get_balances'),
      /** With `limit` (and `offset`): one page of the list, for a picker's first matches. */
      getAll: (search?: string | null, partyType?: string | null, limit?: number, offset?: number) =>
        call('parties_get_all', { search: emptyGivesNull(search), partyType: emptyGivesNull(partyType), limit, offset }),
      count: (search?: string | null, partyType?: string | null) =>
        call('parties_count', { search: emptyGivesNull(search), partyType: emptyGivesNull(partyType) }),
      /**
       * A party's documents of a range of local days, in date order, each with the balance after it; an
       * empty date leaves that end open. With `limit` (and `offset`): one page of them.
       */
      getLedger: (partyId: Id, from?: string | null, to?: string | null, limit?: number, offset?: number) =>
        call('parties_get_ledger', { partyId, from: emptyGivesNull(from), to: emptyGivesNull(to), limit, offset }),
      /** How many entries the ledger of a range holds, their sums and its opening and closing balances. */
      getLedgerSummary: (partyId: Id, from?: string | null, to?: string | null) =>
        call('parties_get_ledger_summary', { partyId, from: emptyGivesNull(from), to: emptyGivesNull(to) }),
      getById: (id: Id) => call('parties_get_by_id', { id }),
      create: (data: CreateParty) => call('parties_create', { data }),
      update: (id: Id, data: CreateParty) => call('parties_update', { id, data }),
      delete: (id: Id) => call('parties_delete', { id }),
    },
    inventory: {
      // A page of the levels: `limit` and `offset` as given (0 is an offset), left out when absent;
      // the search and the out-only flag only when they narrow the list.
      getLevels: (lowStockOnly?: boolean | null, limit?: number, offset?: number, narrowing?: LevelNarrowing) =>
        call('inventory_get_levels', { lowStockOnly: emptyGivesNull(lowStockOnly), limit, offset, ...narrowed(narrowing) }),
      /** How many levels the list holds for the flag and narrowing; a paged list's length. */
      countLevels: (lowStockOnly?: boolean | null, narrowing?: LevelNarrowing) =>
        call('inventory_count_levels', { lowStockOnly: emptyGivesNull(lowStockOnly), ...narrowed(narrowing) }),
      adjust: (data: StockAdjustment) => call('inventory_adjust', { data }),
      /** `emptiestFirst`: the reorder order (out first, then the least of the threshold left). */
      getLowStock: (limit?: number, offset?: number, emptiestFirst?: boolean) =>
        call('inventory_get_low_stock', { limit, offset, emptiestFirst: emptiestFirst || undefined }),
      getSummary: (lowStockOnly?: boolean | null) => call('inventory_get_summary', { lowStockOnly: emptyGivesNull(lowStockOnly) }),
      getMovements: (
        productId?: Id | null,
        from?: string | null,
        to?: string | null,
        movementType?: string | null,
        limit?: number | null,
      ) =>
        call('inventory_get_movements', {
          productId: emptyGivesNull(productId),
          from: emptyGivesNull(from),
          to: emptyGivesNull(to),
          movementType: emptyGivesNull(movementType),
          limit: emptyGivesNull(limit),
        }),
    },
    tables: {
      getAll: () => call('tables_get_all'),
      create: (data: CreateTable) => call('tables_create', { data }),
      updateStatus: (id: Id, status: string) => call('tables_update_status', { id, status }),
      delete: (id: Id) => call('tables_delete', { id }),
    },
    reports: {
      dailySummary: (date: string) => call('reports_daily_summary', { date }),
      sales: (from: string, to: string, groupBy?: string | null) => call('reports_sales', { from, to, groupBy: emptyGivesNull(groupBy) }),
      topProducts: (from: string, to: string, limit?: number | null) =>
        call('reports_top_products', { from, to, limit: emptyGivesNull(limit) }),
    },
    users: {
      getAll: () => call('users_get_all'),
      create: (data: CreateUser) => call('users_create', { data }),
      // A member named `id` in `fields` replaces the first parameter.
      update: (id: Id, fields: Partial<Args<'users_update'>>) => call('users_update', { id, ...fields }),
      delete: (id: Id) => call('users_delete', { id }),
    },
    tableOrders: {
      getOpen: () => call('table_orders_get_open'),
      list: (from: string, to: string) => call('table_orders_list', { from, to }),
      get: (orderId: Id) => call('table_orders_get', { orderId }),
      assignInvoice: (orderId: Id) => call('table_orders_assign_invoice', { orderId }),
      setInvoice: (orderId: Id, invoiceNumber: string) => call('table_orders_set_invoice', { orderId, invoiceNumber }),
      forTable: (tableId: Id) => call('table_orders_for_table', { tableId }),
      save: (tableId: Id, userId: Maybe<Id>, items: IncomingItem[]) => call('table_orders_save', { tableId, userId, items }),
      sendKot: (orderId: Id) => call('table_orders_send_kot', { orderId }),
      kotReconciliation: (from: string, to: string) => call('table_orders_kot_reconciliation', { from, to }),
      close: (orderId: Id, status: string, saleId?: Id | null, reason?: string | null) =>
        call('table_orders_close', {
          orderId,
          status,
          saleId: absentGivesNull(saleId),
          reason: absentGivesNull(reason),
        }),
      voidItem: (itemId: Id, reason: string, userId?: Id | null) => call('table_order_items_void', { itemId, reason, userId }),
    },
    restaurantReports: {
      summary: (from: string, to: string) => call('restaurant_report', { from, to }),
    },
    numbering: {
      getAll: () => call('numbering_get_all'),
      update: (update: SeriesUpdate) => call('numbering_update', { update }),
    },
    recipes: {
      get: (productId: Id) => call('recipe_get', { productId }),
      save: (productId: Id, lines: IncomingLine[]) => call('recipe_save', { productId, lines }),
      shortDishes: (threshold?: number | null) => call('recipe_short_dishes', { threshold: absentGivesNull(threshold) }),
    },
    heldBills: {
      getAll: () => call('held_bills_get_all'),
      create: (data: CreateHeldBill) => call('held_bills_create', { data }),
      delete: (id: Id) => call('held_bills_delete', { id }),
    },
    suppliers: {
      getAll: () => call('suppliers_get_all'),
      create: (data: CreateSupplier) => call('suppliers_create', { data }),
      update: (id: Id, data: CreateSupplier) => call('suppliers_update', { id, data }),
    },
    purchases: {
      getAll: (from?: string | null, to?: string | null) =>
        call('purchases_get_all', { from: emptyGivesNull(from), to: emptyGivesNull(to) }),
      getById: (id: Id) => call('purchases_get_by_id', { id }),
      create: (data: CreatePurchase) => call('purchases_create', { data }),
    },
    purchaseOrders: {
      getAll: (status?: string | null) => call('purchase_orders_get_all', { status: emptyGivesNull(status) }),
      getById: (id: Id) => call('purchase_orders_get_by_id', { id }),
      create: (data: CreatePurchaseOrder) => call('purchase_orders_create', { data }),
      update: (id: Id, data: CreatePurchaseOrder) => call('purchase_orders_update', { id, data }),
      updateStatus: (id: Id, status: string) => call('purchase_orders_update_status', { id, status }),
      delete: (id: Id) => call('purchase_orders_delete', { id }),
      convertToPurchase: (id: Id, userId: Id) => call('purchase_orders_convert_to_purchase', { id, userId }),
    },
    purchaseReturns: {
      getAll: () => call('purchase_returns_get_all'),
      count: () => call('purchase_returns_count'),
      getById: (id: Id) => call('purchase_returns_get_by_id', { id }),
      create: (purchaseId: Id, userId: Id, reason: Maybe<string>, items: PurchaseReturnItemIn[]) =>
        call('purchase_returns_create', { purchaseId, userId, reason, items }),
    },
    salesReturns: {
      create: (saleId: Id, userId: Id, reason: Maybe<string>, items: Args<'sales_returns_create'>['items']) =>
        call('sales_returns_create', { saleId, userId, reason, items }),
      preview: (saleId: Id, items: Args<'sales_returns_preview'>['items']) => call('sales_returns_preview', { saleId, items }),
      /** The returns of a range of local days, newest first, at most `limit`; without arguments every return. */
      getAll: (from?: string | null, to?: string | null, limit?: number | null) =>
        call('sales_returns_get_all', { from: emptyGivesNull(from), to: emptyGivesNull(to), limit: emptyGivesNull(limit) }),
      count: () => call('sales_returns_count'),
      /** How many returns a range of local days holds and what they gave back, however many are listed. */
      getTotals: (from?: string | null, to?: string | null) =>
        call('sales_returns_get_totals', { from: emptyGivesNull(from), to: emptyGivesNull(to) }),
    },
    services: {
      getAll: (filters?: ServiceFilters | null) => call('services_get_all', { filters: emptyGivesNull(filters) }),
      create: (data: CreateService) => call('services_create', { data }),
      update: (id: Id, data: CreateService) => call('services_update', { id, data }),
      delete: (id: Id) => call('services_delete', { id }),
    },
    serviceCategories: {
      getAll: () => call('service_categories_get_all'),
      create: (data: CreateServiceCategory) => call('service_categories_create', { data }),
      update: (id: Id, data: CreateServiceCategory) => call('service_categories_update', { id, data }),
      delete: (id: Id) => call('service_categories_delete', { id }),
    },
    amc: {
      getAll: (filters?: AmcFilters | null) => call('amc_get_all', { filters: emptyGivesNull(filters) }),
      count: (filters?: AmcFilters | null) => call('amc_count', { filters: emptyGivesNull(filters) }),
      create: (data: CreateAmc) => call('amc_create', { data }),
      update: (id: Id, data: CreateAmc) => call('amc_update', { id, data }),
      delete: (id: Id) => call('amc_delete', { id }),
      getExpiring: (days?: number | null) => call('amc_get_expiring', { days: emptyGives30(days) }),
    },
    export: {
      salesData: (from: string, to: string) => call('sales_export_data', { from, to }),
    },
    tasks: {
      getAll: (filters?: TaskFilters | null) => call('tasks_get_all', { filters: emptyGivesNull(filters) }),
      create: (data: CreateTask) => call('tasks_create', { data }),
      update: (id: Id, data: CreateTask) => call('tasks_update', { id, data }),
      delete: (id: Id) => call('tasks_delete', { id }),
    },
    chats: {
      getUsers: (currentUserId?: Id | null) => call('chats_get_users', { currentUserId: absentGivesNull(currentUserId) }),
      getMessages: (userId: Id, currentUserId?: Id | null) =>
        call('chats_get_messages', { userId, currentUserId: absentGivesNull(currentUserId) }),
      sendMessage: (data: SendMessage) => call('chats_send_message', { data }),
      markRead: (userId: Id, currentUserId?: Id | null) =>
        call('chats_mark_read', { userId, currentUserId: absentGivesNull(currentUserId) }),
    },
    apps: {
      getAll: () => call('apps_get_all'),
      connect: (id: string) => call('apps_connect', { id }),
      disconnect: (id: string) => call('apps_disconnect', { id }),
    },
  } as const;
}

export type Api = ReturnType<typeof makeApi>;

export const api: Api = makeApi(defaultInvoke);
