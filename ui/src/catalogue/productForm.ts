// The product dialog's form, what a save sends, the stock chip of the product table,
// and the list's filters.

import { formatQuantity } from '../shell/format';
import { decimalOr } from './numbers';
import type { CreateProduct, Product, ProductFilters } from '../shell/records';

export const PRODUCT_UNITS: readonly string[] = ['pcs', 'kg', 'ltr', 'box', 'pack', 'dozen', 'mtr', 'sqft'];

export interface ProductForm {
  item_code: string;
  name: string;
  hsn_code: string;
  sku: string;
  barcode: string;
  category_id: number | null;
  price: string;
  cost_price: string;
  gst_rate: string;
  cess_rate: string;
  unit: string;
  stock_quantity: string;
  low_stock_threshold: string;
  track_inventory: boolean;
  is_bar: boolean;
  is_raw_material: boolean;
  tax_regime: string;
}

export function newProductForm(): ProductForm {
  return {
    item_code: '',
    name: '',
    hsn_code: '',
    sku: '',
    barcode: '',
    category_id: null,
    price: '',
    cost_price: '',
    gst_rate: '',
    cess_rate: '0',
    unit: 'pcs',
    stock_quantity: '',
    low_stock_threshold: '10',
    track_inventory: true,
    is_bar: false,
    is_raw_material: false,
    tax_regime: 'gst',
  };
}

export function productFormFrom(product: Product): ProductForm {
  return {
    item_code: product.item_code ?? '',
    name: product.name,
    hsn_code: product.hsn_code ?? '',
    sku: product.sku ?? '',
    barcode: product.barcode ?? '',
    category_id: product.category_id ? product.category_id : null,
    price: String(product.price),
    cost_price: String(product.cost_price),
    gst_rate: String(product.gst_rate),
    cess_rate: String(product.cess_rate),
    unit: product.unit,
    stock_quantity: String(product.stock_quantity),
    low_stock_threshold: String(product.low_stock_threshold),
    track_inventory: product.track_inventory,
    is_bar: product.is_bar ?? false,
    is_raw_material: product.is_raw_material ?? false,
    tax_regime: product.tax_regime || 'gst',
  };
}

/** What stops a save, on the field it concerns: the name and the price. */
export type ProductFormProblems = Partial<Record<'name' | 'price', string>>;

// A price as a shopkeeper types it: digits with an optional point, no exponent.
const PRICE_TEXT = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

export function productFormProblems(form: Pick<ProductForm, 'name' | 'price'>): ProductFormProblems {
  const problems: ProductFormProblems = {};
  if (form.name.trim() === '') problems.name = 'Product name is required';
  const price = form.price.trim();
  if (price === '') problems.price = 'Price is required';
  else if (!PRICE_TEXT.test(price)) problems.price = 'Price must be a number';
  else if (Number(price) < 0) problems.price = 'Price cannot be negative';
  return problems;
}

/**
 * The problems to mark now: a field's once it has been left or a save was tried, and a
 * price that was typed wrong at once (a blank form opens unmarked).
 */
export function shownProductProblems(
  form: Pick<ProductForm, 'name' | 'price'>,
  visited: ReadonlySet<'name' | 'price'>,
  tried: boolean,
): ProductFormProblems {
  const problems = productFormProblems(form);
  const shown: ProductFormProblems = {};
  if (problems.name && (tried || visited.has('name'))) shown.name = problems.name;
  if (problems.price && (tried || visited.has('price') || form.price.trim() !== '')) shown.price = problems.price;
  return shown;
}

export function canSaveProduct(form: ProductForm, saving = false): boolean {
  return !saving && Object.keys(productFormProblems(form)).length === 0;
}

const codeOrNull = (text: string) => (text === '' ? null : text);

/** The record a save sends: empty codes are no codes, so they never collide. */
export function productRecord(form: ProductForm): CreateProduct {
  const threshold = decimalOr(form.low_stock_threshold, 0);
  return {
    item_code: codeOrNull(form.item_code),
    name: form.name,
    sku: codeOrNull(form.sku),
    barcode: codeOrNull(form.barcode),
    hsn_code: codeOrNull(form.hsn_code),
    category_id: form.category_id,
    price: decimalOr(form.price, 0),
    cost_price: decimalOr(form.cost_price, 0),
    gst_rate: decimalOr(form.gst_rate, 0),
    cess_rate: decimalOr(form.cess_rate, 0),
    unit: form.unit,
    stock_quantity: decimalOr(form.stock_quantity, 0),
    low_stock_threshold: threshold === 0 ? 10 : threshold,
    track_inventory: form.track_inventory,
    is_bar: form.is_bar,
    is_raw_material: form.is_raw_material,
    tax_regime: form.tax_regime,
  };
}

/** Which of the restaurant's controls the dialog shows. */
export function restaurantControls(restaurant: boolean, barEnabled: boolean, form: Pick<ProductForm, 'is_raw_material'>) {
  return {
    bar: restaurant && barEnabled,
    rawMaterial: restaurant,
    regime: restaurant && !form.is_raw_material,
    recipe: restaurant && !form.is_raw_material,
  };
}

export type StockChipColour = 'error' | 'warning' | 'success' | 'default';

/** The stock cell of the product table. */
export function stockChip(product: Pick<Product, 'track_inventory' | 'stock_quantity' | 'low_stock_threshold' | 'unit'>): {
  label: string;
  color: StockChipColour;
} {
  if (!product.track_inventory) return { label: 'N/A', color: 'default' };
  const label = `${formatQuantity(product.stock_quantity)} ${product.unit}`;
  if (product.stock_quantity <= 0) return { label, color: 'error' };
  if (product.stock_quantity <= product.low_stock_threshold) return { label, color: 'warning' };
  return { label, color: 'success' };
}

/** The product list's filters: only what is chosen. */
export function productFilters(search: string, categoryId: number | null): ProductFilters {
  const filters: ProductFilters = {};
  if (search !== '') filters.search = search;
  if (categoryId !== null) filters.category_id = categoryId;
  return filters;
}
