import { describe, expect, it } from 'vitest';
import {
  canSaveProduct,
  newProductForm,
  productFormProblems,
  productFilters,
  productFormFrom,
  productRecord,
  restaurantControls,
  shownProductProblems,
  stockChip,
  type ProductForm,
} from './productForm';
import type { Product } from '../shell/records';

const product: Product = {
  id: 9,
  item_code: 'B001',
  name: 'Masala Chai',
  sku: null,
  barcode: '8901234567890',
  hsn_code: null,
  category_id: 0,
  category_name: null,
  price: 20,
  cost_price: 7.5,
  gst_rate: 5,
  cess_rate: 0,
  unit: 'cup',
  stock_quantity: -2,
  low_stock_threshold: 4,
  track_inventory: false,
  is_active: true,
  is_bar: true,
  is_raw_material: false,
  tax_regime: 'vat',
};

const form = (changes: Partial<ProductForm> = {}): ProductForm => ({ ...newProductForm(), name: 'Tea', price: '10', ...changes });

describe('productRecord', () => {
  it('sends a new product with every default, in field order', () => {
    const record = productRecord(form());
    expect(record).toEqual({
      item_code: null,
      name: 'Tea',
      sku: null,
      barcode: null,
      hsn_code: null,
      category_id: null,
      price: 10,
      cost_price: 0,
      gst_rate: 0,
      cess_rate: 0,
      unit: 'pcs',
      stock_quantity: 0,
      low_stock_threshold: 10,
      track_inventory: true,
      is_bar: false,
      is_raw_material: false,
      tax_regime: 'gst',
    });
    expect(Object.keys(record)).toEqual([
      'item_code',
      'name',
      'sku',
      'barcode',
      'hsn_code',
      'category_id',
      'price',
      'cost_price',
      'gst_rate',
      'cess_rate',
      'unit',
      'stock_quantity',
      'low_stock_threshold',
      'track_inventory',
      'is_bar',
      'is_raw_material',
      'tax_regime',
    ]);
  });

  it.each([
    ['low_stock_threshold', '0', 'low_stock_threshold', 10],
    ['low_stock_threshold', '', 'low_stock_threshold', 10],
    ['low_stock_threshold', 'x', 'low_stock_threshold', 10],
    ['low_stock_threshold', '2.5', 'low_stock_threshold', 2.5],
    ['price', '0', 'price', 0],
    ['price', 'abc', 'price', 0],
    ['gst_rate', '', 'gst_rate', 0],
    ['cess_rate', '1.5', 'cess_rate', 1.5],
    ['cost_price', '--', 'cost_price', 0],
    ['stock_quantity', '', 'stock_quantity', 0],
    ['stock_quantity', '-3', 'stock_quantity', -3],
    ['item_code', '', 'item_code', null],
    ['item_code', 'b001', 'item_code', 'b001'],
    ['sku', '', 'sku', null],
    ['barcode', '', 'barcode', null],
    ['hsn_code', '2202', 'hsn_code', '2202'],
  ] as const)('%s typed %j is sent as %j', (key, typed, sentKey, expected) => {
    expect(productRecord(form({ [key]: typed }))[sentKey]).toBe(expected);
  });

  it('an edited product round-trips, hidden fields included', () => {
    const record = productRecord(productFormFrom(product));
    expect(record).toMatchObject({
      item_code: 'B001',
      sku: null,
      barcode: '8901234567890',
      category_id: null,
      unit: 'cup',
      stock_quantity: -2,
      low_stock_threshold: 4,
      track_inventory: false,
      is_bar: true,
      tax_regime: 'vat',
    });
  });
});

describe('canSaveProduct', () => {
  it.each([
    [form(), false, true],
    [form({ name: '  ' }), false, false],
    [form({ price: '' }), false, false],
    [form({ price: '0' }), false, true],
    [form({ price: 'abc' }), false, false],
    [form({ price: '-5' }), false, false],
    [form(), true, false],
  ])('%#', (f, saving, expected) => {
    expect(canSaveProduct(f, saving)).toBe(expected);
  });
});

