// The inventory screen: stock levels as cards and as a table, the reorder view, a
// stock adjustment that lands in the movement ledger, the ledger's CSV download to
// the byte, and barcode labels as printed into their pop-up.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { WAIT, choose, eventually, field, openShop } from './catalogue_harness.mjs';

// The shop's local time, for the browser this file starts as well.
process.env.TZ = 'Asia/Kolkata';

let shop;
let page;
let dal;
let ids;

before(async () => {
  shop = await openShop({ settings: { currency_symbol: 'Rs.', business_name: 'Rao & <Sons>' } });
  page = shop.page;
  const grains = await shop.command('categories_create', { data: { name: 'Grains' } });
  const make = (data) => shop.command('products_create', { data: { price: 10, cost_price: 5, ...data } });
  await make({
    name: 'Atta 5kg',
    sku: 'AT-5',
    barcode: 'AT5KG',
    category_id: grains,
    price: 250,
    cost_price: 200,
    stock_quantity: 40,
    low_stock_threshold: 10,
  });
  dal = await make({ name: 'Dal 1kg', sku: 'DL-1', stock_quantity: 10, low_stock_threshold: 10, cost_price: 90 });
  const salt = await make({ name: 'Salt', stock_quantity: 0, low_stock_threshold: 0 });
  const oil = await make({ name: 'Oil "Gold" 1L', sku: '=HYPERLINK("x")', stock_quantity: -2, low_stock_threshold: 5, cost_price: 150 });
  await make({ name: 'Carry bag', track_inventory: false, stock_quantity: -5 });
  const sugar = await make({ name: 'Sugar', stock_quantity: 3, low_stock_threshold: 10, cost_price: 40 });
  ids = { salt, oil, sugar };
  const [{ id: user }] = shop.sql('SELECT id FROM users LIMIT 1');
  // Ledger rows of an earlier month, at fixed times (UTC), through SQL.
  shop.sql(
    `INSERT INTO inventory_movements (product_id, type, quantity_change, reason, user_id, created_at) VALUES
      (${oil}, 'damage', -1.5, 'Leaked, "badly"', ${user}, '2024-01-10 20:15:00'),
      (${dal}, 'purchase', 25, '@supplier +2', ${user}, '2024-01-11 04:00:00')`,
  );
});
after(async () => {
  await shop?.close();
});

const screen = () => page.getByTestId('inventory-page');
const card = (name) => screen().locator(`[data-testid="level-card"][data-product=${JSON.stringify(name)}]`);
const figure = (id) => screen().getByTestId(id).getByTestId('figure-value');
const cardNames = () =>
  screen()
    .getByTestId('level-card')
    .evaluateAll((els) => els.map((el) => el.dataset.product));

async function openInventory(tab) {
  await shop.goto('/inventory');
  await card('Atta 5kg').waitFor(WAIT);
  if (tab) await screen().getByRole('tab', { name: tab }).click();
}

test('stock levels: figures, the All/Low/Out choice, the search, cards and the table', async () => {
  await openInventory();
  assert.deepEqual(await cardNames(), ['Atta 5kg', 'Dal 1kg', 'Oil "Gold" 1L', 'Salt', 'Sugar']);
  assert.equal(await figure('figure-total').textContent(), '5');
  assert.equal(await figure('figure-healthy').textContent(), '1');
  // Low counts what the Low choice lists: Dal and Sugar, and Oil and Salt with no stock left.
  assert.equal(await figure('figure-low').textContent(), '4');
  assert.equal(await figure('figure-out').textContent(), '2');
  assert.equal(await figure('figure-cost').textContent(), 'Rs.8720'); // 8000 + 900 - 300 + 0 + 120
  assert.equal(await figure('figure-retail').textContent(), 'Rs.10110'); // 10000 + 100 - 20 + 0 + 30
  assert.equal(await screen().getByRole('tab', { name: 'Low Stock (4)' }).count(), 1);
  assert.equal(await card('Dal 1kg').getByTestId('status-chip').textContent(), 'LOW');
  assert.equal(await card('Salt').getByTestId('status-chip').textContent(), 'OUT');
  assert.match(await card('Atta 5kg').textContent(), /Atta 5kgOK40pcsRs\.8000AT-5 · Grains/);

  assert.equal(await screen().getByRole('button', { name: 'Low (4)' }).count(), 1);
  await screen().getByRole('button', { name: 'Out (2)' }).click();
  await eventually(async () => (await cardNames()).join() === 'Oil "Gold" 1L,Salt', 'out only');
  assert.equal(await figure('figure-healthy').textContent(), '0');
  assert.equal(await screen().getByRole('button', { name: 'All (4)' }).count(), 1, 'counts over the low list');
  await screen().getByRole('button', { name: 'All (4)' }).click();
  await eventually(async () => (await cardNames()).length === 5, 'all again');

  await screen().getByPlaceholder('Search...').fill('grains');
  await eventually(async () => (await cardNames()).join() === 'Atta 5kg', 'search by category');
  await screen().getByPlaceholder('Search...').fill('nothing');
  await screen().getByTestId('empty-levels').waitFor(WAIT);
  await screen().getByLabel('Clear search').click();

  await screen().getByRole('button', { name: 'Table view' }).click();
  const tableRow = screen().locator(`[data-testid="level-row"][data-product=${JSON.stringify('Oil "Gold" 1L')}]`);
  await tableRow.waitFor(WAIT);
  assert.match(await tableRow.textContent(), /Oil "Gold" 1L=HYPERLINK\("x"\)—OUT-2 pcs150\.00-300\.00/);
});

