// The restaurant floor under fast hands, on two tills of one browser: a waiter who types
// F2, the table, Enter, "2 biry", Enter faster than a loaded machine opens the dialog;
// unsaved dishes that an Escape or a reload would drop; a quantity of 0 or less; and a
// round saved at one till while the other has the same table's settle dialog open.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  capturePrintsIn,
  commandValue,
  keepScreenshot,
  launchTwoTills,
  nextPrinted,
  shopRows,
  signedInPage,
  startShop,
  textOf,
} from './harness.mjs';
import { chooseTable, orderDialog as dialogOf } from './restaurant_steps.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'ravi', full_name: 'Ravi Menon', password: 'rush-pass-1' };
const WAITER = { username: 'anil', full_name: 'Anil Das', password: 'rush-pass-2', role: 'cashier' };

const DISHES = {
  biryani: { item_code: 'CB1', name: 'Chicken Biryani', price: 250, gst_rate: 5, stock_quantity: 0, track_inventory: false },
  naan: { item_code: 'BN1', name: 'Butter Naan', price: 40, gst_rate: 5, stock_quantity: 0, track_inventory: false },
  beer: {
    item_code: 'KB1',
    name: 'Draught Beer',
    price: 200,
    gst_rate: 10,
    tax_regime: 'vat',
    is_bar: true,
    stock_quantity: 0,
    track_inventory: false,
  },
};
// "T1" must choose T1 although T10 and T12 hold it too.
const TABLES = ['T1', 'T2', 'T10', 'T12'];

let server;
let tills;
let page; // the cashier's till
let waiterPage; // the waiter's, in a context of its own
const ids = {};

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Rush Hour Kitchen', business_mode: 'restaurant', business_address: 'MG Road, Kochi' },
    admin: ADMIN,
    users: [WAITER],
    settings: { kot_enabled: 'true', gst_enabled: 'false', service_charge_rate: '', currency_symbol: '₹' },
    products: DISHES,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  for (const name of TABLES) ids[name] = await commandValue(server.url, 'tables_create', { data: { name, capacity: 4 } });
  tills = await launchTwoTills();
  page = await signedInPage(tills.tills[0], server, ADMIN);
  await capturePrintsIn(page);
});
after(async () => {
  await tills?.close();
  await server?.stop();
});

const rows = (sql) => shopRows(server, sql);
const text = textOf;
const orderDialog = (p = page) => dialogOf(p);
const settleDialog = () => page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
const lineRows = (p = page) => orderDialog(p).getByTestId('order-lines').locator('tbody tr');
const dishField = (p = page) => orderDialog(p).getByLabel('Dish name or code');

/** Presses each key `pace` ms after the one before, as a quick waiter does. */
async function typeKeys(p, keys, pace) {
  for (const key of keys) {
    await p.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, pace));
  }
}

/** The lines of the order dialog as [name, quantity] pairs. */
async function linesOnScreen(p = page) {
  const out = [];
  for (const row of await lineRows(p).all()) {
    const name = await text(row.locator('td').nth(0).locator('span').first());
    const quantity = await text(row.locator('td').nth(1));
    out.push([name, quantity]);
  }
  return out;
}

async function addDish(p, typed, optionName) {
  await dishField(p).fill(typed);
  await p.getByRole('option').filter({ hasText: optionName }).first().waitFor(WAIT);
  await dishField(p).press('Enter');
  await lineRows(p).filter({ hasText: optionName }).first().waitFor(WAIT);
}

test('F2, the table, Enter, "2 biry", Enter typed at 20 ms a key on a slowed machine always orders two biryani on T1', async () => {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  try {
    for (let round = 1; round <= 10; round += 1) {
      await typeKeys(page, ['F2', 'T', '1', 'Enter', '2', ' ', 'b', 'i', 'r', 'y', 'Enter'], 20);
      await orderDialog().getByText('Table T1', { exact: true }).waitFor(WAIT);
      await lineRows().filter({ hasText: 'Chicken Biryani' }).waitFor(WAIT);
      assert.deepEqual(await linesOnScreen(), [['Chicken Biryani', '2']], `round ${round}`);
      assert.equal(await dishField().inputValue(), '', `round ${round}`);
      if (round < 10) {
        await orderDialog().getByRole('button', { name: 'Cancel' }).click();
        await orderDialog().waitFor({ state: 'detached', ...WAIT });
      }
    }
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  }
  // The last round goes to the kitchen: T1 now runs two biryani for the flows below.
  await page.keyboard.press('Control+s');
  await nextPrinted(page);
  await orderDialog().waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(
    rows(
      `SELECT i.name, i.quantity FROM table_order_items i JOIN table_orders o ON o.id = i.order_id WHERE o.table_id = ${ids.T1} AND o.status = 'open'`,
    ),
    [{ name: 'Chicken Biryani', quantity: 2 }],
  );
});

test('a quantity of 0 or less says why beside the dish field and adds nothing', async () => {
  await page.keyboard.press('F2');
  await orderDialog().waitFor(WAIT);
  await chooseTable(page, 'T2');
  for (const typed of ['-5 naan', '0 naan', '0x naan']) {
    await dishField().fill(typed);
    // Under the field, and in the list that covers it while open.
    await orderDialog().getByText('Quantity must be more than 0').waitFor(WAIT);
    await page.locator('.MuiAutocomplete-noOptions').getByText('Quantity must be more than 0').waitFor(WAIT);
    await dishField().press('Enter');
    assert.equal(await lineRows().count(), 0, typed);
    assert.equal(await dishField().inputValue(), typed);
  }
  await keepScreenshot(page, 'rush-bad-quantity.png');
  // A good quantity clears the reason.
  await addDish(page, '3 naan', 'Butter Naan');
  assert.equal(await orderDialog().getByText('Quantity must be more than 0').count(), 0);
  assert.deepEqual(await linesOnScreen(), [['Butter Naan', '3']]);
  await orderDialog().getByRole('button', { name: 'Cancel' }).click();
  await orderDialog().waitFor({ state: 'detached', ...WAIT });
});

