// Long lists fetch only the rows in view: with 5,000 products written through SQL, the
// products table, the billing grid, the inventory's stock levels and low stock and the
// reports' stock valuation open on their first rows and, scrolled to the end, fetch and
// show the last product, while no reply carries more than one page of rows.
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, eventually, openShop } from './catalogue_harness.mjs';

const PRODUCTS = 5000;
const PAGE = 200;

let shop;
let page;
/** Every product list reply seen since the last reset: its command, arguments and row count. */
let replies = [];

before(async () => {
  shop = await openShop();
  page = shop.page;
  // Names in id order, every tenth product a raw material that the billing grid leaves out.
  shop.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS}) ` +
      `INSERT INTO products (name, sku, price, cost_price, stock_quantity, is_raw_material) ` +
      `SELECT printf('Item %05d', i), printf('SKU-%05d', i), 10 + i % 50, 5, i % 40, CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END FROM n`,
  );
  page.on('response', async (response) => {
    const url = response.url();
    if (!url.includes('/invoke/')) return;
    const command = decodeURIComponent(url.slice(url.indexOf('/invoke/') + 8));
    if (!['products_get_all', 'inventory_get_levels', 'inventory_get_low_stock'].includes(command)) return;
    // The body is read after the page has drawn it, so a test's last reply can be read
    // after the next test has begun: it belongs to the list it arrived in.
    const into = replies;
    try {
      const body = await response.json();
      into.push({ command, args: response.request().postDataJSON(), rows: Array.isArray(body) ? body.length : -1 });
    } catch {
      // a reply the page has let go of
    }
  });
});
after(async () => {
  await shop?.close();
});
beforeEach(() => {
  replies = [];
});

/** Scrolls the box to its end until `done()` holds. */
async function scrollToEnd(box, done, what) {
  await eventually(
    async () => {
      await box.evaluate((el) => el.scrollTo(0, el.scrollHeight));
      return done();
    },
    what,
    20000,
  );
}

function expectOnlyPages(command) {
  const ours = replies.filter((r) => r.command === command);
  assert.ok(ours.length > 0, `some ${command} replies`);
  for (const r of ours) assert.ok(r.rows >= 0 && r.rows <= PAGE, `a reply of ${r.rows} rows: ${JSON.stringify(r.args)}`);
  return ours;
}

test('the products table opens on its first rows and fetches the last product when scrolled to it', async () => {
  await shop.goto('/products');
  const screen = page.getByTestId('products-page');
  await screen.locator('[data-testid="product-row"][data-product="Item 00001"]').waitFor(WAIT);
  await eventually(async () => (await screen.getByTestId('list-count').textContent()).includes('5000 products'), 'the whole count');
  const box = screen.getByTestId('products-scroll');
  await scrollToEnd(box, () => screen.locator('[data-product="Item 05000"]').isVisible(), 'the last product row');
  const names = await screen.getByTestId('product-row').evaluateAll((els) => els.map((el) => el.dataset.product));
  assert.equal(names.at(-1), 'Item 05000');
  assert.ok(names.length < 100, `only the rows in view are drawn (${names.length})`);
  const ours = expectOnlyPages('products_get_all');
  assert.ok(
    ours.some((r) => r.args.filters.offset >= PRODUCTS - PAGE),
    'the last page was fetched',
  );
  assert.ok(ours.length < 10, `pages fetched: ${ours.length}`);
});

test('a search pages the same way', async () => {
  await shop.goto('/products');
  const screen = page.getByTestId('products-page');
  await screen.locator('[data-product="Item 00001"]').waitFor(WAIT);
  replies = [];
  await screen.getByPlaceholder('Search products...').fill('Item 04');
  await eventually(async () => (await screen.getByTestId('list-count').textContent()).includes('1000 products'), 'the count of the search');
  await scrollToEnd(
    screen.getByTestId('products-scroll'),
    () => screen.locator('[data-product="Item 04999"]').isVisible(),
    'the last match',
  );
  const ours = expectOnlyPages('products_get_all');
  assert.ok(ours.every((r) => r.args.filters.search === 'Item 04'));
});

test('the billing grid fetches the last saleable product when scrolled to it and leaves out raw materials', async () => {
  await shop.goto('/billing');
  const grid = page.getByTestId('product-grid');
  await grid.getByTestId('product-card').first().waitFor(WAIT);
  const last = shop.sql("SELECT id FROM products WHERE name = 'Item 04999'")[0].id;
  await scrollToEnd(grid, () => grid.locator(`[data-product-id="${last}"]`).isVisible(), 'the last saleable card');
  const shown = await grid.getByTestId('product-card').evaluateAll((els) => els.map((el) => Number(el.dataset.productId)));
  const raw = new Set(shop.sql('SELECT id FROM products WHERE is_raw_material = 1').map((r) => r.id));
  assert.ok(
    shown.every((id) => !raw.has(id)),
    'no raw material among the cards',
  );
  assert.equal(shown.at(-1), last);
  const ours = expectOnlyPages('products_get_all');
  assert.ok(ours.every((r) => r.args.filters.is_raw_material === false));
});

test('the stock valuation opens on 5,000 products and fetches the last one when scrolled to it', async () => {
  await shop.goto('/reports');
  await page.getByRole('tab', { name: 'Inventory Reports' }).click();
  const panel = page.getByTestId('stock-valuation');
  await panel.locator('[data-testid="valuation-row"][data-product="Item 00001"]').waitFor(WAIT);
  await scrollToEnd(
    panel.getByTestId('stock-valuation-scroll'),
    () => panel.locator('[data-product="Item 05000"]').isVisible(),
    'the last valuation row',
  );
  const drawn = await panel.getByTestId('valuation-row').count();
  assert.ok(drawn < 100, `only the rows in view are drawn (${drawn})`);
  // The paged list itself asks for no more than a page at a time.
  const paged = replies.filter((r) => r.command === 'products_get_all' && r.args.filters?.limit !== undefined);
  assert.ok(paged.length > 0 && paged.every((r) => r.rows <= PAGE));
});

test('the stock levels, searched and narrowed to the out ones, fetch their last level when scrolled to it', async () => {
  await shop.goto('/inventory');
  const screen = page.getByTestId('inventory-page');
  const cards = () => screen.getByTestId('level-card').evaluateAll((els) => els.map((el) => el.dataset.product));
  await screen.locator('[data-testid="level-card"][data-product="Item 00001"]').waitFor(WAIT);
  await scrollToEnd(
    screen.getByTestId('levels-scroll'),
    () => screen.locator('[data-product="Item 05000"]').isVisible(),
    'the last level card',
  );
  assert.equal((await cards()).at(-1), 'Item 05000');
  let ours = expectOnlyPages('inventory_get_levels');
  assert.ok(
    ours.some((r) => r.args.offset >= PRODUCTS - PAGE),
    'the last page was fetched',
  );

  // Out of the items 04000 to 04999 only every fortieth has no stock left.
  replies = [];
  await screen.getByRole('button', { name: /^Out \(/ }).click();
  await screen.getByPlaceholder('Search...').fill('item 04');
  const out = shop.sql("SELECT name FROM products WHERE name LIKE 'Item 04%' AND stock_quantity <= 0 ORDER BY name").map((r) => r.name);
  assert.equal(out.length, 25);
  await eventually(async () => JSON.stringify(await cards()) === JSON.stringify(out), 'the searched out levels');
  ours = expectOnlyPages('inventory_get_levels');
  assert.ok(ours.some((r) => r.args.search === 'item 04' && r.args.outOnly === true && r.args.lowStockOnly === true));
});

test('the low stock tab fetches its last row, emptiest first, when scrolled to it', async () => {
  await shop.goto('/inventory');
  const screen = page.getByTestId('inventory-page');
  await screen.getByRole('tab', { name: /^Low Stock \(/ }).click();
  // The reorder order worked out here from the rows: out first, then the share left, then name.
  const low = shop
    .sql('SELECT name, stock_quantity AS stock, low_stock_threshold AS threshold FROM products WHERE stock_quantity <= low_stock_threshold')
    .map((r) => ({ ...r, key: [r.stock <= 0 ? 0 : 1, r.threshold <= 0 ? 0 : r.stock / r.threshold] }))
    .sort((a, b) => a.key[0] - b.key[0] || a.key[1] - b.key[1] || (a.name < b.name ? -1 : 1));
  assert.ok(low.length > PAGE * 5, `more than a thousand low rows (${low.length})`);
  const rows = () => screen.getByTestId('low-row').evaluateAll((els) => els.map((el) => el.dataset.product));
  await screen.locator(`[data-testid="low-row"][data-product="${low[0].name}"]`).waitFor(WAIT);
  assert.deepEqual(
    (await rows()).slice(0, 3),
    low.slice(0, 3).map((r) => r.name),
  );
  const lastName = low.at(-1).name;
  await scrollToEnd(screen.getByTestId('low-scroll'), () => screen.locator(`[data-product="${lastName}"]`).isVisible(), 'the last low row');
  const drawn = await rows();
  assert.deepEqual(
    drawn.slice(-3),
    low.slice(-3).map((r) => r.name),
  );
  assert.ok(drawn.length < 100, `only the rows in view are drawn (${drawn.length})`);
  const ours = expectOnlyPages('inventory_get_low_stock');
  assert.ok(ours.every((r) => r.args.emptiestFirst === true));
  assert.ok(
    ours.some((r) => r.args.offset >= low.length - PAGE),
    'the last page was fetched',
  );
});