test('the low-stock list orders the emptiest first with shortage and reorder cost', async () => {
  await openInventory('Low Stock (4)');
  const rows = screen().getByTestId('low-row');
  await rows.first().waitFor(WAIT);
  assert.deepEqual(await rows.evaluateAll((els) => els.map((el) => el.dataset.product)), ['Oil "Gold" 1L', 'Salt', 'Sugar', 'Dal 1kg']);
  const row = (name) => screen().locator(`[data-testid="low-row"][data-product=${JSON.stringify(name)}]`);
  assert.equal(await row('Dal 1kg').getByTestId('shortage').textContent(), '-0');
  assert.equal(await row('Dal 1kg').getByTestId('reorder-cost').textContent(), '0.00');
  assert.equal(await row('Oil "Gold" 1L').getByTestId('shortage').textContent(), '-7');
  assert.equal(await row('Oil "Gold" 1L').getByTestId('reorder-cost').textContent(), '1050.00');
  assert.equal(await figure('figure-reorder').textContent(), 'Rs.1330'); // 1050 + 0 + 7 x 40 + 0
  assert.equal(await row('Sugar').getByRole('button', { name: 'Create Purchase Order (coming soon)' }).isDisabled(), true);
});

test('an adjustment from a card lands in the ledger, with the month figures and the filters', async () => {
  await openInventory();
  await card('Sugar').getByRole('button', { name: 'Adjust Stock' }).click();
  const adjust = page.getByRole('dialog');
  await adjust.getByRole('heading', { name: 'Stock Adjustment' }).waitFor(WAIT);
  assert.equal(await adjust.getByRole('combobox', { name: 'Type' }).textContent(), 'Stock In (Purchase)');
  assert.match(await adjust.textContent(), /Quantity to add/);
  await field(adjust, 'Quantity').fill('12');
  await field(adjust, 'Reason (optional)').fill('Weekly delivery');
  await adjust.getByRole('button', { name: 'Apply' }).click();
  await adjust.waitFor({ state: 'detached', ...WAIT });
  await eventually(async () => /15pcs/.test(await card('Sugar').textContent()), 'levels reloaded');
  assert.deepEqual(
    shop.sql(`SELECT type, quantity_change, reason, reference_id FROM inventory_movements WHERE product_id = ${ids.sugar}`),
    [{ type: 'purchase', quantity_change: 12, reason: 'Weekly delivery', reference_id: null }],
  );

  await screen().getByRole('tab', { name: 'Adjustments' }).click();
  const rows = screen().getByTestId('movement-row');
  await eventually(async () => (await rows.count()) === 3, 'three ledger rows');
  assert.match(await rows.first().textContent(), /Sugar—Purchase\+12Weekly deliveryAsha Rao$/);
  assert.equal(await figure('figure-month-count').textContent(), '1');
  assert.equal(await figure('figure-added').textContent(), '+12');
  assert.equal(await figure('figure-removed').textContent(), '-0');
  assert.equal(await screen().getByTestId('list-count').textContent(), '3 records');

  // "New Adjustment" opens without a product, so nothing can be applied.
  await screen().getByRole('button', { name: 'New Adjustment' }).click();
  assert.match(await page.getByRole('dialog').textContent(), /Select a product from the Stock Levels tab/);
  assert.equal(await page.getByRole('dialog').getByRole('button', { name: 'Apply' }).isDisabled(), true);
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();

  await choose(page, screen(), 'Type', 'Stock In');
  await eventually(async () => (await rows.count()) === 2, 'purchases only');
  await choose(page, screen(), 'Type', 'All Types');
  // Local days: 11 Jan 04:00 UTC is 11 Jan 09:30 in the shop, 10 Jan 20:15 UTC is 11 Jan 01:45.
  await field(screen(), 'From').fill('2024-01-11');
  await field(screen(), 'To').fill('2024-01-11');
  await eventually(async () => (await rows.count()) === 2, 'one local day');
  await screen().getByPlaceholder('Search product...').fill('dl-1');
  await eventually(async () => (await rows.count()) === 1, 'search by SKU');
  await screen().getByPlaceholder('Search product...').fill('zzz');
  await screen().getByTestId('empty-row').waitFor(WAIT);
  assert.equal(await screen().getByRole('button', { name: 'Export CSV' }).isDisabled(), true);
});

