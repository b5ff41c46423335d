// The restaurant's floor, order book and reports through the page, on one day's trade
// set up through the commands the page itself sends: the tables page's cards, tallies
// and floor tabs with the stored statuses brought into line; a part-paid bill paid off
// from the orders page; a table cancelled with and without a reason; the receipt and
// the guest's bill printed from the order book; and the reports' figures and busiest
// hour over the same orders and sales.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { commandValue, keepScreenshot, nextPrinted, openSignedIn, shopDbFile, shopRows, startShop } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'meera', full_name: 'Meera Shetty', password: 'udupi-pass-1' };
// Screenshots of the three screens, taken only when a folder for them is given.
const shot = (name) => keepScreenshot(page, name);

const DISHES = {
  paneer: { item_code: 'PT1', name: 'Paneer Tikka', hsn_code: '9963', price: 200, gst_rate: 5, stock_quantity: 0, track_inventory: false },
  soda: { item_code: 'LS1', name: 'Lime Soda', hsn_code: '9963', price: 100, gst_rate: 5, stock_quantity: 0, track_inventory: false },
  beer: {
    item_code: 'BR1',
    name: 'Draught Beer',
    price: 300,
    gst_rate: 10,
    tax_regime: 'vat',
    is_bar: true,
    stock_quantity: 0,
    track_inventory: false,
  },
};
const TABLES = [
  { name: 'T1', capacity: 4, floor: 'Main' },
  { name: 'T2', capacity: 2, floor: 'Main' },
  { name: 'T3', capacity: 4, floor: 'Main' },
  { name: 'T4', capacity: 4, floor: 'Main' },
  { name: 'T5', capacity: 6, floor: 'Main' },
  { name: 'G1', capacity: 6, floor: 'Garden' },
];

let server;
let browser;
let page;
let userId;
const ids = {};
const tableIds = {};
const orders = {};

const dbFile = () => shopDbFile(server);
const rows = (sql) => shopRows(server, sql);
const call = (name, args) => commandValue(server.url, name, args);

