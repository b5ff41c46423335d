// Restaurant order taking through the page: F2 opens the order dialog from any screen;
// an order for T1 is typed ("1 paneer", "dal" then 3, "2x lassi") and sent to the kitchen
// with its ticket printed; a sent dish is taken off the bill with a reason; the table is
// settled with a discount and the service charge, paid in full in cash, and the stored
// sale, its payment, the vacant table and the closed order are checked in the database.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  commandValue,
  invokeFromPage,
  keepScreenshot,
  nextPrinted,
  openSignedIn,
  shopDbFile,
  shopRows,
  startShop,
  textOf,
} from './harness.mjs';
import { chooseTable as chooseTableOn, orderDialog } from './restaurant_steps.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'meera', full_name: 'Meera Nair', password: 'dhaba-pass-1' };

const DISHES = {
  paneer: { item_code: 'PT1', name: 'Paneer Tikka', price: 100, gst_rate: 5, stock_quantity: 50 },
  dal: { item_code: 'DM2', name: 'Dal Makhani', price: 100, gst_rate: 5, stock_quantity: 50 },
  lassi: { item_code: 'LS3', name: 'Sweet Lassi', price: 60, gst_rate: 5, stock_quantity: 50 },
  ghee: { item_code: 'RAW1', name: 'Desi Ghee', price: 500, gst_rate: 5, stock_quantity: 5, is_raw_material: true },
};

let server;
let browser;
let page;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Nair Dhaba', business_mode: 'restaurant', business_address: 'NH 66, Kochi' },
    admin: ADMIN,
    settings: {
      business_mode: 'restaurant',
      gst_enabled: 'true',
      kot_enabled: 'true',
      currency_symbol: '₹',
      service_charge_rate: '10',
      service_charge_gst_rate: '18',
    },
    products: DISHES,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  ids.t1 = await commandValue(server.url, 'tables_create', { data: { name: 'T1', capacity: 4 } });
  ids.t2 = await commandValue(server.url, 'tables_create', { data: { name: 'T2', capacity: 2 } });
  ({ browser, page } = await openSignedIn(server, ADMIN, { capturePrints: true }));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const dbFile = () => shopDbFile(server);
const rows = (sql) => shopRows(server, sql);
const text = textOf;
const dialog = () => orderDialog(page);
const tableField = () => dialog().getByLabel('Table', { exact: true });
const dishField = () => dialog().getByLabel('Dish name or code');
const qtyField = () => dialog().getByLabel('Qty', { exact: true });

async function assertFocused(locator) {
  await page.waitForFunction((el) => el === document.activeElement, await locator.elementHandle(), WAIT);
}

const chooseTable = (name) => chooseTableOn(page, name);

/**
 * The page's timers from `watch()` on: `settled()` waits until every timer set before it
 * was called has run or been cleared (a later one, such as a timer that sets itself
 * again, is not waited for); `stop()` gives the page its own timers back.
 */
const timers = {
  watch: () =>
    page.evaluate(() => {
      const pending = new Set();
      const own = { setTimeout: window.setTimeout, clearTimeout: window.clearTimeout };
      window.__timers = { pending, own };
      window.setTimeout = (handler, delay, ...rest) => {
        const id = own.setTimeout.call(
          window,
          () => {
            pending.delete(id);
            if (typeof handler === 'function') handler(...rest);
          },
          delay,
        );
        pending.add(id);
        return id;
      };
      window.clearTimeout = (id) => {
        pending.delete(id);
        own.clearTimeout.call(window, id);
      };
    }),
  settled: async () => {
    const set = await page.evaluate(() => [...window.__timers.pending]);
    await page.waitForFunction((ids) => ids.every((id) => !window.__timers.pending.has(id)), set, WAIT);
  },
  stop: () =>
    page.evaluate(() => {
      if (!window.__timers) return;
      Object.assign(window, window.__timers.own);
      delete window.__timers;
    }),
};

async function typeDish(typed, optionName) {
  await dishField().fill(typed);
  await page.getByRole('option').filter({ hasText: optionName }).first().waitFor(WAIT);
  await dishField().press('Enter');
}

