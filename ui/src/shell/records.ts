// The back end's replies as the page receives them and the commands' arguments as
// the back end reads them. Generated from the declared records by tools/records_ts.cpp;
// edit only the hand-written section at the end.
// Refresh after changing a record or a command's arguments:
//   cmake --build build --target refresh_records

export interface AdminAccount {
  username: string;
  full_name: string;
  password: string;
}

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

export interface AmcFilters {
  search?: string | null;
  status?: string | null;
  party_id?: number | null;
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

export interface BusinessDetails {
  business_name: string;
  business_email?: string | null;
  business_phone?: string | null;
  business_address?: string | null;
  business_gstin?: string | null;
  business_state_code?: string | null;
  business_mode?: string | null;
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

export interface CreateAmc {
  party_id?: number | null;
  product_service_name: string;
  service_id?: number | null;
  contact_number?: string | null;
  start_date: string;
  end_date: string;
  renewal_date?: string | null;
  amount?: number | null;
  escalation_enabled?: boolean | null;
  escalation_rate?: number | null;
  contract_years?: number | null;
  status?: string | null;
  notes?: string | null;
}

export interface CreateCategory {
  name: string;
  description?: string | null;
  color?: string | null;
  sort_order?: number | null;
}

export interface CreateCustomer {
  name: string;
  phone?: string | null;
  email?: string | null;
  gstin?: string | null;
  state_code?: string | null;
  address?: string | null;
  notes?: string | null;
}

export interface CreateHeldBill {
  label: string;
  user_id: number;
  table_id?: number | null;
  customer_id?: number | null;
  items_json: string;
  discount_amount?: number | null;
  discount_type?: string | null;
  notes?: string | null;
}

export interface CreateParty {
  name: string;
  mobile?: string | null;
  email?: string | null;
  gstin?: string | null;
  pan?: string | null;
  type?: string | null;
  billing_address?: string | null;
  shipping_address?: string | null;
  state_code?: string | null;
  opening_balance?: number | null;
  notes?: string | null;
}

export interface CreateProduct {
  item_code?: string | null;
  name: string;
  sku?: string | null;
  barcode?: string | null;
  hsn_code?: string | null;
  category_id?: number | null;
  price: number;
  cost_price?: number | null;
  gst_rate?: number | null;
  cess_rate?: number | null;
  unit?: string | null;
  stock_quantity?: number | null;
  low_stock_threshold?: number | null;
  track_inventory?: boolean | null;
  is_bar?: boolean | null;
  is_raw_material?: boolean | null;
  tax_regime?: string | null;
}

export interface CreatePurchase {
  supplier_id?: number | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  notes?: string | null;
  purchase_date?: string | null;
  items: PurchaseItem[];
}

export interface CreatePurchaseOrder {
  party_id?: number | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status?: string | null;
  notes?: string | null;
  expected_date?: string | null;
  items: PurchaseOrderItemIn[];
}

export interface CreateSale {
  order_type?: string | null;
  table_id?: number | null;
  customer_id?: number | null;
  customer_gstin?: string | null;
  customer_state_code?: string | null;
  is_interstate?: boolean | null;
  user_id: number;
  shift_id?: number | null;
  subtotal: number;
  tax_amount: number;
  cgst_amount?: number | null;
  sgst_amount?: number | null;
  igst_amount?: number | null;
  cess_amount?: number | null;
  vat_amount?: number | null;
  service_charge?: number | null;
  amount_received?: number | null;
  discount_amount?: number | null;
  discount_type?: string | null;
  total: number;
  invoice_number?: string | null;
  payment_method: string;
  payment_status?: string | null;
  status?: string | null;
  notes?: string | null;
  items: SaleItem[];
  round_off_amount?: number | null;
}

export interface CreateService {
  name: string;
  category_id?: number | null;
  sac_code?: string | null;
  rate?: number | null;
  unit?: string | null;
  gst_rate?: number | null;
  status?: string | null;
  description?: string | null;
}

export interface CreateServiceCategory {
  name: string;
  description?: string | null;
  color?: string | null;
  sort_order?: number | null;
}

export interface CreateSupplier {
  name: string;
  phone?: string | null;
  email?: string | null;
  gstin?: string | null;
  address?: string | null;
}

export interface CreateTable {
  name: string;
  capacity: number;
  position_x?: number | null;
  position_y?: number | null;
  floor?: string | null;
}

export interface CreateTask {
  title: string;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
  assignee_id?: number | null;
  due_date?: string | null;
  created_by?: number | null;
}

export interface CreateUser {
  username: string;
  password: string;
  full_name: string;
  role: string;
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

export interface IncomingItem {
  product_id: number;
  name: string;
  code?: string | null;
  price: number;
  quantity: number;
  gst_rate?: number | null;
  is_bar?: boolean | null;
  tax_regime?: string | null;
}

export interface IncomingLine {
  ingredient_id: number;
  quantity: number;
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

export interface PartyLedgerEntry {
  date: string;
  type: string;
  ref: string;
  debit: number;
  credit: number;
  balance: number;
}

export interface PartyLedgerSummary {
  count: number;
  opening_balance: number;
  debit: number;
  credit: number;
  closing_balance: number;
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
  credited: number;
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

export interface ProductFilters {
  category_id?: number | null;
  search?: string | null;
  active_only?: boolean | null;
  is_raw_material?: boolean | null;
  limit?: number | null;
  offset?: number | null;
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

export interface PurchaseItem {
  product_id: number;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  tax_amount: number;
  line_total: number;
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

export interface PurchaseOrderItemIn {
  product_id: number;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  gst_amount: number;
  line_total: number;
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

export interface PurchaseReturnItemIn {
  product_id: number;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate?: number | null;
  gst_amount?: number | null;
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
  due: number;
  id: number;
  igst_amount: number;
  invoice_number: string;
  is_interstate: boolean;
  items: SaleDetailItem[];
  notes: string | null;
  order_type: string;
  paid: number;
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

export interface SaleItem {
  product_id: number;
  item_code?: string | null;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate?: number | null;
  cess_rate?: number | null;
  cgst_amount?: number | null;
  sgst_amount?: number | null;
  igst_amount?: number | null;
  cess_amount?: number | null;
  vat_amount?: number | null;
  tax_regime?: string | null;
  discount: number;
  taxable_amount?: number | null;
  line_total: number;
  notes?: string | null;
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
  paid: number;
  due: number;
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
  customer_state_code: string | null;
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
  adjusted: number;
  created_at: string;
  customer_gstin: string | null;
  customer_name: string | null;
  id: number;
  invoice_number: string;
  items: SalesReturnItem[];
  reason: string | null;
  return_number: string;
  round_off: number;
  sale_id: number;
  sale_rounded: boolean;
  service_charge: number;
  service_charge_gst: number;
  status: string;
  subtotal: number;
  tax_amount: number;
  total: number;
  user_name: string | null;
}

export interface SalesReturnCreated {
  adjusted: number;
  id: number;
  invoice_number: string;
  return_number: string;
  round_off: number;
  service_charge: number;
  service_charge_gst: number;
  subtotal: number;
  tax_amount: number;
  total: number;
}

export interface SalesReturnItem {
  cess_amount: number;
  cgst_amount: number;
  discount: number;
  hsn_code: string | null;
  id: number;
  igst_amount: number;
  line_total: number;
  product_id: number;
  product_name: string;
  quantity: number;
  round_off: number;
  rounding_difference: number;
  sale_item_id: number;
  service_charge: number;
  service_charge_gst: number;
  sgst_amount: number;
  tax_amount: number;
  unit_price: number;
  vat_amount: number;
}

export interface SalesReturnPreview {
  adjusted: number;
  cess_amount: number;
  cgst_amount: number;
  igst_amount: number;
  items: SalesReturnItem[];
  round_off: number;
  sale_rounded: boolean;
  service_charge: number;
  service_charge_gst: number;
  sgst_amount: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  vat_amount: number;
}

export interface SalesReturnTotals {
  count: number;
  total: number;
}

export interface SendMessage {
  sender_id: number;
  recipient_id: number;
  message: string;
}

export interface SentKot {
  kot_number: number;
  table_id: number;
  items: TableOrderItem[];
}

export interface SeriesUpdate {
  doc_type: string;
  prefix: string;
  include_fy: boolean;
  separator: string;
  padding: number;
  reset_period: string;
  next_number?: number | null;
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

export interface ServiceFilters {
  search?: string | null;
  category_id?: number | null;
  status?: string | null;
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

export interface StockAdjustment {
  product_id: number;
  adjustment_type: string;
  quantity_change: number;
  reason?: string | null;
  user_id: number;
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

export interface TaskFilters {
  search?: string | null;
  status?: string | null;
  priority?: string | null;
  assignee_id?: number | null;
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
  parties_count: number;
  parties_create: number;
  parties_delete: null;
  parties_get_all: Party[];
  parties_get_balances: PartyBalances;
  parties_get_by_id: Party | null;
  parties_get_ledger: PartyLedgerEntry[];
  parties_get_ledger_summary: PartyLedgerSummary;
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
  sales_returns_get_totals: SalesReturnTotals;
  sales_returns_preview: SalesReturnPreview;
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

/** Each command's argument object, by the command's name. */
export interface CommandArgs {
  amc_count: { filters?: AmcFilters | null };
  amc_create: { data: CreateAmc };
  amc_delete: { id: number };
  amc_get_all: { filters?: AmcFilters | null };
  amc_get_expiring: { days?: number | null };
  amc_update: { id: number; data: CreateAmc };
  apps_connect: { id: string };
  apps_disconnect: { id: string };
  apps_get_all: Record<string, never>;
  auth_get_session: { token: string };
  auth_login: { username: string; password: string };
  auth_logout: Record<string, never>;
  categories_count_products: Record<string, never>;
  categories_create: { data: CreateCategory };
  categories_delete: { id: number };
  categories_get_all: Record<string, never>;
  categories_update: { id: number; data: CreateCategory };
  chats_get_messages: { userId: number; currentUserId?: number | null };
  chats_get_users: { currentUserId?: number | null };
  chats_mark_read: { userId: number; currentUserId?: number | null };
  chats_send_message: { data: SendMessage };
  customers_count: Record<string, never>;
  customers_create: { data: CreateCustomer };
  customers_delete: { id: number };
  customers_get_all: { search?: string | null };
  customers_update: { id: number; data: CreateCustomer };
  held_bills_create: { data: CreateHeldBill };
  held_bills_delete: { id: number };
  held_bills_get_all: Record<string, never>;
  inventory_adjust: { data: StockAdjustment };
  inventory_count_levels: { lowStockOnly?: boolean | null; search?: string | null; outOnly?: boolean | null };
  inventory_get_levels: { lowStockOnly?: boolean | null; limit?: number | null; offset?: number | null; search?: string | null; outOnly?: boolean | null };
  inventory_get_low_stock: { limit?: number | null; offset?: number | null; emptiestFirst?: boolean | null };
  inventory_get_movements: { productId?: number | null; from?: string | null; to?: string | null; movementType?: string | null; limit?: number | null };
  inventory_get_summary: { lowStockOnly?: boolean | null };
  numbering_get_all: Record<string, never>;
  numbering_update: { update: SeriesUpdate };
  parties_count: { search?: string | null; partyType?: string | null };
  parties_create: { data: CreateParty };
  parties_delete: { id: number };
  parties_get_all: { search?: string | null; partyType?: string | null; limit?: number | null; offset?: number | null };
  parties_get_balances: Record<string, never>;
  parties_get_by_id: { id: number };
  parties_get_ledger: { partyId: number; from?: string | null; to?: string | null; limit?: number | null; offset?: number | null };
  parties_get_ledger_summary: { partyId: number; from?: string | null; to?: string | null };
  parties_update: { id: number; data: CreateParty };
  products_count: { filters?: ProductFilters | null };
  products_create: { data: CreateProduct };
  products_delete: { id: number };
  products_get_all: { filters?: ProductFilters | null };
  products_get_by_barcode: { barcode: string };
  products_get_by_id: { id: number };
  products_search_by_code: { code: string };
  products_update: { id: number; data: CreateProduct };
  purchase_orders_convert_to_purchase: { id: number; userId: number };
  purchase_orders_create: { data: CreatePurchaseOrder };
  purchase_orders_delete: { id: number };
  purchase_orders_get_all: { status?: string | null };
  purchase_orders_get_by_id: { id: number };
  purchase_orders_update: { id: number; data: CreatePurchaseOrder };
  purchase_orders_update_status: { id: number; status: string };
  purchase_returns_count: Record<string, never>;
  purchase_returns_create: { purchaseId: number; userId: number; reason?: string | null; items: PurchaseReturnItemIn[] };
  purchase_returns_get_all: Record<string, never>;
  purchase_returns_get_by_id: { id: number };
  purchases_create: { data: CreatePurchase };
  purchases_get_all: { from?: string | null; to?: string | null };
  purchases_get_by_id: { id: number };
  recipe_get: { productId: number };
  recipe_save: { productId: number; lines: IncomingLine[] };
  recipe_short_dishes: { threshold?: number | null };
  reports_daily_summary: { date: string };
  reports_sales: { from: string; to: string; groupBy?: string | null };
  reports_top_products: { from: string; to: string; limit?: number | null };
  restaurant_report: { from: string; to: string };
  sales_create: { data: CreateSale };
  sales_export_data: { from: string; to: string };
  sales_get_all: { from?: string | null; to?: string | null; status?: string | null; limit?: number | null; invoiceNumber?: string | null };
  sales_get_by_id: { id: number };
  sales_get_next_invoice: Record<string, never>;
  sales_payment_summary: { saleId: number };
  sales_record_payment: { saleId: number; amount: number; method: string; reference?: string | null; notes?: string | null; userId?: number | null };
  sales_returns_count: Record<string, never>;
  sales_returns_create: { saleId: number; userId: number; reason?: string | null; items: LooseArgs['sales_returns_create']['items'] };
  sales_returns_get_all: { from?: string | null; to?: string | null; limit?: number | null };
  sales_returns_get_totals: { from?: string | null; to?: string | null };
  sales_returns_preview: { saleId: number; items: LooseArgs['sales_returns_preview']['items'] };
  service_categories_create: { data: CreateServiceCategory };
  service_categories_delete: { id: number };
  service_categories_get_all: Record<string, never>;
  service_categories_update: { id: number; data: CreateServiceCategory };
  services_create: { data: CreateService };
  services_delete: { id: number };
  services_get_all: { filters?: ServiceFilters | null };
  services_update: { id: number; data: CreateService };
  settings_get: { key: string };
  settings_get_all: Record<string, never>;
  settings_set: { key: string; value: string };
  settings_set_multiple: { settings: Record<string, string> };
  setup_has_users: Record<string, never>;
  setup_load_sample_data: Record<string, never>;
  setup_provision: { business: BusinessDetails; admin?: AdminAccount | null };
  suppliers_create: { data: CreateSupplier };
  suppliers_get_all: Record<string, never>;
  suppliers_update: { id: number; data: CreateSupplier };
  table_order_items_void: { itemId: number; reason: string; userId?: number | null };
  table_orders_assign_invoice: { orderId: number };
  table_orders_close: { orderId: number; status: string; saleId?: number | null; reason?: string | null };
  table_orders_for_table: { tableId: number };
  table_orders_get: { orderId: number };
  table_orders_get_open: Record<string, never>;
  table_orders_kot_reconciliation: { from: string; to: string };
  table_orders_list: { from: string; to: string };
  table_orders_save: { tableId: number; userId?: number | null; items: IncomingItem[] };
  table_orders_send_kot: { orderId: number };
  table_orders_set_invoice: { orderId: number; invoiceNumber: string };
  tables_create: { data: CreateTable };
  tables_delete: { id: number };
  tables_get_all: Record<string, never>;
  tables_update_status: { id: number; status: string };
  tasks_create: { data: CreateTask };
  tasks_delete: { id: number };
  tasks_get_all: { filters?: TaskFilters | null };
  tasks_update: { id: number; data: CreateTask };
  users_create: { data: CreateUser };
  users_delete: { id: number };
  users_get_all: Record<string, never>;
  users_update: { id: number; fullName?: string | null; role?: string | null; password?: string | null; isActive?: boolean | null; currentPassword?: string | null };
}

// ---- written by hand ------------------------------------------------------------------
// Every reply now has a record to read, so no reply is declared here. A reply a body
// builds member by member would be declared once below, by command in `LooseReplies`
// (and a record's field built so in `LooseFields`), until its record is declared. An
// argument the body reads member by member is declared in `LooseArgs`, by command.

/** A line of the bill and how much of it comes back; other members are not read. */
export interface ReturnedSaleLine {
  sale_item_id: number;
  product_id: number;
  quantity: number;
}

/** Arguments read member by member: each holds the members the body reads. */
export interface LooseArgs {
  sales_returns_create: { items: ReturnedSaleLine[] };
  sales_returns_preview: { items: ReturnedSaleLine[] };
}
