// The records the catalogue, stock, party and service commands answer, as the
// screens read them.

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

/** A product category or a service category: the screens treat both alike. */
export interface Category {
  id: number;
  name: string;
  description: string | null;
  color: string | null;
  sort_order: number;
  is_active: boolean;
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

/** The figures of the level list: `low` counts what the low-stock list holds, out of stock included. */
export interface LevelSummary {
  total: number;
  healthy: number;
  low: number;
  out: number;
  cost_value: number;
  retail_value: number;
  reorder_value: number;
}

export interface CategoryStock {
  category: string;
  quantity: number;
  cost_value: number;
  retail_value: number;
}

/** The stock figures the back end adds up: the level list's, and the active catalogue's. */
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

export interface RecipeLineRead {
  id: number;
  ingredient_id: number;
  ingredient_name: string;
  unit: string;
  quantity: number;
  cost: number;
  in_stock: number;
}

export interface Recipe {
  product_id: number;
  lines: RecipeLineRead[];
  total_cost: number;
  plates_possible: number | null;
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

/** A list reply as an array; anything else reads as no rows. */
export function listOf<T>(reply: unknown): T[] {
  return Array.isArray(reply) ? (reply as T[]) : [];
}

/** A stock summary reply, or none when the reply is not one. */
export function summaryOf(reply: unknown): StockSummary | null {
  return reply !== null && typeof reply === 'object' && 'levels' in reply ? (reply as StockSummary) : null;
}
