// What the restaurant's dialogs refuse, through the page: a bill discount above the
// table's bill, below 0 or not an amount is said under the field, Take is disabled and
// Enter stores nothing, while a discount within the bill settles at its total; and a
// failed read of the tables is said in the order dialog with a way to read them again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, commandValue, openSignedIn, shopRows, startShop, textOf } from './harness.mjs';
import { chooseTable, orderDialog } from './restaurant_steps.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'ravi', full_name: 'Ravi Iyer', password: 'udupi-pass-1' };

// A table of ₹595.00.
const DISHES = {
  dosa: { item_code: 'MD1', name: 'Masala Dosa', price: 85, gst_rate: 5, stock_quantity: 50 },
  coffee: { item_code: 'FC2', name: 'Filter Coffee', price: 35, gst_rate: 5, stock_quantity: 50 },
  paneer: { item_code: 'PB3', name: 'Paneer Butter Masala', price: 250, gst_rate: 5, stock_quantity: 50 },
  naan: { item_code: 'BN4', name: 'Butter Naan', price: 35, gst_rate: 5, stock_quantity: 50 },
};
const ROUND = [
  ['dosa', 2],
  ['coffee', 2],
  ['paneer', 1],
  ['naan', 3],
];

let server;
let browser;
let page;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Iyer Tiffin Room', business_mode: 'restaurant', business_address: 'Car Street, Udupi' },
    admin: ADMIN,
    settings: {
      business_mode: 'restaurant',
      gst_enabled: 'true',
      kot_enabled: 'false',
      currency_symbol: '₹',
      service_charge_rate: '10',
      service_charge_gst_rate: '5',
    },
    products: DISHES,
    tables: { t1: { name: 'T1', capacity: 4 } },
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  const items = ROUND.map(([key, quantity]) => ({
    product_id: ids[key],
    name: DISHES[key].name,
    code: DISHES[key].item_code,
    price: DISHES[key].price,
    quantity,
    gst_rate: 5,
    tax_regime: 'gst',
    is_bar: false,
  }));
  ids.order = await commandValue(server.url, 'table_orders_save', { tableId: ids.t1, userId: 1, items });
  ({ browser, page } = await openSignedIn(server, ADMIN));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const settleDialog = () => page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });

test('a discount the bill cannot take is refused in words and nothing is stored; one within it settles', async () => {
  const creates = callsOf(page, 'sales_create');
  await page.keyboard.press('F2');
  await orderDialog(page).waitFor(WAIT);
  await chooseTable(page, 'T1');
  await orderDialog(page).getByRole('button', { name: 'Settle' }).click();
  const settle = settleDialog();
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  await settle.getByText('4 items', { exact: true }).waitFor(WAIT);
  assert.match(await textOf(settle.getByTestId('settle-subtotal')), /^Subtotal ₹595\.00 · service ₹59\.50$/);
  const undiscounted = await textOf(settle.getByTestId('settle-grand'));
  const take = settle.getByTestId('settle-go');
  const discount = settle.getByLabel('Discount');

  const refusals = [
    ['1000', 'A discount cannot be more than the bill.'],
    ['-50', 'A discount cannot be less than 0.'],
    ['100%', 'A discount is an amount of money, such as 50 or 12.50.'],
  ];
  for (const [typed, words] of refusals) {
    await discount.fill(typed);
    await settle.getByText(words, { exact: true }).waitFor(WAIT);
    assert.equal(await take.isDisabled(), true, `Take is disabled for ${typed}`);
    assert.equal(await textOf(settle.getByTestId('settle-grand')), undiscounted, `the bill is not worked out from ${typed}`);
    assert.doesNotMatch(await textOf(settle.getByTestId('settle-subtotal')), /less/);
    await discount.press('Enter');
  }

  // Mended, the same Enter settles: the first sale asked for is the one with the discount.
  await discount.fill('100');
  await settle.getByTestId('settle-subtotal').filter({ hasText: 'less ₹100.00' }).waitFor(WAIT);
  const total = await textOf(settle.getByTestId('settle-grand'));
  assert.notEqual(total, undiscounted);
  assert.equal(await take.isDisabled(), false);
  await discount.press('Enter');
  await settle.waitFor({ state: 'detached', ...WAIT });

  assert.equal(creates.length, 1, 'the refused discounts asked for no sale');
  assert.equal(creates[0].data.discount_amount, 100);
  const sales = shopRows(server, `SELECT total, discount_amount, subtotal FROM sales WHERE table_id = ${ids.t1}`);
  assert.equal(sales.length, 1);
  assert.equal(sales[0].discount_amount, 100);
  assert.equal(sales[0].subtotal, 595);
  assert.equal('₹' + sales[0].total.toFixed(2), total);
  const [order] = shopRows(server, `SELECT status FROM table_orders WHERE id = ${ids.order}`);
  assert.equal(order.status, 'closed');
  const receipt = page.getByRole('dialog').filter({ has: page.getByTestId('receipt-box') });
  await receipt.getByRole('button', { name: 'Close', exact: true }).click();
  await receipt.waitFor({ state: 'detached', ...WAIT });
});

test('a failed read of the tables is said in the order dialog, and Try again reads them', async () => {
  await page.route('**/invoke/tables_get_all', (route) => route.fulfill({ status: 503, contentType: 'text/plain', body: 'busy' }));
  try {
    await page.keyboard.press('F2');
    await orderDialog(page).waitFor(WAIT);
    const failure = orderDialog(page).getByTestId('order-read-failure');
    await failure.waitFor(WAIT);
    assert.match(await textOf(failure), /Request failed: 503/);
    // The table list says it too, never "No options".
    await orderDialog(page).getByLabel('Table', { exact: true }).fill('T1');
    const noOptions = page.locator('.MuiAutocomplete-noOptions');
    await noOptions.waitFor(WAIT);
    assert.match(await textOf(noOptions), /Request failed: 503/);
  } finally {
    await page.unroute('**/invoke/tables_get_all');
  }
  await orderDialog(page).getByRole('button', { name: 'Try again' }).click();
  await orderDialog(page)
    .getByTestId('order-read-failure')
    .waitFor({ state: 'detached', ...WAIT });
  await chooseTable(page, 'T1');
  await orderDialog(page).getByRole('button', { name: 'Cancel' }).click();
  await orderDialog(page).waitFor({ state: 'detached', ...WAIT });
});

test('a failed read of the floor is said on the tables page, never an empty floor, and Try again reads it', async () => {
  await page.route('**/invoke/tables_get_all', (route) => route.fulfill({ status: 503, contentType: 'text/plain', body: 'busy' }));
  try {
    await page.goto(new URL('#/tables', server.url).href);
    const failure = page.getByTestId('tables-read-failure');
    await failure.waitFor(WAIT);
    assert.match(await textOf(failure), /Request failed: 503/);
    assert.equal(await page.getByTestId('table-card').count(), 0);
  } finally {
    await page.unroute('**/invoke/tables_get_all');
  }
  await page.getByTestId('tables-read-failure').getByRole('button', { name: 'Try again' }).click();
  await page.getByTestId('table-card').filter({ hasText: 'T1' }).waitFor(WAIT);
  assert.equal(await page.getByTestId('tables-read-failure').count(), 0);
});