test('F2 opens order taking from any screen and closes it again', async () => {
  await page.goto(new URL('#/products', server.url).href);
  await page.getByTestId('sidebar').waitFor(WAIT);
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  assert.equal(await text(dialog().getByTestId('order-title')), 'New order');
  await assertFocused(tableField());
  assert.equal(await dishField().isDisabled(), true);
  await page.keyboard.press('F2');
  await dialog().waitFor({ state: 'detached', ...WAIT });
});

test('an order for T1 goes to the kitchen with its ticket printed', async () => {
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable('T1');
  assert.match(await text(dialog()), /Nothing on this table yet\./);

  // Raw materials are not offered.
  await dishField().fill('ghee');
  await page
    .getByRole('option')
    .first()
    .waitFor({ state: 'detached', timeout: 2000 })
    .catch(() => {});
  assert.equal(await page.getByRole('option').filter({ hasText: 'Desi Ghee' }).count(), 0);

  await typeDish('1 paneer', 'Paneer Tikka');
  await typeDish('dal', 'Dal Makhani');
  await assertFocused(qtyField());
  await qtyField().fill('3');
  await qtyField().press('Enter');
  await assertFocused(dishField());
  await typeDish('2x lassi', 'Sweet Lassi');

  const lines = dialog().getByTestId('order-lines').locator('tbody tr');
  assert.equal(await lines.count(), 3);
  assert.equal(await text(dialog().getByTestId('order-total')), 'Total ₹520.00');
  assert.equal(await text(dialog().getByTestId('order-save')), 'Save & print KOT (3) — Ctrl+S');
  await keepScreenshot(page, 'taking-order-dialog.png');

  await page.keyboard.press('Control+s');
  const ticket = await nextPrinted(page);
  await dialog().waitFor({ state: 'detached', ...WAIT });
  assert.match(ticket, /<title>KOT 1 — Table T1<\/title>/);
  assert.match(ticket, /TABLE T1/);
  assert.match(ticket, /6 item\(s\) this round/);
  for (const name of ['Paneer Tikka', 'Dal Makhani', 'Sweet Lassi']) assert.ok(ticket.includes(name), name);
  assert.ok(!ticket.includes('class="section"'), 'no section titles without a separate bar');

  const stored = rows(
    `SELECT i.name, i.quantity, i.kot_number, o.status, o.opened_by FROM table_order_items i JOIN table_orders o ON o.id = i.order_id
     WHERE o.table_id = ${ids.t1} ORDER BY i.id`,
  );
  assert.deepEqual(
    stored.map((r) => [r.name, r.quantity, r.kot_number, r.status]),
    [
      ['Paneer Tikka', 1, 1, 'open'],
      ['Dal Makhani', 3, 1, 'open'],
      ['Sweet Lassi', 2, 1, 'open'],
    ],
  );
});

test('a sent dish is taken off the bill with a reason', async () => {
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable('T1');
  assert.equal(await text(dialog().getByTestId('order-title')), 'Running order');
  const lassi = dialog().getByTestId('order-lines').locator('tbody tr').filter({ hasText: 'Sweet Lassi' });
  await lassi.getByTitle('Take off the bill (needs a reason)').click();
  const sub = page.getByRole('dialog').filter({ hasText: 'Take off the bill' }).last();
  const reason = sub.getByLabel('Reason');
  await assertFocused(reason);
  const takeOff = sub.getByRole('button', { name: 'Take it off' });
  await reason.fill('no');
  assert.equal(await takeOff.isDisabled(), true);
  await reason.fill('Guest sent it back');
  await takeOff.click();
  await lassi.getByText('Off the bill — Guest sent it back').waitFor(WAIT);
  assert.equal(await text(dialog().getByTestId('order-total')), 'Total ₹400.00');

  const [row] = rows(
    `SELECT void_reason, voided_by, kot_number, voided_at IS NOT NULL AS voided FROM table_order_items WHERE name = 'Sweet Lassi'`,
  );
  assert.deepEqual(row, { void_reason: 'Guest sent it back', voided_by: 1, kot_number: 1, voided: 1 });
});

