// Stock figures and product pickers without the catalogue in the page: the dashboard,
// the inventory cards and the stock report show what the back end adds up over products
// written straight into the database, and a purchase line finds its product by what is
// typed. No screen here asks for the whole product list.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, eventually, openShop } from './catalogue_harness.mjs';

let shop;
let page;
/** Every command the page sent, with its arguments. */
const sent = [];

before(async () => {
  shop = await openShop({ settings: { currency_symbol: 'Rs.' } });
  page = shop.page;
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (!pathname.startsWith('/invoke/')) return;
    sent.push({ name: decodeURIComponent(pathname.slice('/invoke/'.length)), args: JSON.parse(request.postData() ?? '{}') });
  });
  shop.sql(`
    INSERT INTO categories (name) VALUES ('Dairy'), ('Grains'), ('Vegetables');
    INSERT INTO products (name, category_id, price, cost_price, gst_rate, stock_quantity, low_stock_threshold,
                          track_inventory, is_active, is_raw_material) VALUES
      ('Ghee', (SELECT id FROM categories WHERE name = 'Dairy'), 550, 480, 12, 5, 5, 1, 1, 0),
      ('Paneer', (SELECT id FROM categories WHERE name = 'Dairy'), 90, 70, 5, 0, 5, 1, 1, 0),
      ('Atta', (SELECT id FROM categories WHERE name = 'Grains'), 250, 200, 5, 40, 10, 1, 1, 0),
      ('Pen', NULL, 10, 6, 18, 7, 10, 0, 1, 0),
      ('Onion', (SELECT id FROM categories WHERE name = 'Vegetables'), 30, 22, 0, 3, 10, 1, 1, 1),
      ('Old stock', (SELECT id FROM categories WHERE name = 'Dairy'), 100, 50, 0, 50, 10, 1, 0, 0),
      ('curd', (SELECT id FROM categories WHERE name = 'Dairy'), 40, 30, 5, -2, 0, 1, 1, 0);`);
});
after(async () => {
  await shop?.close();
});

/** The whole catalogue was asked for: a product list without a search text. */
const wholeCatalogueAsked = () =>
  sent.some((c) => c.name === 'products_get_all' && !c.args.filters?.search && c.args.filters?.is_raw_material == null);

async function rowsOf(testId) {
  const rows = page.getByTestId(testId).locator('tbody tr');
  const out = [];
  for (let i = 0; i < (await rows.count()); i += 1) out.push(await rows.nth(i).locator('td').allInnerTexts());
  return out;
}

test('the dashboard shows the stock figures added up by the back end', async () => {
  sent.length = 0;
  await shop.goto('/');
  await page.getByRole('heading', { name: 'Dashboard' }).waitFor(WAIT);
  // Ghee at its threshold, Paneer and curd out, the onion (a raw material) low.
  const lowCard = page.getByTestId('stat-card').filter({ hasText: 'Low Stock Items' }).getByTestId('stat-value');
  await eventually(async () => (await lowCard.innerText()) === '4', 'the low-stock count');

  await page.getByRole('tab', { name: 'Analytics' }).click();
  // Categories in the order of their first product by name: Atta, Ghee, Onion, Pen.
  await eventually(async () => (await rowsOf('sales-by-category')).length === 4, 'the category rows');
  assert.deepEqual(await rowsOf('sales-by-category'), [
    ['Grains', '40', '10000.00'],
    ['Dairy', '3', '2670.00'],
    ['Vegetables', '3', '90.00'],
    ['Uncategorized', '7', '70.00'],
  ]);

  await page.getByRole('tab', { name: 'Inventory' }).click();
  // In stock: Atta; low and above 0: Ghee, Onion; out: Paneer, curd. The pen is untracked.
  assert.deepEqual(await page.getByTestId('stock-card').getByTestId('stat-value').allInnerTexts(), ['1', '2', '2']);
  // Cost 2400 + 8000 + 42 + 66 - 60; retail 2750 + 10000 + 70 + 90 - 80; the inactive stock counts nowhere.
  assert.match(
    await page.getByTestId('inventory-value').innerText(),
    /Total Cost Value\s+Rs\.10448\.00\s+Total Retail Value\s+Rs\.12830\.00\s+Potential Margin\s+Rs\.2382\.00/,
  );
  assert.deepEqual(await rowsOf('restock'), [
    ['curd', '-2', '0'],
    ['Paneer', '0', '5'],
    ['Onion', '3', '10'],
    ['Ghee', '5', '5'],
  ]);
  assert.ok(sent.some((c) => c.name === 'inventory_get_summary'));
  assert.equal(wholeCatalogueAsked(), false, 'the dashboard never asks for the catalogue');
  // Its counts and party figures come added up as well, never as whole lists.
  const lists = ['customers_get_all', 'parties_get_all', 'sales_returns_get_all', 'purchase_returns_get_all', 'amc_get_all'];
  assert.deepEqual(
    sent.filter((c) => lists.includes(c.name)).map((c) => c.name),
    [],
  );
  for (const count of ['customers_count', 'parties_get_balances', 'sales_returns_count', 'purchase_returns_count', 'amc_count'])
    assert.ok(
      sent.some((c) => c.name === count),
      count,
    );
});

