// The products screen and a product's own page: adding, editing and deleting products
// with a refused duplicate barcode shown, the product categories with a deleted one
// leaving its products uncategorised, and the product page with its figures, stock
// history, adjustment, deactivation and sales tab.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, choose, eventually, field, openShop } from './catalogue_harness.mjs';

let shop;
let page;
let drinks;
let snacks;
let cola;

before(async () => {
  shop = await openShop({ settings: { currency_symbol: 'Rs.' } });
  page = shop.page;
  drinks = await shop.command('categories_create', { data: { name: 'Drinks', color: '#1565C0', sort_order: 1 } });
  snacks = await shop.command('categories_create', { data: { name: 'Snacks', sort_order: 2 } });
  cola = await shop.command('products_create', {
    data: {
      item_code: 'C01',
      name: 'Cola 500ml',
      barcode: '8901000000011',
      hsn_code: '2202',
      category_id: drinks,
      price: 40,
      cost_price: 28,
      gst_rate: 18,
      stock_quantity: 24,
      low_stock_threshold: 10,
    },
  });
  await shop.command('products_create', {
    data: { name: 'Chips', sku: 'SN-CH', category_id: snacks, price: 20, stock_quantity: 5, low_stock_threshold: 5 },
  });
  await shop.command('products_create', { data: { name: 'Gift wrap', price: 15, track_inventory: false, stock_quantity: -3 } });
  await shop.command('products_create', { data: { name: 'Matchbox', price: 2, stock_quantity: 0 } });
});
after(async () => {
  await shop?.close();
});

const screen = () => page.getByTestId('products-page');
const rows = () => screen().getByTestId('product-row');
const row = (name) => screen().locator(`[data-testid="product-row"][data-product="${name}"]`);
const dialog = () => page.getByRole('dialog');
const shownNames = () => rows().evaluateAll((els) => els.map((el) => el.dataset.product));
const stored = (where) =>
  shop.sql(
    `SELECT item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, cess_rate, unit, stock_quantity, low_stock_threshold, track_inventory, is_active FROM products WHERE ${where}`,
  );

async function openProducts() {
  await shop.goto('/products');
  await rows().first().waitFor(WAIT);
}

test('the table lists active products by name with their stock chips, and filters by search and category', async () => {
  await openProducts();
  assert.deepEqual(await shownNames(), ['Chips', 'Cola 500ml', 'Gift wrap', 'Matchbox']);
  assert.equal(await screen().getByTestId('list-count').textContent(), '4 products');
  assert.equal(await screen().getByRole('columnheader', { name: 'Price (Rs.)' }).count(), 1);
  const chip = (name) => row(name).getByTestId('stock-chip');
  assert.equal(await chip('Cola 500ml').textContent(), '24 pcs');
  assert.match(await chip('Cola 500ml').getAttribute('class'), /colorSuccess/);
  assert.match(await chip('Chips').getAttribute('class'), /colorWarning/, 'at the threshold');
  assert.match(await chip('Matchbox').getAttribute('class'), /colorError/);
  assert.equal(await chip('Gift wrap').textContent(), 'N/A');
  assert.match(await row('Cola 500ml').textContent(), /C01.*Cola 500ml8901000000011.*2202.*Drinks.*40\.00.*18%/);

  const search = screen().getByPlaceholder('Search products...');
  await search.fill('8901000');
  await eventually(async () => (await shownNames()).join() === 'Cola 500ml', 'search by barcode');
  await search.fill('sn-ch');
  await eventually(async () => (await shownNames()).join() === 'Chips', 'search by SKU');
  assert.equal(await screen().getByTestId('list-count').textContent(), '1 product');
  await search.fill('no such thing');
  await screen().getByTestId('empty-row').waitFor(WAIT);
  assert.equal(await screen().getByTestId('empty-row').textContent(), 'No products found');
  await screen().getByLabel('Clear search').click();
  await choose(page, screen(), 'Category', 'Drinks');
  await eventually(async () => (await shownNames()).join() === 'Cola 500ml', 'category filter');
});