describe('the product form reasons', () => {
  it.each([
    ['a complete form', { name: 'Tea', price: '10' }, {}],
    ['a price of 0', { name: 'Tea', price: '0' }, {}],
    ['a price with a point and blanks', { name: 'Tea', price: ' 12.50 ' }, {}],
    ['a price written ".5"', { name: 'Tea', price: '.5' }, {}],
    ['a blank name', { name: '   ', price: '10' }, { name: 'Product name is required' }],
    ['an empty price', { name: 'Tea', price: '' }, { price: 'Price is required' }],
    ['a price of blanks', { name: 'Tea', price: '  ' }, { price: 'Price is required' }],
    ['a price of letters', { name: 'Tea', price: 'abc' }, { price: 'Price must be a number' }],
    ['a price with letters after it', { name: 'Tea', price: '12abc' }, { price: 'Price must be a number' }],
    ['a price of a point alone', { name: 'Tea', price: '.' }, { price: 'Price must be a number' }],
    ['a price with two points', { name: 'Tea', price: '1.2.3' }, { price: 'Price must be a number' }],
    ['a negative price', { name: 'Tea', price: '-5' }, { price: 'Price cannot be negative' }],
    ['a price of -0', { name: 'Tea', price: '-0' }, {}],
    ['the blank form', { name: '', price: '' }, { name: 'Product name is required', price: 'Price is required' }],
  ])('%s', (_, f, expected) => {
    expect(productFormProblems(f)).toEqual(expected);
  });

  it.each([
    ['a blank form just opened', { name: '', price: '' }, [], false, {}],
    ['the name left empty', { name: '', price: '' }, ['name'], false, { name: 'Product name is required' }],
    ['a save tried', { name: '', price: '' }, [], true, { name: 'Product name is required', price: 'Price is required' }],
    ['a price typed wrong', { name: '', price: '-1' }, [], false, { price: 'Price cannot be negative' }],
  ] as const)('%s', (_, f, visited, tried, expected) => {
    expect(shownProductProblems(f, new Set(visited), tried)).toEqual(expected);
  });
});

describe('restaurantControls', () => {
  it.each([
    [false, true, false, { bar: false, rawMaterial: false, regime: false, recipe: false }],
    [true, false, false, { bar: false, rawMaterial: true, regime: true, recipe: true }],
    [true, true, false, { bar: true, rawMaterial: true, regime: true, recipe: true }],
    [true, true, true, { bar: true, rawMaterial: true, regime: false, recipe: false }],
  ])('restaurant %j, bar %j, raw material %j', (restaurant, bar, raw, expected) => {
    expect(restaurantControls(restaurant, bar, { is_raw_material: raw })).toEqual(expected);
  });
});

describe('stockChip', () => {
  const level = (stock: number, threshold: number, track = true) => ({
    stock_quantity: stock,
    low_stock_threshold: threshold,
    track_inventory: track,
    unit: 'kg',
  });
  it.each([
    [level(0, 10), '0 kg', 'error'],
    [level(-1.5, 10), '-1.5 kg', 'error'],
    [level(10, 10), '10 kg', 'warning'],
    [level(0.5, 0), '0.5 kg', 'success'],
    [level(11, 10), '11 kg', 'success'],
    [level(-5, 10, false), 'N/A', 'default'],
  ])('%j', (p, label, color) => {
    expect(stockChip(p)).toEqual({ label, color });
  });
});

describe('productFilters', () => {
  it.each([
    ['', null, {}],
    ['tea', null, { search: 'tea' }],
    ['', 4, { category_id: 4 }],
  ])('%j %j', (search, categoryId, expected) => {
    expect(productFilters(search, categoryId)).toEqual(expected);
  });
});