test('the category cards count the active products without the product list', async () => {
  sent.length = 0;
  await shop.goto('/products');
  await page.getByRole('tab', { name: 'Categories' }).click();
  const card = (name) => page.locator(`[data-testid="category-card"][data-category="${name}"]`).getByTestId('category-count');
  await card('Dairy').waitFor(WAIT);
  // Dairy: Ghee, Paneer and curd (the old stock is inactive); the onion, a raw material, counts too.
  await eventually(async () => (await card('Dairy').textContent()) === '3 items', 'the dairy count');
  assert.equal(await card('Grains').textContent(), '1 items');
  assert.equal(await card('Vegetables').textContent(), '1 items');
  assert.ok(sent.some((c) => c.name === 'categories_count_products'));
  assert.equal(
    sent.some((c) => c.name === 'products_get_all' && c.args.filters?.limit === undefined),
    false,
    'no whole product list',
  );
});

test('the inventory cards count what the lists show, Low with the out-of-stock levels it lists', async () => {
  await shop.goto('/inventory');
  const figure = (id) => page.getByTestId(id).getByTestId('figure-value');
  await eventually(async () => (await figure('figure-total').textContent()) === '5', 'the level figures');
  const figures = {};
  for (const id of ['figure-total', 'figure-healthy', 'figure-low', 'figure-out', 'figure-cost', 'figure-retail'])
    figures[id] = await figure(id).textContent();
  assert.deepEqual(figures, {
    'figure-total': '5',
    'figure-healthy': '1',
    'figure-low': '4',
    'figure-out': '2',
    'figure-cost': 'Rs.10406',
    'figure-retail': 'Rs.12760',
  });
  await page.getByRole('button', { name: 'Low (4)' }).click();
  await eventually(async () => (await page.getByTestId('level-card').count()) === 4, 'the Low choice lists four');
  assert.equal(await figure('figure-low').textContent(), '4');
  assert.equal(await figure('figure-healthy').textContent(), '0');
});

test('the stock report takes its category sums and totals from the back end', async () => {
  await shop.goto('/reports');
  await page.getByRole('tab', { name: 'Inventory Reports' }).click();
  await eventually(async () => (await rowsOf('category-summary')).length === 4, 'the category summary');
  assert.deepEqual(await rowsOf('category-summary'), [
    ['Grains', '40', '8000.00', '10000.00'],
    ['Dairy', '3', '2340.00', '2670.00'],
    ['Vegetables', '3', '66.00', '90.00'],
    ['Uncategorized', '7', '42.00', '70.00'],
  ]);
  assert.match(await page.getByTestId('stock-totals').innerText(), /Total at Cost: Rs\.10448\.00\s+Total at Retail: Rs\.12830\.00/);
});

test('a purchase line finds its product by what is typed', async () => {
  sent.length = 0;
  await shop.goto('/purchases');
  await page.getByRole('button', { name: 'New Purchase' }).click();
  const dialog = page.getByRole('dialog');
  const line = dialog.getByTestId('bill-line').first();
  const input = line.getByRole('combobox', { name: 'Product' });
  await input.click();
  assert.equal(await page.getByRole('option').count(), 0, 'nothing is listed before a letter is typed');
  await input.pressSequentially('ghe', { delay: 30 });
  await page.getByRole('option', { name: 'Ghee', exact: true }).click();
  await eventually(async () => (await line.getByLabel('Unit Price').inputValue()) === '480', 'the cost price copied');
  assert.equal(await line.getByLabel('GST%').inputValue(), '12');
  assert.equal(await line.getByTestId('line-total').textContent(), '537.60');

  const searches = sent.filter((c) => c.name === 'products_get_all');
  assert.ok(searches.length >= 1);
  for (const c of searches) assert.deepEqual(c.args.filters, { search: c.args.filters.search, limit: 50 });
  assert.equal(searches.at(-1).args.filters.search, 'ghe', 'the last text typed is searched');
  assert.equal(wholeCatalogueAsked(), false, 'the purchases page never asks for the catalogue');
});