test('a product is created, a duplicate barcode is refused with its message, then edited and deleted', async () => {
  await openProducts();
  await screen().getByRole('button', { name: 'Add Product' }).click();
  await dialog().getByRole('heading', { name: 'Add Product' }).waitFor(WAIT);
  const create = dialog().getByRole('button', { name: 'Create' });
  assert.equal(await create.isDisabled(), true);
  // The item code field has the focus first.
  await page.keyboard.type('L01');
  assert.equal(await field(dialog(), 'Item Code').inputValue(), 'L01');
  await field(dialog(), 'Product Name').fill('Lemon soda');
  assert.equal(await create.isDisabled(), true, 'no price yet');
  await field(dialog(), 'Price').fill('25');
  await field(dialog(), 'Barcode').fill('8901000000011');
  await field(dialog(), 'Low Stock Alert').fill('0');
  await choose(page, dialog(), 'Category', 'Drinks');
  shop.alerts.length = 0;
  await create.click();
  await eventually(() => shop.alerts.length === 1, 'the refusal');
  assert.equal(shop.alerts[0], 'Error: UNIQUE constraint failed: products.barcode');
  await dialog().getByRole('heading', { name: 'Add Product' }).waitFor(WAIT);
  assert.equal(stored("name = 'Lemon soda'").length, 0);

  await field(dialog(), 'Barcode').fill('');
  await field(dialog(), 'Stock Qty').fill('12');
  await field(dialog(), 'Cost Price').fill('17.25');
  await create.click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await row('Lemon soda').waitFor(WAIT);
  assert.deepEqual(stored("name = 'Lemon soda'"), [
    {
      item_code: 'L01',
      name: 'Lemon soda',
      sku: null,
      barcode: null,
      hsn_code: null,
      category_id: drinks,
      price: 25,
      cost_price: 17.25,
      gst_rate: 0,
      cess_rate: 0,
      unit: 'pcs',
      stock_quantity: 12,
      low_stock_threshold: 10,
      track_inventory: 1,
      is_active: 1,
    },
  ]);

  await row('Lemon soda').getByRole('button', { name: 'Edit' }).click();
  await dialog().getByRole('heading', { name: 'Edit Product' }).waitFor(WAIT);
  assert.equal(await field(dialog(), 'Price').inputValue(), '25');
  await field(dialog(), 'Price').fill('0');
  await field(dialog(), 'GST Rate (%)').fill('12');
  await choose(page, dialog(), 'Unit', 'box');
  await dialog().getByRole('switch', { name: 'Track Stock' }).click();
  await dialog().getByRole('button', { name: 'Update' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await eventually(() => stored("name = 'Lemon soda'")[0].unit === 'box', 'the edit stored');
  assert.deepEqual(stored("name = 'Lemon soda'")[0], {
    ...stored("name = 'Lemon soda'")[0],
    price: 0,
    gst_rate: 12,
    track_inventory: 0,
    stock_quantity: 12,
  });
  assert.equal(await row('Lemon soda').getByTestId('stock-chip').textContent(), 'N/A');

  await row('Lemon soda').getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog');
  assert.equal(await confirm.getByText('Are you sure you want to delete "Lemon soda"?').count(), 1);
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await row('Lemon soda').waitFor({ state: 'detached', ...WAIT });
  assert.equal(stored("name = 'Lemon soda'")[0].is_active, 0);
  assert.equal(await screen().getByTestId('list-count').textContent(), '4 products');
});

test('categories: cards count active products, a duplicate name is refused, a deleted one leaves its products uncategorised', async () => {
  await openProducts();
  await screen().getByRole('tab', { name: 'Categories' }).click();
  const manager = screen().getByTestId('category-manager');
  const card = (name) => manager.locator(`[data-testid="category-card"][data-category="${name}"]`);
  await card('Drinks').waitFor(WAIT);
  assert.equal(await card('Drinks').getByTestId('category-count').textContent(), '1 items', 'the deleted soda is not counted');
  assert.equal(await card('Snacks').getByTestId('category-count').textContent(), '1 items');

  await manager.getByRole('button', { name: 'Add Category' }).first().click();
  const form = page.getByRole('dialog');
  assert.equal(await field(form, 'Sort Order').inputValue(), '3');
  await field(form, 'Category Name').fill('Drinks');
  shop.alerts.length = 0;
  await form.getByRole('button', { name: 'Create' }).click();
  await eventually(() => shop.alerts.length === 1, 'the refusal');
  assert.equal(shop.alerts[0], 'Error: UNIQUE constraint failed: categories.name');
  await form.getByRole('heading', { name: 'New Category' }).waitFor(WAIT);
  await field(form, 'Category Name').fill('Dairy');
  await field(form, 'Description').fill('Milk and curd');
  await form.getByRole('radio', { name: '#2E7D32' }).click();
  await field(form, 'Category Name').press('Enter');
  await card('Dairy').waitFor(WAIT);
  assert.deepEqual(shop.sql("SELECT description, color, sort_order FROM categories WHERE name = 'Dairy'"), [
    { description: 'Milk and curd', color: '#2E7D32', sort_order: 3 },
  ]);

  await card('Snacks').getByRole('button', { name: 'Delete category' }).click();
  const confirm = page.getByRole('dialog');
  assert.equal(
    await confirm.getByText("Are you sure? Products in this category won't be deleted but will become uncategorized.").count(),
    1,
  );
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await card('Snacks').waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(shop.sql(`SELECT is_active FROM categories WHERE id = ${snacks}`), [{ is_active: 0 }]);
  assert.deepEqual(shop.sql("SELECT category_id FROM products WHERE name = 'Chips'"), [{ category_id: null }]);

  await screen().getByRole('tab', { name: 'Products' }).click();
  await row('Chips').waitFor(WAIT);
  assert.match(await row('Chips').textContent(), /^—Chips—— ?20\.00/);
});

test('the product page: figures and overview, an adjustment in its stock history, deactivation, and the sales tab', async () => {
  await openProducts();
  await row('Cola 500ml').click();
  await page.waitForFunction((id) => location.hash === `#/products/${id}`, cola, WAIT);
  const detail = page.getByTestId('product-detail');
  await detail.getByTestId('product-name').waitFor(WAIT);
  assert.equal(await detail.getByTestId('product-status').textContent(), 'Active');
  const header = await detail.locator('.MuiPaper-root').first().textContent();
  assert.match(header, /Item Code: C01/);
  assert.match(header, /Barcode: 8901000000011/);
  assert.match(header, /HSN: 2202/);
  assert.doesNotMatch(header, /SKU: /);
  assert.equal(await detail.getByTestId('figure-stock').getByTestId('figure-value').textContent(), '24 pcs');
  const overview = await detail.textContent();
  assert.match(overview, /Margin42\.9%/);
  assert.match(overview, /Stock Value \(Cost\)Rs\.672\.00/);
  assert.match(overview, /Stock Value \(Retail\)Rs\.960\.00/);
  assert.match(overview, /Track InventoryYes/);

  await detail.getByRole('tab', { name: 'Stock History' }).click();
  await detail.getByText('No stock history found').waitFor(WAIT);

  await detail.getByRole('button', { name: 'Adjust Stock' }).click();
  const adjust = page.getByRole('dialog');
  await adjust.getByRole('heading', { name: 'Stock Adjustment' }).waitFor(WAIT);
  assert.match(await adjust.getByTestId('adjust-product').textContent(), /Cola 500mlCurrent: 24 pcs \| Alert at: 10/);
  assert.equal(await adjust.getByRole('combobox', { name: 'Type' }).textContent(), 'Adjustment (+/-)');
  const apply = adjust.getByRole('button', { name: 'Apply' });
  await field(adjust, 'Quantity').fill('0');
  assert.equal(await apply.isDisabled(), true);
  await field(adjust, 'Quantity').fill('-4');
  await field(adjust, 'Reason (optional)').fill('Two crates "broken"');
  await apply.click();
  await adjust.waitFor({ state: 'detached', ...WAIT });
  await detail.getByTestId('history-row').first().waitFor(WAIT);
  assert.equal(await detail.getByTestId('figure-stock').getByTestId('figure-value').textContent(), '20 pcs');
  assert.match(await detail.getByTestId('history-row').first().textContent(), /Adjustment-4Two crates "broken"Asha Rao/);
  assert.deepEqual(shop.sql(`SELECT type, quantity_change, reason, reference_id FROM inventory_movements WHERE product_id = ${cola}`), [
    { type: 'adjustment', quantity_change: -4, reason: 'Two crates "broken"', reference_id: null },
  ]);
  assert.equal(shop.sql(`SELECT stock_quantity FROM products WHERE id = ${cola}`)[0].stock_quantity, 20);

  // The dialog keeps its type and clears the quantity between uses.
  await detail.getByRole('button', { name: 'Adjust Stock' }).click();
  assert.equal(await field(page.getByRole('dialog'), 'Quantity').inputValue(), '');
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();

  // The sales tab walks the latest sales; with none it says so.
  const salesCall = page.waitForRequest((r) => new URL(r.url()).pathname === '/invoke/sales_get_all', WAIT);
  await detail.getByRole('tab', { name: 'Sales History' }).click();
  assert.deepEqual(JSON.parse((await salesCall).postData()), { from: null, to: null, status: null, limit: 200 });
  await detail.getByTestId('empty-row').waitFor(WAIT);
  assert.equal(await detail.getByTestId('empty-row').textContent(), 'No sales history found');

  await detail.getByRole('button', { name: 'Deactivate' }).click();
  await eventually(async () => (await detail.getByTestId('product-status').textContent()) === 'Inactive', 'deactivated');
  assert.equal(await detail.getByRole('button', { name: 'Deactivate' }).count(), 0);
  assert.equal(shop.sql(`SELECT is_active FROM products WHERE id = ${cola}`)[0].is_active, 0);

  await shop.goto('/products/99999');
  await detail.getByText('Loading...').waitFor(WAIT);
});