/** A line as the order dialog sends it. */
function line(key, quantity) {
  const d = DISHES[key];
  return {
    hsn: d.hsn_code ?? '',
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

/** An order saved on a table, optionally sent to the kitchen; answers the order id. */
async function openOrder(table, lines, { send = true } = {}) {
  const items = lines.map(({ hsn, ...sent }) => sent);
  const orderId = await call('table_orders_save', { tableId: tableIds[table], userId, items });
  if (send) await call('table_orders_send_kot', { orderId });
  return orderId;
}

/** The sale the settle dialog stores for an order of dishes without tax, and the order closed with it. */
async function settle(table, orderId, items, { received, status, method }) {
  const total = items.reduce((sum, l) => sum + l.price * l.quantity, 0);
  const sale = await call('sales_create', {
    data: {
      order_type: 'dine_in',
      table_id: tableIds[table],
      customer_id: null,
      user_id: userId,
      subtotal: total,
      tax_amount: 0,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 0,
      cess_amount: 0,
      vat_amount: 0,
      service_charge: 0,
      amount_received: received,
      is_interstate: false,
      discount_amount: 0,
      discount_type: 'flat',
      total,
      invoice_number: null,
      payment_method: method,
      payment_status: status,
      status: 'completed',
      notes: null,
      items: items.map((l) => ({
        product_id: l.product_id,
        item_code: l.code,
        product_name: l.name,
        hsn_code: l.hsn,
        quantity: l.quantity,
        unit_price: l.price,
        gst_rate: l.gst_rate,
        cess_rate: 0,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 0,
        cess_amount: 0,
        vat_amount: 0,
        tax_regime: l.tax_regime,
        discount: 0,
        taxable_amount: l.price * l.quantity,
        line_total: l.price * l.quantity,
      })),
    },
  });
  await call('table_orders_close', { orderId, status: 'closed', saleId: sale.id, reason: null });
  return sale;
}

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Udupi Corner', business_mode: 'restaurant', business_address: '4 Temple Road, Udupi' },
    admin: ADMIN,
    settings: { kot_enabled: 'true', bar_enabled: 'true', gst_enabled: 'false', service_charge_rate: '' },
    products: DISHES,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  userId = rows("SELECT id FROM users WHERE username = 'meera'")[0].id;
  for (const t of TABLES) tableIds[t.name] = await call('tables_create', { data: t });

  // T1 runs: two paneer gone to the kitchen, a beer not yet sent, a soda sent and taken off.
  orders.t1 = await openOrder('T1', [line('paneer', 2), line('soda', 1)]);
  const soda = rows(`SELECT id FROM table_order_items WHERE order_id = ${orders.t1} AND name = 'Lime Soda'`)[0].id;
  await call('table_order_items_void', { itemId: soda, reason: 'Spilt at the table', userId });
  // The order dialog sends the pending lines only; what went to the kitchen stays.
  const { hsn, ...beer } = line('beer', 1);
  await call('table_orders_save', { tableId: tableIds.T1, userId, items: [beer] });
  // T3 settled for 800 with 300 paid: a part-paid bill.
  const t3Lines = [line('paneer', 4)];
  orders.t3 = await openOrder('T3', t3Lines);
  ids.t3Sale = await settle('T3', orders.t3, t3Lines, { received: 300, status: 'partial', method: 'cash' });
  // T5 paid in full by UPI.
  const t5Lines = [line('paneer', 1), line('beer', 1)];
  orders.t5 = await openOrder('T5', t5Lines);
  ids.t5Sale = await settle('T5', orders.t5, t5Lines, { received: 500, status: 'completed', method: 'upi' });
  // G1 has had a soda sent; T4 has two sodas not yet sent.
  orders.g1 = await openOrder('G1', [line('soda', 1)]);
  orders.t4 = await openOrder('T4', [line('soda', 2)], { send: false });
  // T2 is stored as occupied though nothing runs on it.
  await call('tables_update_status', { id: tableIds.T2, status: 'occupied' });

  ({ browser, page } = await openSignedIn(server, ADMIN, { capturePrints: true }));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const go = (hash) => page.evaluate((h) => (location.hash = h), hash);
const card = (name) => page.getByTestId('table-card').filter({ has: page.getByTestId('table-name').getByText(name, { exact: true }) });
const tallyTexts = (name) => card(name).getByTestId('tally-row').allInnerTexts();
const orderRow = (table) => page.getByTestId('order-row').filter({ has: page.getByRole('cell', { name: table, exact: true }) });
const norm = (texts) => texts.map((t) => t.replace(/\s+/g, ' ').trim());

test('tables page: cards by status with their tallies, floor tabs, statuses brought into line, a new table', async () => {
  await go('#/tables');
  await page.getByRole('heading', { name: 'Tables' }).waitFor(WAIT);
  await page.getByRole('tab', { name: 'Garden' }).waitFor(WAIT);
  assert.deepEqual(await page.getByRole('tab').allInnerTexts(), ['Garden', 'Main']);
  // All floors counted: T1, T4, G1 run; T2, T3, T5 are free.
  assert.equal(await page.getByTestId('count-available').innerText(), '3 Available');
  assert.equal(await page.getByTestId('count-occupied').innerText(), '3 Occupied');

  // The first floor is shown first: only G1, its soda under Food and a Bar row of zeros.
  assert.deepEqual(await page.getByTestId('table-name').allInnerTexts(), ['G1']);
  assert.deepEqual(norm(await tallyTexts('G1')), ['Food 1 1 ₹100.00', 'Bar 0 0 ₹0.00']);

  await page.getByRole('tab', { name: 'Main' }).click();
  await card('T1').waitFor(WAIT);
  assert.deepEqual(await page.getByTestId('table-name').allInnerTexts(), ['T1', 'T2', 'T3', 'T4', 'T5']);
  // The voided soda leaves the tally; the beer counts under Bar.
  assert.deepEqual(norm(await tallyTexts('T1')), ['Food 1 2 ₹400.00', 'Bar 1 1 ₹300.00']);
  assert.equal(await card('T1').getByTestId('table-status').innerText(), 'Occupied');
  assert.equal(await card('T2').getByTestId('table-status').innerText(), 'Available');
  assert.ok(await card('T2').getByText('Nothing running').isVisible());
  assert.equal(await card('T5').getByTestId('table-seats').innerText(), '6');
  await shot('floor-tables.png');

  // The stored statuses now follow the open orders.
  const stored = Object.fromEntries(rows('SELECT name, status FROM tables_restaurant').map((r) => [r.name, r.status]));
  assert.deepEqual(stored, { T1: 'occupied', T2: 'vacant', T3: 'vacant', T4: 'occupied', T5: 'vacant', G1: 'occupied' });

  // A new table: blanks kept in the name, "0" seats gives 4, an empty floor is Main.
  await page.getByRole('button', { name: 'Add Table' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Table Name').fill(' Patio ');
  await dialog.getByLabel('Capacity').fill('0');
  await dialog.getByLabel('Floor').fill('');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await dialog.waitFor({ state: 'hidden', ...WAIT });
  await card(' Patio ').waitFor(WAIT);
  assert.deepEqual(rows("SELECT capacity, floor, status FROM tables_restaurant WHERE name = ' Patio '"), [
    { capacity: 4, floor: 'Main', status: 'vacant' },
  ]);
  assert.equal(await page.getByTestId('count-available').innerText(), '4 Available');

  // An order changed elsewhere: the page follows "orders:changed" without being left.
  const changed = () => page.evaluate(() => window.dispatchEvent(new CustomEvent('orders:changed')));
  const { hsn, ...paneer } = line('paneer', 3);
  await call('table_orders_save', { tableId: tableIds.T2, userId, items: [paneer] });
  await changed();
  await card('T2').getByTestId('table-status').getByText('Occupied').waitFor(WAIT);
  assert.deepEqual(norm(await tallyTexts('T2')), ['Food 1 3 ₹600.00', 'Bar 0 0 ₹0.00']);
  // Saving nothing cancels that order again, and the card is free once more.
  await call('table_orders_save', { tableId: tableIds.T2, userId, items: [] });
  await changed();
  await card('T2').getByText('Nothing running').waitFor(WAIT);
  assert.equal(await card('T2').getByTestId('table-status').innerText(), 'Available');
});

test('orders page: a part-paid bill paid off, receipt and guest bill printed, tables cancelled with and without a reason', async () => {
  await go('#/orders');
  await page.getByRole('heading', { name: 'Orders' }).waitFor(WAIT);
  await orderRow('T3').waitFor(WAIT);
  assert.equal(await page.getByTestId('total-running').innerText(), 'Running ₹1000.00 on 3 tables');
  assert.equal(await page.getByTestId('total-taken').innerText(), 'Taken ₹500.00');
  assert.equal(await page.getByTestId('total-owed').innerText(), 'Owed ₹500.00');
  assert.equal(await page.getByTestId('total-cancelled').innerText(), 'Cancelled ₹0.00');
  assert.equal(await orderRow('T3').getByTestId('kind-chip').innerText(), 'Part paid');
  // The running orders come first.
  assert.deepEqual((await page.getByTestId('order-row').getByTestId('kind-chip').allInnerTexts()).slice(0, 3), [
    'Running',
    'Running',
    'Running',
  ]);
  await shot('floor-orders.png');

  // What was on T1: every line, the voided soda struck through with its reason.
  await orderRow('T1').getByRole('button', { name: 'What was on this order' }).click();
  const view = page.getByRole('dialog');
  await view.getByText('Order #1 — Table T1').waitFor(WAIT);
  const viewLines = norm(await view.getByTestId('view-lines').locator('tbody tr').allInnerTexts());
  assert.deepEqual(viewLines, [
    'Paneer Tikka #1 2 ₹400.00',
    'Lime Soda Taken off: Spilt at the table #1 1 ₹100.00',
    'Draught Beer Bar — 1 ₹300.00',
  ]);
  await view.getByRole('button', { name: 'Close' }).click();
  await view.waitFor({ state: 'hidden', ...WAIT });

  // T1's beer goes to the kitchen from the order book: a ticket of that line alone.
  await orderRow('T1').getByRole('button', { name: 'Send the new items to the kitchen' }).click();
  const ticket = await nextPrinted(page);
  assert.match(ticket, /Draught Beer/);
  assert.doesNotMatch(ticket, /Paneer Tikka/);
  await orderRow('T1').getByText('#1 #5').waitFor(WAIT);
  assert.equal(await orderRow('T1').getByRole('button', { name: 'Send the new items to the kitchen' }).count(), 0);

  // Paying off the 500 still owed through the record-payment dialog.
  await orderRow('T3').getByRole('button', { name: 'Record a payment against this bill' }).click();
  const pay = page.getByRole('dialog');
  await pay.getByText('Record payment').waitFor(WAIT);
  await pay.getByLabel('Amount received').fill('500');
  await pay.getByRole('button', { name: /^Take / }).click();
  await pay.waitFor({ state: 'hidden', ...WAIT });
  await page.getByTestId('total-owed').getByText('Owed ₹0.00').waitFor(WAIT);
  assert.equal(await page.getByTestId('total-taken').innerText(), 'Taken ₹1300.00');
  assert.equal(await orderRow('T3').getByTestId('kind-chip').innerText(), 'Paid');
  assert.deepEqual(rows(`SELECT payment_status FROM sales WHERE id = ${ids.t3Sale.id}`), [{ payment_status: 'completed' }]);
  assert.deepEqual(rows(`SELECT SUM(amount) AS paid FROM sale_payments WHERE sale_id = ${ids.t3Sale.id}`), [{ paid: 800 }]);

  // Reprinting the receipt of the settled table.
  await orderRow('T3').getByRole('button', { name: 'Reprint the receipt' }).click();
  const receipt = page.getByRole('dialog');
  await receipt.getByText(`Receipt — ${ids.t3Sale.invoice_number}`).waitFor(WAIT);
  await receipt.getByRole('button', { name: 'Print Receipt' }).last().click();
  const printedReceipt = await nextPrinted(page);
  assert.match(printedReceipt, new RegExp(ids.t3Sale.invoice_number));
  assert.match(printedReceipt, /Paneer Tikka/);
  assert.match(printedReceipt, /800\.00/);
  await page.keyboard.press('Escape');
  await receipt.waitFor({ state: 'hidden', ...WAIT });

  // The guest's bill of the running T1: the live lines only, under a number the order now keeps.
  await orderRow('T1').getByRole('button', { name: 'Print the bill for the guest' }).click();
  const bill = await nextPrinted(page);
  const [{ invoice_number: reserved }] = rows(`SELECT invoice_number FROM table_orders WHERE id = ${orders.t1}`);
  assert.ok(reserved, 'printing the bill reserves an invoice number');
  assert.match(bill, /<title>Bill — Table T1<\/title>/);
  assert.match(bill, new RegExp(`Bill No: ${reserved}`));
  assert.match(bill, /Draught Beer/);
  assert.doesNotMatch(bill, /Lime Soda/);
  assert.match(bill, /700\.00/);
  await orderRow('T1').getByText(reserved).waitFor(WAIT);

  // G1's soda went to the kitchen: a blank reason is refused and the dialog stays.
  await orderRow('G1').getByRole('button', { name: 'Cancel this table' }).click();
  const cancel = page.getByRole('dialog');
  await cancel.getByText('Food from this table has already gone to the kitchen.', { exact: false }).waitFor(WAIT);
  await cancel.getByRole('button', { name: 'Cancel table' }).click();
  const demand = "This table's food has already gone to the kitchen — say why it is being cancelled.";
  await cancel.getByTestId('cancel-error').getByText(demand).waitFor(WAIT);
  assert.equal(await page.getByTestId('orders-error').innerText(), demand);
  assert.ok(await cancel.isVisible());
  assert.deepEqual(rows(`SELECT status FROM table_orders WHERE id = ${orders.g1}`), [{ status: 'open' }]);
  await cancel.getByLabel('Reason').fill('  Guests left  ');
  await cancel.getByRole('button', { name: 'Cancel table' }).click();
  await cancel.waitFor({ state: 'hidden', ...WAIT });
  await orderRow('G1').getByTestId('kind-chip').getByText('Cancelled').waitFor(WAIT);
  assert.deepEqual(rows(`SELECT status, notes FROM table_orders WHERE id = ${orders.g1}`), [{ status: 'cancelled', notes: 'Guests left' }]);

  // T4's sodas never left: it cancels with no reason at all.
  // Confirming again emptied the banner.
  assert.equal(await page.getByTestId('orders-error').count(), 0);
  await orderRow('T4').getByRole('button', { name: 'Cancel this table' }).click();
  await cancel.getByText('Nothing has gone to the kitchen, so this simply frees the table.').waitFor(WAIT);
  await cancel.getByRole('button', { name: 'Cancel table' }).click();
  await cancel.waitFor({ state: 'hidden', ...WAIT });
  await orderRow('T4').getByTestId('kind-chip').getByText('Cancelled').waitFor(WAIT);
  assert.deepEqual(rows(`SELECT status, notes FROM table_orders WHERE id = ${orders.t4}`), [{ status: 'cancelled', notes: null }]);

  assert.equal(await page.getByTestId('total-running').innerText(), 'Running ₹700.00 on 1 table');
  assert.equal(await page.getByTestId('total-cancelled').innerText(), 'Cancelled ₹300.00');
  // T2's emptied order is cancelled too, at no value.
  await page.getByRole('button', { name: 'Cancelled (3)' }).click();
  await page.getByTestId('order-row').nth(2).waitFor(WAIT);
  const cancelled = await page.getByTestId('order-row').getByTestId('kind-chip').allInnerTexts();
  assert.deepEqual(cancelled, ['Cancelled', 'Cancelled', 'Cancelled']);
});

test('restaurant reports: the figures and the busiest hour of the same day', async () => {
  await go('#/reports');
  await page.getByRole('heading', { name: 'Reports' }).waitFor(WAIT);
  await page.getByTestId('report-figure').first().waitFor(WAIT);
  const figures = await page
    .getByTestId('report-figure')
    .evaluateAll((cards) => cards.map((c) => [...c.querySelectorAll('[data-testid]')].map((e) => e.textContent)));
  assert.deepEqual(figures, [
    ['Revenue', '₹1300.00', '2 bills'],
    ['Average bill', '₹650.00', '6 plates served'],
    // Two bills over the two tables that closed an order.
    ['Table turns', '1.0', 'bills per table used'],
    ['Food / Bar', '₹1000.00 / ₹300.00'],
    ['Sent back', '₹100.00', '1 plates'],
    ['Owed', '₹0.00', 'credit and part paid'],
  ]);
  // The busiest hour is the local hour of the stored sales with the most revenue, the earlier on a tie.
  const byHour = new Map();
  for (const r of rows('SELECT created_at, total FROM sales')) {
    const h = new Date(r.created_at.replace(' ', 'T') + 'Z').getHours();
    byHour.set(h, (byHour.get(h) ?? 0) + r.total);
  }
  const [busiest] = [...byHour.entries()].sort((a, b) => b[1] - a[1] || a[0] - b[0])[0];
  const label = (h) => `${((h + 11) % 12) + 1}${h < 12 ? 'am' : 'pm'}`;
  assert.equal(await page.getByTestId('busiest-chip').innerText(), `Busiest ${label(busiest)}`);
  assert.equal(await page.getByTestId('shape-row').count(), byHour.size);
  await shot('floor-reports.png');

  await page.getByRole('tab', { name: 'Menu' }).click();
  const dishes = await page.getByTestId('dishes-table').locator('tbody tr').allInnerTexts();
  assert.match(norm(dishes)[0], /^Paneer Tikka 5 2 ₹1000\.00 no recipe —$/);

  await page.getByRole('tab', { name: 'Kitchen vs Billing' }).click();
  await page.getByTestId('open-orders-warning').waitFor(WAIT);
  assert.match(await page.getByTestId('open-orders-warning').innerText(), /^1 table is still open in this period\./);
  const cards = await page.getByTestId('reconciliation-card').allInnerTexts();
  // Sent: T1 400 + soda 100 + beer 300, T3 800, T5 500, G1 100; T4's sodas never went.
  assert.deepEqual(norm(cards), [
    'Sent to the kitchen ₹2200.00',
    'Billed in the ledger ₹1300.00',
    'Sent back by guests ₹100.00',
    'On credit / part paid ₹0.00',
    // T1's 700 still running and G1's cancelled 100.
    'Unaccounted for ₹800.00',
  ]);
  await shot('floor-kitchen.png');
});
