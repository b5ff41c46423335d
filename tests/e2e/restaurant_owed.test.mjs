// What is owed on a table's bill is its total as printed: a table of 1 × ₹10.70 under
// VAT 5 % stored (before its figures were whole paise) as 11.235 prints ₹11.23. Settled
// on credit, its receipt says so with what is owed; paid the ₹11.23 the Record payment
// dialog offers, it is settled: the dialog closes, the row reads Paid, nothing is owed in
// the order book, and the stored status and the payment agree. A part-paid table's
// receipt says what was paid. The same table settled on the page today stores whole
// paise: its VAT 0.54, its total and its payment 11.24, as its receipt prints them.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callCommand, commandValue, openSignedIn, shopRows, startShop } from './harness.mjs';
import { settleByCommands } from './restaurant_steps.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'meera', full_name: 'Meera Shetty', password: 'udupi-pass-1' };
const DISHES = {
  beer: {
    item_code: 'BR1',
    name: 'Draught Beer',
    price: 10.7,
    gst_rate: 5,
    tax_regime: 'vat',
    is_bar: true,
    stock_quantity: 0,
    track_inventory: false,
  },
  thali: { item_code: 'TH1', name: 'Veg Thali', price: 277.2, gst_rate: 0, stock_quantity: 0, track_inventory: false },
};

let server;
let browser;
let page;
const ids = {};
const sales = {};
const rows = (sql) => shopRows(server, sql);
const call = (name, args) => commandValue(server.url, name, args);

/** A line of the order as the order dialog sends it. */
function line(key, quantity) {
  const d = DISHES[key];
  return {
    product_id: ids[key],
    name: d.name,
    code: d.item_code,
    price: d.price,
    quantity,
    gst_rate: d.gst_rate,
    tax_regime: d.tax_regime ?? 'gst',
    is_bar: Boolean(d.is_bar),
  };
}

async function settledTable(name, key, settle) {
  const tableId = await call('tables_create', { data: { name, capacity: 2, floor: 'Main' } });
  const lines = [line(key, 1)];
  const orderId = await call('table_orders_save', { tableId, userId: ids.user, items: lines });
  return settleByCommands(call, { tableId, orderId, userId: ids.user, lines, ...settle });
}

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Udupi Corner', business_mode: 'restaurant', business_address: '4 Temple Road, Udupi' },
    admin: ADMIN,
    settings: { kot_enabled: 'false', bar_enabled: 'true', gst_enabled: 'true', service_charge_rate: '', currency_symbol: '₹' },
    products: DISHES,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  ids.user = rows("SELECT id FROM users WHERE username = 'meera'")[0].id;
  // 10.70 with VAT 5 %: 11.235 as an older file stores it (no door takes half a paisa
  // now), closed on credit.
  sales.credit = await settledTable('B1', 'beer', { total: 11.24, vat: 0.535, received: 0, status: 'pending' });
  rows(`UPDATE sales SET total = 11.235 WHERE id = ${sales.credit.id}`);
  // 277.20 with 100 paid in UPI.
  sales.part = await settledTable('B2', 'thali', { total: 277.2, received: 100, status: 'partial', method: 'upi' });
  ({ browser, page } = await openSignedIn(server, ADMIN, { capturePrints: true }));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const orderRow = (table) => page.getByTestId('order-row').filter({ has: page.getByRole('cell', { name: table, exact: true }) });
const norm = (text) => text.replace(/\s+/g, ' ').trim();

async function reprintedPayment(table, invoice) {
  await orderRow(table).getByRole('button', { name: 'Reprint the receipt' }).click();
  const receipt = page.getByRole('dialog');
  await receipt.getByText(`Receipt — ${invoice}`).waitFor(WAIT);
  const payment = norm(await receipt.getByTestId('receipt-payment').innerText());
  const total = norm(await receipt.getByTestId('receipt-total').innerText());
  await page.keyboard.press('Escape');
  await receipt.waitFor({ state: 'hidden', ...WAIT });
  return { payment, total };
}

test('a table on credit says so on its receipt; a part-paid one says what was paid', async () => {
  await page.evaluate(() => (location.hash = '#/orders'));
  await orderRow('B1').waitFor(WAIT);
  assert.equal(await page.getByTestId('total-owed').innerText(), 'Owed ₹188.43');
  assert.deepEqual(await reprintedPayment('B1', sales.credit.invoice_number), {
    payment: 'Payment: Credit Owed ₹11.23',
    total: 'TOTAL ₹11.23',
  });
  // Escape gave the focus back to B1's button, and its label shows below it, over B2's
  // buttons: the label lets the click meant for B2's button through.
  await page.getByRole('tooltip', { name: 'Reprint the receipt' }).waitFor(WAIT);
  assert.deepEqual(await reprintedPayment('B2', sales.part.invoice_number), {
    payment: 'Payment: Part paid Paid (UPI) ₹100.00 Owed ₹177.20',
    total: 'TOTAL ₹277.20',
  });
});

