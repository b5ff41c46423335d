// The back end's replies as the page receives them. Generated from the declared
// records by tools/records_ts.cpp; edit only the hand-written section at the end.
// Refresh after changing a record: cmake --build build --target refresh_records

export interface AmcContract {
  id: number;
  party_id: number;
  party_name: string;
  product_service_name: string;
  service_id: number | null;
  contact_number: string;
  start_date: string;
  end_date: string;
  renewal_date: string | null;
  amount: number;
  escalation_enabled: boolean;
  escalation_rate: number;
  contract_years: number;
  status: string;
  notes: string;
  created_at: string;
  updated_at: string;
}

export interface AppIntegration {
  id: string;
  name: string;
  description: string;
  icon: string;
  category: string;
  is_connected: boolean;
  connected_at: string | null;
}

export interface Category {
  id: number;
  name: string;
  description: string | null;
  color: string | null;
  sort_order: number;
  is_active: boolean;
}

export interface CategoryCount {
  category_id: number;
  count: number;
}

export interface CategoryStock {
  category: string;
  quantity: number;
  cost_value: number;
  retail_value: number;
}

export interface ChatMessage {
  id: number;
  sender_id: number;
  sender_name: string;
  message: string;
  timestamp: string;
  is_read: boolean;
}

export interface ChatUser {
  id: number;
  name: string;
  username: string;
  avatar: string;
  is_online: boolean;
  last_message: string;
  last_message_time: string;
  unread_count: number;
}

export interface Customer {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  gstin: string | null;
  state_code: string | null;
  address: string | null;
  notes: string | null;
  total_purchases: number;
  created_at: string;
}

export interface DailySummary {
  total_orders: number;
  total_sales: number;
  average_order: number;
  total_tax: number;
  total_discount: number;
  cash_sales: number;
  card_sales: number;
  upi_sales: number;
}

export interface DishPerformanceRow {
  product_id: number;
  name: string;
  is_bar: boolean;
  plates: number;
  revenue: number;
  cost: number;
  orders: number;
}

export interface DocumentSeries {
  doc_type: string;
  label: string;
  prefix: string;
  include_fy: boolean;
  separator: string;
  padding: number;
  next_number: number;
  reset_period: string;
  period_key: string;
  preview: string;
  too_long: boolean;
}

export interface HeldBill {
  id: number;
  label: string;
  user_id: number;
  table_id: number | null;
  customer_id: number | null;
  items_json: string;
  discount_amount: number;
  discount_type: string | null;
  notes: string | null;
  created_at: string;
}

export interface HourlyServiceRow {
  hour: number;
  bills: number;
  covers: number;
  revenue: number;
}

export interface InventoryMovement {
  id: number;
  product_id: number;
  product_name: string;
  sku: string | null;
  type: string;
  quantity_change: number;
  reason: string | null;
  user_id: number;
  user_name: string;
  created_at: string;
}

export interface KotReconciliation {
  rows: KotReconciliationRow[];
  voids: VoidedLine[];
  sent_value: number;
  billed_value: number;
  voided_value: number;
  unaccounted_value: number;
  open_orders: number;
  credit_value: number;
}

export interface KotReconciliationRow {
  order_id: number;
  table_name: string;
  status: string;
  opened_at: string;
  rounds: number;
  sent_value: number;
  voided_value: number;
  invoice_number: string | null;
  sale_total: number | null;
  payment_status: string | null;
  unaccounted_value: number;
}

export interface LevelSummary {
  total: number;
  healthy: number;
  low: number;
  out: number;
  cost_value: number;
  retail_value: number;
  reorder_value: number;
}

export interface LoginResponse {
  success: boolean;
  user: SessionUser | null;
  token: string | null;
  error: string | null;
}

export interface Party {
  id: number;
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  pan: string;
  type: string;
  billing_address: string;
  shipping_address: string;
  state_code: string;
  opening_balance: number;
  total_purchases: number;
  total_sales: number;
  notes: string;
  created_at: string;
  updated_at: string;
}

export interface PartyBalances {
  receivables: number;
  payables: number;
  top_customers: TopCustomer[];
}

export interface PaymentMethodRow {
  method: string;
  bills: number;
  amount: number;
}

export interface PaymentSummary {
  sale_id: number;
  invoice_number: string;
  total: number;
  paid: number;
  due: number;
  payment_status: string;
  payments: SalePayment[];
}