test('settling with a discount and the service charge, paid in full in cash', async () => {
  // The dialog of the previous test is still open on T1.
  await dialog().getByRole('button', { name: 'Settle' }).click();
  const settle = page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
  await settle.waitFor(WAIT);
  assert.equal(await text(settle.getByTestId('settle-title')), 'Settle Table T1');
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  const number = await text(settle.getByTestId('settle-number'));
  assert.match(await text(settle), /2 items/);

  await settle.getByLabel('Discount').fill('40');
  assert.equal(await text(settle.getByTestId('settle-subtotal')), 'Subtotal ₹400.00 · less ₹40.00 · service ₹36.00');
  assert.equal(await text(settle.getByTestId('settle-grand')), '₹420.48');
  await settle.getByLabel('Cash received').fill('500');
  await settle.getByText('Change ₹79.52').waitFor(WAIT);
  await keepScreenshot(page, 'taking-settle-dialog.png');
  await settle.getByRole('button', { name: 'Take ₹420.48 (Enter)' }).click();

  const receipt = page.getByTestId('receipt-box');
  await receipt.waitFor(WAIT);
  assert.equal(await text(page.getByTestId('receipt-title')), 'Receipt — ' + number);
  const totals = await text(page.getByTestId('receipt-totals'));
  assert.match(totals, /Service charge ₹36\.00/);
  assert.match(totals, /GST on service charge ₹6\.48/);
  assert.equal(await text(page.getByTestId('receipt-total')), 'TOTAL ₹420.48');
  // Its dishes carry no HSN code: no HSN summary, not even an "N/A" row.
  assert.equal(await receipt.getByTestId('receipt-hsn').count(), 0);
  assert.equal(await receipt.getByText('TAX SUMMARY (HSN-wise)').count(), 0);
  // A settled table's receipt closes; it starts no sale and prints from one button.
  const receiptDialog = page.getByRole('dialog').filter({ has: receipt });
  assert.equal(await receiptDialog.getByRole('button', { name: 'New Sale' }).count(), 0);
  assert.equal(await receiptDialog.getByRole('button', { name: 'Print Receipt' }).count(), 1);

  const [sale] = rows(
    `SELECT id, invoice_number, order_type, table_id, total, discount_amount, service_charge, payment_method, payment_status
     FROM sales`,
  );
  assert.equal(sale.invoice_number, number);
  assert.equal(sale.order_type, 'dine_in');
  assert.equal(sale.table_id, ids.t1);
  assert.ok(Math.abs(sale.total - 420.48) < 1e-9, String(sale.total));
  assert.deepEqual([sale.discount_amount, sale.service_charge, sale.payment_method, sale.payment_status], [40, 36, 'cash', 'completed']);
  const payments = rows(`SELECT amount FROM sale_payments WHERE sale_id = ${sale.id}`);
  assert.equal(payments.length, 1);
  assert.ok(Math.abs(payments[0].amount - 420.48) < 1e-9);
  const items = rows(`SELECT product_name, quantity FROM sale_items WHERE sale_id = ${sale.id} ORDER BY id`);
  assert.deepEqual(
    items.map((i) => [i.product_name, i.quantity]),
    [
      ['Paneer Tikka', 1],
      ['Dal Makhani', 3],
    ],
  );
  const [table] = rows(`SELECT status FROM tables_restaurant WHERE id = ${ids.t1}`);
  assert.equal(table.status, 'vacant');
  const [order] = rows(`SELECT status, sale_id, invoice_number FROM table_orders WHERE table_id = ${ids.t1}`);
  assert.deepEqual(order, { status: 'closed', sale_id: sale.id, invoice_number: number });
  await page.getByRole('button', { name: 'Close', exact: true }).click();
});