test('the half-paisa table paid as printed is settled and its dialog closes', async () => {
  await orderRow('B1').getByRole('button', { name: 'Record a payment against this bill' }).click();
  const pay = page.getByRole('dialog');
  await pay.getByText('Record payment').waitFor(WAIT);
  const amount = pay.getByLabel('Amount received');
  await page.waitForFunction((el) => el.value === '11.23', await amount.elementHandle(), WAIT);
  await pay.getByText('Settles the bill in full').waitFor(WAIT);
  await amount.press('Enter');
  await pay.waitFor({ state: 'hidden', ...WAIT });
  await orderRow('B1').getByTestId('kind-chip').getByText('Paid').waitFor(WAIT);
  assert.equal(await page.getByTestId('total-owed').innerText(), 'Owed ₹177.20');
  assert.deepEqual(rows(`SELECT payment_status FROM sales WHERE id = ${sales.credit.id}`), [{ payment_status: 'completed' }]);
  assert.deepEqual(rows(`SELECT amount FROM sale_payments WHERE sale_id = ${sales.credit.id}`), [{ amount: 11.23 }]);
  const summary = await call('sales_payment_summary', { saleId: sales.credit.id });
  assert.deepEqual([summary.due, summary.payment_status], [0, 'completed']);
  // Nothing is owed any more: a second payment is refused in those words.
  const refused = await callCommand(server.url, 'sales_record_payment', { saleId: sales.credit.id, amount: 0.01, method: 'cash' });
  assert.deepEqual(refused, { status: 400, body: 'Nothing is owed on this bill.' });
  assert.equal(rows(`SELECT COUNT(*) AS n FROM sale_payments WHERE sale_id = ${sales.credit.id}`)[0].n, 1);
  // The receipt now reads as paid.
  assert.equal((await reprintedPayment('B1', sales.credit.invoice_number)).payment, 'Payment: CASH');
});

test('a table of 1 × 10.70 under VAT 5 % settled paid on the page stores whole paise, as its receipt prints them', async () => {
  const tableId = await call('tables_create', { data: { name: 'B3', capacity: 2, floor: 'Main' } });
  const orderId = await call('table_orders_save', { tableId, userId: ids.user, items: [line('beer', 1)] });
  // The order book, reloaded for the order made behind its back.
  await page.evaluate(() => (location.hash = '#/orders'));
  await page.getByTestId('orders-table').waitFor(WAIT);
  await page.evaluate(() => window.dispatchEvent(new Event('orders:changed')));
  await orderRow('B3').getByRole('button', { name: 'Take payment' }).click();
  const settle = page.getByRole('dialog').filter({ has: page.getByTestId('settle-title') });
  await settle.getByTestId('settle-number').filter({ hasNotText: 'No number yet' }).waitFor(WAIT);
  assert.equal(norm(await settle.getByTestId('settle-grand').innerText()), '₹11.24');
  await settle.getByRole('button', { name: 'Take ₹11.24 (Enter)' }).click();
  const receipt = page.getByTestId('receipt-box');
  await receipt.waitFor(WAIT);
  assert.equal(norm(await page.getByTestId('receipt-total').innerText()), 'TOTAL ₹11.24');
  assert.match(norm(await page.getByTestId('receipt-totals').innerText()), /VAT ₹0\.54/);
  await page.keyboard.press('Escape');
  await receipt.waitFor({ state: 'hidden', ...WAIT });

  const [order] = rows(`SELECT status, sale_id FROM table_orders WHERE id = ${orderId}`);
  assert.equal(order.status, 'closed');
  // Read back as text with every digit the file holds: 11.24, never 11.235.
  const [sale] = rows(
    `SELECT printf('%.10f', total) AS total, printf('%.10f', tax_amount) AS tax, printf('%.10f', vat_amount) AS vat,
            payment_status FROM sales WHERE id = ${order.sale_id}`,
  );
  assert.deepEqual(sale, { total: '11.2400000000', tax: '0.5400000000', vat: '0.5400000000', payment_status: 'completed' });
  const payments = rows(`SELECT printf('%.10f', amount) AS amount FROM sale_payments WHERE sale_id = ${order.sale_id}`);
  assert.deepEqual(payments, [{ amount: '11.2400000000' }]);
  const [item] = rows(`SELECT printf('%.10f', line_total) AS line_total FROM sale_items WHERE sale_id = ${order.sale_id}`);
  assert.equal(item.line_total, '11.2400000000');
  // The order book shows the bill as stored, and nothing is owed on it.
  await orderRow('B3').getByTestId('kind-chip').getByText('Paid').waitFor(WAIT);
  assert.equal(norm(await orderRow('B3').getByText('₹11.24').first().innerText()), '₹11.24');
  const summary = await call('sales_payment_summary', { saleId: order.sale_id });
  assert.deepEqual([summary.total, summary.paid, summary.due, summary.payment_status], [11.24, 11.24, 0, 'completed']);
});