export interface Product {
  id: number;
  item_code: string | null;
  name: string;
  sku: string | null;
  barcode: string | null;
  hsn_code: string | null;
  category_id: number | null;
  category_name: string | null;
  price: number;
  cost_price: number;
  gst_rate: number;
  cess_rate: number;
  unit: string;
  stock_quantity: number;
  low_stock_threshold: number;
  track_inventory: boolean;
  is_active: boolean;
  is_bar: boolean;
  is_raw_material: boolean;
  tax_regime: string;
}

export interface PurchaseDetail {
  id: number;
  purchase_number: string;
  supplier_id: number | null;
  party_id: number | null;
  supplier_name: string;
  party_name: string;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string;
  purchase_date: string;
  items: PurchaseLine[];
}

export interface PurchaseLine {
  product_id: number;
  product_name: string;
  hsn_code: string;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  gst_amount: number;
  line_total: number;
}

export interface PurchaseListRow {
  id: number;
  purchase_number: string;
  supplier_id: number | null;
  supplier_name: string | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string | null;
  purchase_date: string;
}

export interface PurchaseOrder {
  id: number;
  po_number: string;
  party_id: number;
  party_name: string;
  user_id: number;
  items: PurchaseLine[];
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string;
  expected_date: string | null;
  purchase_date: string;
  created_at: string;
  updated_at: string;
}

export interface PurchaseReturn {
  id: number;
  return_number: string;
  purchase_id: number;
  purchase_number: string;
  party_id: number;
  party_name: string;
  user_id: number;
  user_name: string;
  reason: string;
  items: PurchaseLine[];
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  created_at: string;
}

export interface PurchaseReturnCreated {
  id: number;
  return_number: string;
  purchase_number: string;
  subtotal: number;
  tax_amount: number;
  total: number;
}

export interface Recipe {
  product_id: number;
  lines: RecipeLine[];
  total_cost: number;
  plates_possible: number | null;
}

export interface RecipeLine {
  id: number;
  ingredient_id: number;
  ingredient_name: string;
  unit: string;
  quantity: number;
  cost: number;
  in_stock: number;
}

export interface RestaurantReport {
  bills: number;
  revenue: number;
  plates: number;
  average_bill: number;
  table_turns: number;
  food_revenue: number;
  bar_revenue: number;
  voided_value: number;
  voided_plates: number;
  credit_outstanding: number;
  food_cost: number;
  shape: HourlyServiceRow[];
  dishes: DishPerformanceRow[];
  tables: TableTurnoverRow[];
  payments: PaymentMethodRow[];
}

export interface RestaurantTable {
  id: number;
  name: string;
  capacity: number;
  status: string;
  position_x: number;
  position_y: number;
  floor: string;
  is_active: boolean;
}

export interface SaleCreated {
  id: number;
  invoice_number: string;
}

export interface SaleDetail {
  cess_amount: number;
  cgst_amount: number;
  created_at: string;
  customer_gstin: string | null;
  customer_id: number | null;
  customer_name: string | null;
  customer_state_code: string | null;
  discount_amount: number;
  discount_type: string | null;
  id: number;
  igst_amount: number;
  invoice_number: string;
  is_interstate: boolean;
  items: SaleDetailItem[];
  notes: string | null;
  order_type: string;
  payment_method: string;
  payment_status: string;
  round_off_amount: number | null;
  service_charge: number;
  sgst_amount: number;
  status: string;
  subtotal: number;
  tax_amount: number;
  total: number;
  user_name: string | null;
  vat_amount: number;
}

export interface SaleDetailItem {
  cess_amount: number;
  cess_rate: number;
  cgst_amount: number;
  discount: number;
  gst_rate: number;
  hsn_code: string | null;
  id: number;
  igst_amount: number;
  item_code: string | null;
  line_total: number;
  notes: string | null;
  product_id: number;
  product_name: string;
  quantity: number;
  returned_qty: number;
  sgst_amount: number;
  tax_regime: string;
  taxable_amount: number;
  unit_price: number;
  vat_amount: number;
}

export interface SaleListRow {
  id: number;
  invoice_number: string;
  order_type: string;
  table_id: number | null;
  customer_id: number | null;
  customer_name: string | null;
  user_id: number;
  user_name: string | null;
  subtotal: number;
  tax_amount: number;
  total: number;
  payment_method: string;
  payment_status: string;
  status: string;
  notes: string | null;
  created_at: string;
}

export interface SalePayment {
  amount: number;
  created_at: string;
  id: number;
  method: string;
  notes: string | null;
  reference: string | null;
}