test('settling again after the close failed closes the order with the sale already made', async () => {
  const orderId = await commandValue(server.url, 'table_orders_save', {
    tableId: ids.t2,
    userId: 1,
    items: [{ product_id: ids.paneer, name: 'Paneer Tikka', code: 'PT1', price: 100, quantity: 2, gst_rate: 5 }],
  });
  await commandValue(server.url, 'table_orders_send_kot', { orderId });
  execFileSync('sqlite3', [
    '-cmd',
    '.timeout 5000',
    dbFile(),
    `CREATE TRIGGER refuse_close BEFORE UPDATE OF status ON table_orders WHEN NEW.status = 'closed'
     BEGIN SELECT RAISE(ABORT, 'close refused for the test'); END;`,
  ]);

  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable('T2');
  await dialog().getByRole('button', { name: 'Settle' }).click();
  const settle = page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  const number = await text(settle.getByTestId('settle-number'));
  await settle.getByLabel('Service charge').fill('0');
  const take = settle.getByRole('button', { name: 'Take ₹210.00 (Enter)' });
  await take.click();
  assert.equal(await text(settle.getByTestId('settle-error')), 'close refused for the test');
  const made = rows(`SELECT id FROM sales WHERE invoice_number = '${number}'`);
  assert.equal(made.length, 1);

  execFileSync('sqlite3', ['-cmd', '.timeout 5000', dbFile(), 'DROP TRIGGER refuse_close;']);
  await take.click();
  await page.getByTestId('receipt-box').waitFor(WAIT);
  assert.equal(await text(page.getByTestId('receipt-title')), 'Receipt — ' + number);
  assert.equal(await text(page.getByTestId('receipt-total')), 'TOTAL ₹210.00');
  assert.equal(rows(`SELECT id FROM sales WHERE invoice_number = '${number}'`).length, 1);
  const [order] = rows(`SELECT status, sale_id FROM table_orders WHERE id = ${orderId}`);
  assert.deepEqual(order, { status: 'closed', sale_id: made[0].id });
  await page.getByRole('button', { name: 'Close', exact: true }).click();
});

/** An order on a table made through the commands, its lines sent to the kitchen when asked. */
async function orderOn(tableId, quantity, send) {
  const orderId = await commandValue(server.url, 'table_orders_save', {
    tableId,
    userId: 1,
    items: [{ product_id: ids.dal, name: 'Dal Makhani', code: 'DM2', price: 100, quantity, gst_rate: 5 }],
  });
  if (send) await commandValue(server.url, 'table_orders_send_kot', { orderId });
  return orderId;
}

test('removing the only pending dish turns the button into "Clear table", which cancels the order', async () => {
  const orderId = await orderOn(ids.t1, 1, false);
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable('T1');
  assert.equal(await text(dialog().getByTestId('order-title')), 'Running order');
  await dialog().getByTestId('order-lines').getByTitle('Remove').click();
  const button = dialog().getByTestId('order-save');
  assert.equal(await text(button), 'Clear table');
  await button.click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  const [order] = rows(`SELECT status FROM table_orders WHERE id = ${orderId}`);
  assert.equal(order.status, 'cancelled');
});

test("nothing can be saved before the chosen table's running order has been read", async () => {
  const orderId = await orderOn(ids.t1, 2, false);
  // Hold the table's read until the checks below are done.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/invoke/table_orders_for_table', async (route) => {
    await held;
    await route.continue();
  });
  try {
    await page.keyboard.press('F2');
    await dialog().waitFor(WAIT);
    await tableField().fill('T1');
    await page.getByRole('option', { name: 'T1', exact: true }).waitFor(WAIT);
    await tableField().press('Enter');
    await dialog().getByText('Table T1', { exact: true }).waitFor(WAIT);
    assert.equal(await dialog().getByTestId('order-save').isDisabled(), true);
    assert.equal(await dishField().isDisabled(), true);
    // The shortcut too: a save now would replace the stored pending lines with none.
    await page.keyboard.press('Control+s');
    release();
    await dialog().getByTestId('order-lines').getByText('Dal Makhani').waitFor(WAIT);
  } finally {
    release();
    await page.unroute('**/invoke/table_orders_for_table');
  }
  await dialog().getByRole('button', { name: 'Cancel' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  const [order] = rows(`SELECT status FROM table_orders WHERE id = ${orderId}`);
  assert.equal(order.status, 'open');
  const lines = rows(`SELECT quantity FROM table_order_items WHERE order_id = ${orderId} AND kot_number IS NULL`);
  assert.deepEqual(lines, [{ quantity: 2 }]);
  // Leave the table free for the flows after this one.
  await commandValue(server.url, 'table_orders_save', { tableId: ids.t1, userId: 1, items: [] });
});