test('the CSV download holds the shown rows, quoted and guarded, under the local date', async () => {
  await openInventory('Adjustments');
  const rows = screen().getByTestId('movement-row');
  await field(screen(), 'To').fill('2024-12-31');
  await eventually(async () => (await rows.count()) === 2, 'the two old rows');
  const download = page.waitForEvent('download', WAIT);
  await screen().getByRole('button', { name: 'Export CSV' }).click();
  const file = await download;
  const today = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
  assert.equal(file.suggestedFilename(), `inventory-adjustments-${today}.csv`);
  const bytes = readFileSync(await file.path());
  const expected =
    'Date,Product,SKU,Type,Qty Change,Reason,User\n' +
    `"2024-01-11 09:30","Dal 1kg","DL-1","purchase","25","'@supplier +2","Asha Rao"\n` +
    `"2024-01-11 01:45","Oil ""Gold"" 1L","'=HYPERLINK(""x"")","damage","-1.5","Leaked, ""badly""","Asha Rao"`;
  assert.deepEqual(bytes, Buffer.from(expected, 'utf8'));
});

test('labels: the pop-up gets the copies at the chosen size, with every value escaped', async () => {
  await openInventory();
  await card('Atta 5kg').getByRole('button', { name: 'Print Barcode' }).click();
  const labels = page.getByRole('dialog');
  await labels.getByRole('heading', { name: 'Print Barcode — Atta 5kg' }).waitFor(WAIT);
  assert.equal(await labels.getByTestId('label-value').textContent(), 'AT5KG');
  assert.equal((await labels.getByTestId('label-barcode').locator('rect').count()) > 10, true, 'bars in the preview');
  await field(labels, 'Copies').fill('3');
  await field(labels, 'Width (mm)').fill('0');
  await field(labels, 'Height (mm)').fill('30');
  const print = labels.getByRole('button', { name: 'Print 3 Labels' });

  // The pop-up is kept open and its print call recorded, so the printout can be read.
  await page.evaluate(() => {
    const open = window.open.bind(window);
    window.open = (...args) => {
      const popup = open(...args);
      if (popup) {
        popup.print = () => void (window.__printed = (window.__printed ?? 0) + 1);
        popup.close = () => undefined;
      }
      return popup;
    };
  });
  const popupEvent = page.waitForEvent('popup', WAIT);
  await print.click();
  const popup = await popupEvent;
  await eventually(() => page.evaluate(() => window.__printed === 1), 'the print call');
  assert.equal(await popup.title(), 'Labels');
  const label = popup.locator('.label');
  assert.equal(await label.count(), 3);
  assert.equal(await label.first().getAttribute('style'), 'width:50mm;height:30mm');
  assert.equal(await label.first().locator('.business').textContent(), 'Rao & <Sons>');
  assert.equal(await label.first().locator('.name').textContent(), 'Atta 5kg');
  assert.equal(await label.first().locator('.price').textContent(), 'Rs.250.00');
  assert.equal(await label.first().locator('svg text').textContent(), 'AT5KG');
  assert.equal(await popup.locator('b, script').count(), 0);
  await popup.close();

  // Without a code there is nothing to print.
  await labels.getByRole('button', { name: 'Close' }).click();
  await card('Salt').getByRole('button', { name: 'Print Barcode' }).click();
  await page.getByRole('dialog').getByText('No barcode, item code, or SKU set for this product.').waitFor(WAIT);
  assert.equal(
    await page
      .getByRole('dialog')
      .getByRole('button', { name: /^Print/ })
      .isDisabled(),
    true,
  );
});

test('Edit on a card opens the product dialog, whose save reloads the levels', async () => {
  await openInventory();
  await card('Dal 1kg').getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Edit Product' }).waitFor(WAIT);
  await field(dialog, 'Stock Qty').fill('30');
  await dialog.getByRole('button', { name: 'Update' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  await eventually(async () => (await card('Dal 1kg').getByTestId('status-chip').textContent()) === 'OK', 'reloaded');
  assert.equal(shop.sql(`SELECT stock_quantity FROM products WHERE id = ${dal}`)[0].stock_quantity, 30);
  // An edit sets the stock without a ledger row: only the fixture's row is there.
  assert.equal(shop.sql(`SELECT COUNT(*) AS n FROM inventory_movements WHERE product_id = ${dal}`)[0].n, 1);
});