export interface SalesExportRow {
  billed_by: string | null;
  cess: number;
  cgst: number;
  customer_gstin: string | null;
  customer_name: string | null;
  date: string;
  discount: number;
  id: number;
  igst: number;
  invoice_number: string;
  order_type: string;
  payment_method: string;
  sgst: number;
  status: string;
  subtotal: number;
  tax_amount: number;
  total: number;
}

export interface SalesPeriodRow {
  period: string;
  order_count: number;
  total_sales: number;
  average_order: number;
}

export interface SalesReturn {
  created_at: string;
  customer_gstin: string | null;
  customer_name: string | null;
  id: number;
  invoice_number: string;
  items: SalesReturnItem[];
  reason: string | null;
  return_number: string;
  sale_id: number;
  status: string;
  subtotal: number;
  tax_amount: number;
  total: number;
  user_name: string | null;
}

export interface SalesReturnCreated {
  id: number;
  invoice_number: string;
  return_number: string;
  subtotal: number;
  tax_amount: number;
  total: number;
}

export interface SalesReturnItem {
  hsn_code: string | null;
  id: number;
  line_total: number;
  product_id: number;
  product_name: string;
  quantity: number;
  sale_item_id: number;
  tax_amount: number;
  unit_price: number;
}

export interface SentKot {
  kot_number: number;
  table_id: number;
  items: TableOrderItem[];
}

export interface Service {
  id: number;
  name: string;
  category_id: number;
  category_name: string;
  sac_code: string;
  rate: number;
  unit: string;
  gst_rate: number;
  status: string;
  description: string;
  is_active: boolean;
  created_at: string;
  updated_at: string;
}

export interface ServiceCategory {
  id: number;
  name: string;
  description: string;
  color: string;
  sort_order: number;
  is_active: boolean;
}

export interface SessionUser {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
}

export interface ShortDish {
  product_id: number;
  product_name: string;
  plates_possible: number;
  limiting_ingredient: string | null;
}

export interface StockLevel {
  id: number;
  name: string;
  sku: string | null;
  stock_quantity: number;
  low_stock_threshold: number;
  unit: string;
  category_name: string | null;
  price: number;
  cost_price: number;
}

export interface StockSummary {
  levels: LevelSummary;
  in_stock: number;
  low_stock: number;
  out_of_stock: number;
  cost_value: number;
  retail_value: number;
  categories: CategoryStock[];
  restock: StockLevel[];
}

export interface Supplier {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  gstin: string | null;
  address: string | null;
  is_active: boolean;
}

export interface TableOrder {
  id: number;
  order_no: number | null;
  table_id: number;
  status: string;
  opened_at: string;
  items: TableOrderItem[];
}

export interface TableOrderItem {
  id: number;
  product_id: number;
  name: string;
  code: string | null;
  price: number;
  quantity: number;
  gst_rate: number;
  is_bar: boolean;
  tax_regime: string;
  kot_number: number | null;
  sent_at: string | null;
  voided_at: string | null;
  void_reason: string | null;
}

export interface TableOrderSummary {
  id: number;
  order_no: number | null;
  kot_numbers: number[];
  table_id: number;
  table_name: string;
  status: string;
  opened_at: string;
  closed_at: string | null;
  notes: string | null;
  items: number;
  plates: number;
  value: number;
  pending: number;
  voided_value: number;
  invoice_number: string | null;
  sale_total: number | null;
  payment_status: string | null;
  payment_method: string | null;
  sale_id: number | null;
  due: number | null;
}

export interface TableTurnoverRow {
  table_name: string;
  covers: number;
  turns: number;
  revenue: number;
  average_bill: number;
  average_minutes: number;
}

export interface Task {
  id: number;
  title: string;
  description: string;
  status: string;
  priority: string;
  assignee_id: number | null;
  assignee_name: string;
  due_date: string | null;
  created_by: number;
  created_by_name: string;
  created_at: string;
  updated_at: string;
}

export interface TopCustomer {
  name: string;
  total: number;
}

export interface TopProductRow {
  name: string;
  quantity: number;
  revenue: number;
}

export interface User {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
  created_at: string;
}

export interface VoidedLine {
  order_id: number;
  table_name: string;
  name: string;
  quantity: number;
  value: number;
  reason: string;
  voided_at: string;
}