test('Escape and a reload ask before unsaved dishes are dropped; nothing unsaved closes at once', async () => {
  const question = page.getByRole('dialog').filter({ hasText: 'Discard the unsaved items?' });
  // Nothing typed: Escape closes without a question.
  await page.keyboard.press('F2');
  await orderDialog().getByLabel('Table', { exact: true }).and(page.locator(':focus')).waitFor(WAIT);
  await page.keyboard.press('Escape');
  await orderDialog().waitFor({ state: 'detached', ...WAIT });

  await page.keyboard.press('F2');
  await orderDialog().waitFor(WAIT);
  await chooseTable(page, 'T2');
  await addDish(page, '2 naan', 'Butter Naan');
  // Choosing the dish closed its list, so this Escape is the dialog's.
  await page.keyboard.press('Escape');
  await question.waitFor(WAIT);
  await keepScreenshot(page, 'rush-discard-question.png');
  await question.getByRole('button', { name: 'Keep them' }).click();
  await question.waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(await linesOnScreen(), [['Butter Naan', '2']]);

  // A reload asks the browser's leave-page question; staying keeps the dialog and its lines.
  const asked = page.waitForEvent('dialog', WAIT);
  const reload = page.reload({ timeout: 3000 }).catch(() => null);
  const leave = await asked;
  assert.equal(leave.type(), 'beforeunload');
  await leave.dismiss();
  await reload;
  assert.deepEqual(await linesOnScreen(), [['Butter Naan', '2']]);

  // Discarding closes the dialog and saves nothing.
  await dishField().press('Escape');
  await question.getByRole('button', { name: 'Discard' }).click();
  await orderDialog().waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(rows(`SELECT id FROM table_orders WHERE table_id = ${ids.T2}`), []);
});

test('a round saved at another till while the settle dialog is open is billed, never lost', async () => {
  waiterPage = await signedInPage(tills.tills[1], server, WAITER);
  await capturePrintsIn(waiterPage);
  const orderId = rows(`SELECT id FROM table_orders WHERE table_id = ${ids.T1} AND status = 'open'`)[0].id;

  // The cashier opens T1's settle dialog on two biryani.
  await page.keyboard.press('F2');
  await orderDialog().waitFor(WAIT);
  await chooseTable(page, 'T1');
  await orderDialog().getByRole('button', { name: 'Settle' }).click();
  const settle = settleDialog();
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  await settle.getByText('1 item', { exact: true }).waitFor(WAIT);
  assert.equal(await text(settle.getByTestId('settle-grand')), '₹500.00');

  /** The waiter saves a round on T1 from the other till, its ticket printed there. */
  async function waiterRound(typed, optionName) {
    await waiterPage.keyboard.press('F2');
    await orderDialog(waiterPage).waitFor(WAIT);
    await chooseTable(waiterPage, 'T1');
    await addDish(waiterPage, typed, optionName);
    await waiterPage.keyboard.press('Control+s');
    await nextPrinted(waiterPage);
    await orderDialog(waiterPage).waitFor({ state: 'detached', ...WAIT });
  }
  const changed = 'The order changed while it was open: check the new total.';

  // Two beers while the dialog is open: "Print bill" prints nothing and shows the new bill.
  await waiterRound('2 beer', 'Draught Beer');
  await settle.getByRole('button', { name: 'Print bill' }).click();
  await settle.getByTestId('settle-error').getByText(changed).waitFor(WAIT);
  assert.equal(await text(settle.getByTestId('settle-grand')), '₹900.00');
  assert.match(await text(settle), /2 items/);
  assert.equal(await page.evaluate(() => window.__printed.length), 0);

  // A naan more: taking the ₹900 bills nothing and shows ₹940.
  await waiterRound('1 naan', 'Butter Naan');
  await settle.getByRole('button', { name: 'Take ₹900.00 (Enter)' }).click();
  await settle.getByRole('button', { name: 'Take ₹940.00 (Enter)' }).waitFor(WAIT);
  assert.equal(await text(settle.getByTestId('settle-error')), changed);
  assert.equal(await text(settle.getByTestId('settle-grand')), '₹940.00');
  await keepScreenshot(page, 'rush-settle-order-changed.png');
  assert.deepEqual(rows('SELECT id FROM sales'), []);
  assert.equal(rows(`SELECT status FROM table_orders WHERE id = ${orderId}`)[0].status, 'open');

  // The bill now holds every round.
  await settle.getByRole('button', { name: 'Take ₹940.00 (Enter)' }).click();
  await page.getByTestId('receipt-box').waitFor(WAIT);
  const [sale] = rows(`SELECT id, total FROM sales`);
  assert.equal(sale.total, 940);
  assert.deepEqual(rows(`SELECT product_name, quantity FROM sale_items WHERE sale_id = ${sale.id} ORDER BY id`), [
    { product_name: 'Chicken Biryani', quantity: 2 },
    { product_name: 'Draught Beer', quantity: 2 },
    { product_name: 'Butter Naan', quantity: 1 },
  ]);
  assert.equal(rows(`SELECT status FROM table_orders WHERE id = ${orderId}`)[0].status, 'closed');
});