async function openSettleFor(tableName) {
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable(tableName);
  await dialog().getByRole('button', { name: 'Settle' }).click();
  const settle = page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  // The order's lines are in (they arrive apart from the number).
  await settle.getByText(/^[1-9]\d* items?$/).waitFor(WAIT);
  await settle.getByLabel('Service charge').fill('0');
  return settle;
}

test('a bill number already used is refused; the table closes on credit', async () => {
  const orderId = await orderOn(ids.t2, 2, true);
  const settle = await openSettleFor('T2');
  const number = await text(settle.getByTestId('settle-number'));
  const [used] = rows(`SELECT invoice_number FROM sales ORDER BY id LIMIT 1`);

  await settle.getByRole('button', { name: 'change' }).click();
  const field = settle.getByLabel('Bill number');
  await assertFocused(field);
  await field.fill(used.invoice_number);
  await field.press('Enter');
  assert.equal(await text(settle.getByTestId('settle-error')), `${used.invoice_number} is already in use.`);
  assert.equal(await field.isVisible(), true);
  await field.press('Escape');
  assert.equal(await text(settle.getByTestId('settle-number')), number);

  await settle.getByLabel('Credit').check();
  await settle.getByText('The bill is recorded in full and left unpaid.', { exact: false }).waitFor(WAIT);
  assert.equal(await text(settle.getByTestId('settle-go')), 'Close on credit (Enter)');
  await settle.getByTestId('settle-go').click();
  await page.getByTestId('receipt-box').waitFor(WAIT);
  const [sale] = rows(`SELECT id, total, payment_status FROM sales WHERE invoice_number = '${number}'`);
  assert.deepEqual([sale.total, sale.payment_status], [210, 'pending']);
  assert.equal(rows(`SELECT id FROM sale_payments WHERE sale_id = ${sale.id}`).length, 0);
  assert.deepEqual(rows(`SELECT status, sale_id FROM table_orders WHERE id = ${orderId}`)[0], { status: 'closed', sale_id: sale.id });
  await page.getByRole('button', { name: 'Close', exact: true }).click();
});

test('the table bill prints with its number; part paid with more than the bill is taken as the bill, paid in full', async () => {
  await orderOn(ids.t1, 1, true);
  const settle = await openSettleFor('T1');
  const number = await text(settle.getByTestId('settle-number'));
  await settle.getByRole('button', { name: 'Print bill' }).click();
  const bill = await nextPrinted(page);
  assert.match(bill, /<title>Bill — Table T1<\/title>/);
  assert.ok(bill.includes('Bill No: ' + number), 'the reserved number is on the bill');
  assert.match(bill, /Total<\/td><td class="r">₹105\.00/);
  assert.ok(!bill.includes('Scan to pay'), 'no payment code without a UPI address');
  await settle.getByLabel('Part paid').check();
  await settle.getByTestId('settle-go').click();
  assert.equal(await text(settle.getByTestId('settle-error')), 'How much did the guest pay?');
  await settle.getByLabel('Paid now').fill('500');
  assert.equal(await text(settle.getByTestId('settle-go')), 'Take ₹105.00 (Enter)');
  await settle.getByLabel('Paid now').press('Enter');
  await page.getByTestId('receipt-box').waitFor(WAIT);
  const [sale] = rows(`SELECT id, payment_status FROM sales WHERE invoice_number = '${number}'`);
  assert.equal(sale.payment_status, 'completed');
  assert.deepEqual(rows(`SELECT amount FROM sale_payments WHERE sale_id = ${sale.id}`), [{ amount: 105 }]);
  await page.getByRole('button', { name: 'Close', exact: true }).click();
});