/** Each command's reply, by the command's name. */
export interface Replies {
  amc_count: number;
  amc_create: number;
  amc_delete: null;
  amc_get_all: AmcContract[];
  amc_get_expiring: AmcContract[];
  amc_update: null;
  apps_connect: null;
  apps_disconnect: null;
  apps_get_all: AppIntegration[];
  auth_get_session: LoginResponse | null;
  auth_login: LoginResponse;
  auth_logout: null;
  categories_count_products: CategoryCount[];
  categories_create: number;
  categories_delete: null;
  categories_get_all: Category[];
  categories_update: null;
  chats_get_messages: ChatMessage[];
  chats_get_users: ChatUser[];
  chats_mark_read: null;
  chats_send_message: number;
  customers_count: number;
  customers_create: number;
  customers_delete: null;
  customers_get_all: Customer[];
  customers_update: null;
  held_bills_create: number;
  held_bills_delete: null;
  held_bills_get_all: HeldBill[];
  inventory_adjust: null;
  inventory_count_levels: number;
  inventory_get_levels: StockLevel[];
  inventory_get_low_stock: StockLevel[];
  inventory_get_movements: InventoryMovement[];
  inventory_get_summary: StockSummary;
  numbering_get_all: DocumentSeries[];
  numbering_update: DocumentSeries;
  parties_create: number;
  parties_delete: null;
  parties_get_all: Party[];
  parties_get_balances: PartyBalances;
  parties_get_by_id: Party | null;
  parties_update: null;
  products_count: number;
  products_create: number;
  products_delete: null;
  products_get_all: Product[];
  products_get_by_barcode: Product | null;
  products_get_by_id: Product | null;
  products_search_by_code: Product[];
  products_update: null;
  purchase_orders_convert_to_purchase: number;
  purchase_orders_create: number;
  purchase_orders_delete: null;
  purchase_orders_get_all: PurchaseOrder[];
  purchase_orders_get_by_id: PurchaseOrder | null;
  purchase_orders_update: null;
  purchase_orders_update_status: null;
  purchase_returns_count: number;
  purchase_returns_create: PurchaseReturnCreated;
  purchase_returns_get_all: PurchaseReturn[];
  purchase_returns_get_by_id: PurchaseReturn | null;
  purchases_create: number;
  purchases_get_all: PurchaseListRow[];
  purchases_get_by_id: PurchaseDetail | null;
  recipe_get: Recipe;
  recipe_save: Recipe;
  recipe_short_dishes: ShortDish[];
  reports_daily_summary: DailySummary;
  reports_sales: SalesPeriodRow[];
  reports_top_products: TopProductRow[];
  restaurant_report: RestaurantReport;
  sales_create: SaleCreated;
  sales_export_data: SalesExportRow[];
  sales_get_all: SaleListRow[];
  sales_get_by_id: SaleDetail | null;
  sales_get_next_invoice: string;
  sales_payment_summary: PaymentSummary;
  sales_record_payment: PaymentSummary;
  sales_returns_count: number;
  sales_returns_create: SalesReturnCreated;
  sales_returns_get_all: SalesReturn[];
  service_categories_create: number;
  service_categories_delete: null;
  service_categories_get_all: ServiceCategory[];
  service_categories_update: null;
  services_create: number;
  services_delete: null;
  services_get_all: Service[];
  services_update: null;
  settings_get: string | null;
  settings_get_all: Record<string, string>;
  settings_set: null;
  settings_set_multiple: null;
  setup_has_users: boolean;
  setup_load_sample_data: null;
  setup_provision: null;
  suppliers_create: number;
  suppliers_get_all: Supplier[];
  suppliers_update: null;
  table_order_items_void: null;
  table_orders_assign_invoice: string;
  table_orders_close: null;
  table_orders_for_table: TableOrder | null;
  table_orders_get: TableOrder | null;
  table_orders_get_open: TableOrder[];
  table_orders_kot_reconciliation: KotReconciliation;
  table_orders_list: TableOrderSummary[];
  table_orders_save: number;
  table_orders_send_kot: SentKot;
  table_orders_set_invoice: string;
  tables_create: number;
  tables_delete: null;
  tables_get_all: RestaurantTable[];
  tables_update_status: null;
  tasks_create: number;
  tasks_delete: null;
  tasks_get_all: Task[];
  tasks_update: null;
  users_create: number;
  users_delete: null;
  users_get_all: User[];
  users_update: null;
}

// ---- written by hand ------------------------------------------------------------------
// Every reply now has a record to read, so nothing is declared here. A reply a body
// builds member by member would be declared once below, by command in `LooseReplies`
// (and a record's field built so in `LooseFields`), until its record is declared.