test('a bill number typed and left by pressing "Print bill" or the main button is the number they use', async () => {
  await orderOn(ids.t2, 1, true);
  const settle = await openSettleFor('T2');
  await settle.getByRole('button', { name: 'change' }).click();
  await settle.getByLabel('Bill number').fill('DINE/0041');
  await settle.getByRole('button', { name: 'Print bill' }).click();
  assert.ok((await nextPrinted(page)).includes('Bill No: DINE/0041'), 'the bill carries the typed number');
  await settle.getByRole('button', { name: 'change' }).click();
  await settle.getByLabel('Bill number').fill('DINE/0042');
  await settle.getByTestId('settle-go').click();
  await page.getByTestId('receipt-box').waitFor(WAIT);
  assert.equal(await text(page.getByTestId('receipt-title')), 'Receipt — DINE/0042');
  const [sale] = rows(`SELECT invoice_number FROM sales WHERE table_id = ${ids.t2} ORDER BY id DESC LIMIT 1`);
  assert.equal(sale.invoice_number, 'DINE/0042');
  await page.getByRole('button', { name: 'Close', exact: true }).click();
});

test('a bill number field left twice while its number is being stored stores it once', async () => {
  await orderOn(ids.t2, 1, true);
  const settle = await openSettleFor('T2');
  // Hold every store of the number until released, in the order they were made.
  const held = [];
  await page.route('**/invoke/table_orders_set_invoice', (route) => held.push(route));
  try {
    await settle.getByRole('button', { name: 'change' }).click();
    const field = settle.getByLabel('Bill number');
    await field.fill('DINE/0060');
    await field.press('Tab'); // left once: stored (held)
    await field.click();
    await field.press('Tab'); // left again while that store is held
    // A second store, were one made, went out as the field was left: before any request
    // the page makes after that, so it is held by the time a later one is answered.
    await invokeFromPage(page, 'settings_get_all');
    assert.equal(held.length, 1, 'one edit stores the number once');
    await held.shift().continue();
    await settle.getByTestId('settle-number').filter({ hasText: 'DINE/0060' }).waitFor(WAIT);
    await settle.getByRole('button', { name: 'change' }).click();
    await field.waitFor(WAIT);
    while (held.length > 0) await held.shift().continue();
    await settle.getByLabel('Service charge').click();
    assert.equal(await field.count(), 0, 'leaving the new edit unchanged closes it');
  } finally {
    for (const route of held) await route.continue();
    await page.unroute('**/invoke/table_orders_set_invoice');
  }
  await settle.getByRole('button', { name: 'Cancel' }).click();
});

test('the amount field never takes the focus from a field the cashier is typing in', async () => {
  await orderOn(ids.t2, 1, true);
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable('T2');
  // Hold the order's lines, so they arrive while the service charge is being typed.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/invoke/table_orders_get', async (route) => {
    await held;
    await route.continue();
  });
  const settle = page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
  try {
    await dialog().getByRole('button', { name: 'Settle' }).click();
    await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
    const service = settle.getByLabel('Service charge');
    await service.click();
    await timers.watch();
    release();
    await settle.getByText(/^[1-9]\d* items?$/).waitFor(WAIT);
    // A key typed is handled only after the effects of the lines' arrival have run, so
    // by then the dialog has set any timer that would move the focus; once all of them
    // have run, the keys typed show where the focus is.
    await page.keyboard.press('Control+A');
    await page.keyboard.type('1');
    await timers.settled();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('0');
    assert.equal(await service.inputValue(), '0');
    assert.equal(await settle.getByLabel('Cash received').inputValue(), '');
  } finally {
    release();
    await timers.stop();
    await page.unroute('**/invoke/table_orders_get');
  }
  await settle.getByRole('button', { name: 'Cancel' }).click();
  await settle.waitFor({ state: 'detached', ...WAIT });
});

test('the save on the way to settling, and a dish taken off in the settle dialog, tell the other screens', async () => {
  await page.evaluate(() => {
    window.__ordersChanged = 0;
    window.addEventListener('orders:changed', () => (window.__ordersChanged += 1));
  });
  const changes = () => page.evaluate(() => window.__ordersChanged);
  await page.keyboard.press('F2');
  await dialog().waitFor(WAIT);
  await chooseTable('T1');
  await typeDish('2x lassi', 'Sweet Lassi');
  await typeDish('1 paneer', 'Paneer Tikka');
  await dialog().getByRole('button', { name: 'Settle' }).click();
  await nextPrinted(page);
  const settle = page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  assert.equal(await changes(), 1, 'the saved round is announced');

  await settle.locator('tbody tr').filter({ hasText: 'Sweet Lassi' }).getByRole('button', { name: 'Take off the bill' }).click();
  const sub = page.getByRole('dialog').filter({ hasText: 'off the bill' }).last();
  await sub.getByLabel('Reason').fill('Spilt at the table');
  await sub.getByRole('button', { name: 'Take it off' }).click();
  await sub.waitFor({ state: 'detached', ...WAIT });
  assert.match(await text(settle), /1 item\b/);
  assert.equal(await changes(), 2, 'the void is announced');
  await settle.getByRole('button', { name: 'Cancel' }).click();
  await settle.waitFor({ state: 'hidden', ...WAIT });
});

test('F2 adds a dish found in the back end by a typed name, Enter pressed at once', async () => {
  // A menu of thousands: the dish field asks the catalogue for the first matches of what
  // is typed instead of fetching every dish.
  execFileSync('sqlite3', [
    '-cmd',
    '.timeout 5000',
    dbFile(),
    'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) ' +
      "INSERT INTO products (name, sku, price, gst_rate, stock_quantity) SELECT printf('Filler Dish %04d', i), printf('FD-%04d', i), 50, 5, 10 FROM n; " +
      "INSERT INTO products (name, item_code, price, gst_rate, stock_quantity) VALUES ('Zafrani Pulao', 'ZP9', 180, 5, 10)",
  ]);
  const asked = [];
  const onReply = async (response) => {
    if (!response.url().endsWith('/invoke/products_get_all')) return;
    try {
      asked.push({ args: response.request().postDataJSON(), rows: (await response.json()).length });
    } catch {
      // a reply the page has let go of
    }
  };
  await commandValue(server.url, 'tables_create', { data: { name: 'T3', capacity: 2 } });
  page.on('response', onReply);
  try {
    await page.keyboard.press('F2');
    await dialog().waitFor(WAIT);
    await chooseTable('T3');
    // Typed as a waiter types, with Enter straight after the last key.
    await page.keyboard.type('2 zafrani');
    await page.keyboard.press('Enter');
    const lines = dialog().getByTestId('order-lines').locator('tbody tr');
    await lines.filter({ hasText: 'Zafrani Pulao' }).waitFor(WAIT);
    assert.equal(await lines.count(), 1);
    assert.match(await text(lines.first()), /Zafrani Pulao/);
    assert.equal(await text(dialog().getByTestId('order-total')), 'Total ₹360.00');
    await assertFocused(dishField());
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: /discard/i }).click();
    await dialog().waitFor({ state: 'detached', ...WAIT });
  } finally {
    page.off('response', onReply);
  }
  assert.ok(asked.length > 0, 'the dish field asked the catalogue');
  for (const { args, rows: count } of asked) {
    assert.equal(args.filters.is_raw_material, false);
    assert.ok(args.filters.limit <= 30 && count <= 30, JSON.stringify(args));
  }
  assert.ok(
    asked.some(({ args }) => args.filters.search === 'zafrani'),
    'the dish after the quantity was searched',
  );
});

test('outside restaurant mode F2 opens nothing', async () => {
  await commandValue(server.url, 'settings_set_multiple', { settings: { business_mode: 'retail' } });
  try {
    await page.goto(new URL('#/billing', server.url).href);
    await page.reload();
    const code = page.getByLabel('Item Code / Barcode');
    await code.click();
    await page.keyboard.press('F2');
    // Order taking, from its opening on, keeps the keys typed for itself: here they reach
    // the field the cashier is in, as F2 opened nothing.
    await page.keyboard.type('pt');
    await page.waitForFunction(
      (field) => field.value === 'PT' || document.querySelector('[data-testid="order-title"]') !== null,
      await code.elementHandle(),
      WAIT,
    );
    assert.equal(await code.inputValue(), 'PT', 'the keys typed after F2 reach the till');
    assert.equal(await page.getByTestId('order-title').count(), 0);
  } finally {
    await commandValue(server.url, 'settings_set_multiple', { settings: { business_mode: 'restaurant' } });
  }
});
