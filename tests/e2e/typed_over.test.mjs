// What the cashier types is what is booked, through the page: a payment typed over the
// amount owed in "Record payment" is the payment stored, and a tenth of a paisa is never
// sent; a held bill's label typed over is the label; a purchase line's quantity typed
// over is the quantity; a prefilled field clicked into (the till's Qty, a new product's
// Low Stock Alert, the amount owed) is typed over as when it is reached by a key, and a
// refused amount is named by no button; at 1024 × 600 and 1366 × 768 the cart keeps the
// line just scanned in view; at 1024 px the hints of the code field and the Parties
// search are whole; a discount that cannot be given says why and keeps the bill from
// being charged; closing New Purchase over typed lines asks first; a failed customer
// search says so under its field; and every action of a Sales & Returns row is in view
// at 1024 px with the side menu open.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { commandValue, openSignedIn, shopRows, startShop, textOf } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'priya', full_name: 'Priya Menon', password: 'menon-pass-1' };

const PRODUCTS = {
  thali: { item_code: 'TH1', name: 'Veg Thali', price: 138.6, gst_rate: 0, stock_quantity: 0, track_inventory: false },
  oil: { item_code: 'OIL1', name: 'Groundnut Oil 1L', price: 165, gst_rate: 0, stock_quantity: 40, cost_price: 150 },
  dal: { item_code: 'DAL1', name: 'Toor Dal 1kg', price: 95, gst_rate: 0, stock_quantity: 500 },
  // Five packets a scanner reads one after another.
  ...Object.fromEntries(
    [1, 2, 3, 4, 5].map((n) => [
      `packet${n}`,
      { item_code: `PK${n}`, barcode: `890400000100${n}`, name: `Packet ${n}`, price: 10 * n, gst_rate: 0, stock_quantity: 99 },
    ]),
  ),
};

let server;
let browser;
let page;
let userId;
const ids = {};

const rows = (sql) => shopRows(server, sql);
const call = (name, args) => commandValue(server.url, name, args);
const text = textOf;
const go = (hash) => page.evaluate((h) => (location.hash = h), hash);
/** Two frames: whatever a key just pressed was going to open has opened. */
const frames = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/** A sale of `quantity` of a product without tax, as the settle dialog or the till stores one. */
async function sale(key, quantity, { tableId = null, received, status, customer = null }) {
  const product = PRODUCTS[key];
  const total = Math.round(product.price * quantity * 100) / 100;
  return call('sales_create', {
    data: {
      order_type: tableId === null ? 'standard' : 'dine_in',
      table_id: tableId,
      customer_id: customer,
      user_id: userId,
      subtotal: total,
      tax_amount: 0,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 0,
      cess_amount: 0,
      amount_received: received,
      is_interstate: false,
      discount_amount: 0,
      discount_type: null,
      total,
      payment_method: 'cash',
      payment_status: status,
      status: 'completed',
      notes: null,
      items: [
        {
          product_id: ids[key],
          item_code: product.item_code,
          product_name: product.name,
          hsn_code: null,
          quantity,
          unit_price: product.price,
          gst_rate: 0,
          cess_rate: 0,
          cgst_amount: 0,
          sgst_amount: 0,
          igst_amount: 0,
          cess_amount: 0,
          discount: 0,
          taxable_amount: total,
          line_total: total,
        },
      ],
    },
  });
}

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Menon Stores', business_mode: 'retail', business_address: 'Broadway, Kochi' },
    admin: ADMIN,
    settings: { gst_enabled: 'false', auto_round_off: 'false', currency_symbol: '₹' },
    products: PRODUCTS,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  userId = rows("SELECT id FROM users WHERE username = 'priya'")[0].id;

  // T1 had two thalis, ₹277.20, and was closed on credit: nothing paid yet.
  ids.t1 = await call('tables_create', { data: { name: 'T1', capacity: 4 } });
  const items = [
    { product_id: ids.thali, name: 'Veg Thali', code: 'TH1', price: 138.6, quantity: 2, gst_rate: 0, tax_regime: 'gst', is_bar: false },
  ];
  const orderId = await call('table_orders_save', { tableId: ids.t1, userId, items });
  ids.credit = await sale('thali', 2, { tableId: ids.t1, received: 0, status: 'pending' });
  await call('table_orders_close', { orderId, status: 'closed', saleId: ids.credit.id, reason: null });

  ({ browser, page } = await openSignedIn(server, ADMIN));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const payments = () => rows(`SELECT amount FROM sale_payments WHERE sale_id = ${ids.credit.id} ORDER BY id`).map((r) => r.amount);
/** The focused field's value, and whether the whole of it is selected (what is typed replaces it). */
const focusedField = () =>
  page.evaluate(() => {
    const field = document.activeElement;
    const value = field?.value ?? null;
    return { value, whole: value !== '' && field.selectionStart === 0 && field.selectionEnd === value.length };
  });

test('a payment typed over the amount owed is the payment recorded; a tenth of a paisa is refused', async () => {
  await go('#/orders');
  const row = page.getByTestId('order-row').filter({ has: page.getByRole('cell', { name: 'T1', exact: true }) });
  await row.getByRole('button', { name: 'Record a payment against this bill' }).click();
  const pay = page.getByRole('dialog');
  const amount = pay.getByLabel('Amount received');
  await amount.and(page.locator(':focus')).waitFor(WAIT);
  assert.deepEqual(await focusedField(), { value: '277.20', whole: true });

  // The guest pays 100: typed at once, it replaces what is owed.
  await page.keyboard.type('100');
  assert.equal(await amount.inputValue(), '100');
  await pay.getByText('₹177.20 will still be owing').waitFor(WAIT);
  await page.keyboard.press('Enter');
  await pay.getByTestId('payment-position').getByText('₹100.00').waitFor(WAIT);
  assert.deepEqual(payments(), [100]);

  // The new amount owed is put in the field selected again; a tenth of a paisa is said under it and never sent.
  await amount.and(page.locator(':focus')).waitFor(WAIT);
  await page.waitForFunction(() => document.activeElement?.value === '177.20', null, WAIT);
  assert.deepEqual(await focusedField(), { value: '177.20', whole: true });
  await page.keyboard.type('77.201');
  await pay.getByText('An amount is in whole paise: at most two digits after the point.').waitFor(WAIT);
  assert.equal(await pay.getByRole('button', { name: /^Take / }).isDisabled(), true);
  await page.keyboard.press('Enter');
  await frames();
  assert.deepEqual(payments(), [100]);

  // Mended, it is taken; Enter alone then takes the rest as prefilled, and the bill is settled.
  await amount.fill('77.20');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement?.value === '100.00', null, WAIT);
  assert.deepEqual(payments(), [100, 77.2]);
  await page.keyboard.press('Enter');
  await pay.waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(payments(), [100, 77.2, 100]);
  assert.deepEqual(rows(`SELECT payment_status FROM sales WHERE id = ${ids.credit.id}`), [{ payment_status: 'completed' }]);
});

// ---- the till ---------------------------------------------------------------------------

const openBilling = async () => {
  await go('#/billing');
  await page.getByLabel('Item Code / Barcode').waitFor(WAIT);
};
const addOil = async () => {
  await page.locator(`[data-testid="product-card"][data-product-id="${ids.oil}"]`).click();
  await page.getByTestId('cart-line').waitFor(WAIT);
  assert.equal(await text(page.getByTestId('cart-total')), '₹165.00');
};

test("a held bill's label typed over is the label it is held under", async () => {
  await openBilling();
  await addOil();
  await page.getByRole('button', { name: 'Hold', exact: true }).click();
  const hold = page.getByRole('dialog');
  await hold.getByLabel('Bill Label').and(page.locator(':focus')).waitFor(WAIT);
  assert.deepEqual(await focusedField(), { value: 'Bill #1', whole: true });
  await page.keyboard.type('Priya');
  await page.keyboard.press('Enter');
  await page.getByTestId('held-chip').getByText('Priya', { exact: true }).waitFor(WAIT);
  assert.deepEqual(rows('SELECT label FROM held_bills'), [{ label: 'Priya' }]);
  await page.getByTestId('held-chip').getByText('Priya', { exact: true }).click();
  await page.getByTestId('cart-line').waitFor(WAIT);
});

test('a discount that cannot be given says why and keeps the bill from being charged', async () => {
  await openBilling();
  if ((await page.getByTestId('cart-line').count()) === 0) await addOil();
  const discount = page.getByLabel('Discount', { exact: true });
  const charge = page.getByRole('button', { name: /^Charge / });
  const cases = [
    ['500', 'money', 'A discount cannot be more than the bill.'],
    ['150', 'percent', 'A discount cannot be more than 100%.'],
    ['-10', 'money', 'A discount cannot be less than 0.'],
  ];
  for (const [typed, kind, why] of cases) {
    await page.getByRole('button', { name: `Discount in ${kind}` }).click();
    await discount.fill(typed);
    await page.getByText(why, { exact: true }).waitFor(WAIT);
    // Kept as typed, not dropped: the bill stands without it and cannot be charged.
    assert.equal(await discount.inputValue(), typed, why);
    assert.equal(await text(page.getByTestId('cart-total')), '₹165.00', why);
    assert.equal(await charge.isDisabled(), true, why);
    await page.getByLabel('Item Code / Barcode').focus();
    await page.keyboard.press('F12');
    await frames();
    assert.equal(await page.getByRole('dialog').count(), 0, `F12 with ${why}`);
  }
  assert.deepEqual(rows('SELECT id FROM sales WHERE table_id IS NULL'), []);

  // Mended, the bill is charged with it.
  await page.getByRole('button', { name: 'Discount in money' }).click();
  await discount.fill('15');
  assert.equal(await text(page.getByTestId('cart-total')), '₹150.00');
  assert.equal(await charge.isDisabled(), false);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});

test('a failed customer search says so under the field', async () => {
  await openBilling();
  const search = page.getByLabel('Customer search');
  await page.route('**/invoke/parties_get_all', (route) =>
    route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify('Database is busy') }),
  );
  try {
    await search.fill('Ra');
    await page.getByTestId('customer-picker').getByText('Database is busy', { exact: true }).waitFor(WAIT);
  } finally {
    await page.unroute('**/invoke/parties_get_all');
  }
  // The next search that answers clears it.
  await search.fill('Rav');
  await page.getByTestId('customer-suggestions').getByText('No customer found').waitFor(WAIT);
  assert.equal(await page.getByTestId('customer-picker').getByText('Database is busy').count(), 0);
  await search.fill('');
});

test("a stock adjustment's quantity kept from an earlier opening is typed over", async () => {
  await go(`#/products/${ids.oil}`);
  const open = page.getByRole('button', { name: 'Adjust Stock' });
  const dialog = page.getByRole('dialog').filter({ hasText: 'Stock Adjustment' });
  const quantity = dialog.getByLabel('Quantity');
  await open.click();
  await quantity.fill('5');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  // Opened again, the 5 is kept and takes the focus: what is typed replaces it.
  await open.click();
  await quantity.and(page.locator(':focus')).waitFor(WAIT);
  assert.equal(await quantity.inputValue(), '5');
  await page.keyboard.type('7');
  assert.equal(await quantity.inputValue(), '7');
  await dialog.getByRole('button', { name: 'Apply' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(rows(`SELECT quantity_change FROM inventory_movements WHERE product_id = ${ids.oil}`), [{ quantity_change: 7 }]);
});

// ---- purchasing -------------------------------------------------------------------------

test('New Purchase: a quantity typed over is the quantity; closing over typed lines asks first', async () => {
  await go('#/purchases');
  await page.getByRole('heading', { name: 'Purchases', exact: true }).waitFor(WAIT);
  const question = page.getByRole('dialog').filter({ hasText: 'Discard the unsaved items?' });
  const dialog = page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: 'New Purchase' }) });
  const newPurchase = page.getByRole('button', { name: 'New Purchase', exact: true });

  // Nothing typed: Escape closes at once.
  await newPurchase.click();
  await dialog.waitFor(WAIT);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached', ...WAIT });

  await newPurchase.click();
  const line = dialog.getByTestId('bill-line').last();
  const qty = line.getByLabel('Qty');
  await qty.click();
  await page.keyboard.type('3');
  assert.equal(await qty.inputValue(), '3');

  for (const close of ['Escape', 'Cancel']) {
    if (close === 'Escape') await page.keyboard.press('Escape');
    else await dialog.getByRole('button', { name: 'Cancel' }).click();
    await question.waitFor(WAIT);
    await question.getByRole('button', { name: 'Keep them' }).click();
    await question.waitFor({ state: 'detached', ...WAIT });
    assert.equal(await qty.inputValue(), '3', close);
  }
  await page.keyboard.press('Escape');
  await question.getByRole('button', { name: 'Discard' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(rows('SELECT id FROM purchases'), []);
  // What was discarded is gone: the next New Purchase starts with one new line.
  await newPurchase.click();
  assert.equal(await dialog.getByTestId('bill-line').count(), 1);
  assert.equal(await dialog.getByTestId('bill-line').getByLabel('Qty').inputValue(), '1');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached', ...WAIT });
});

// ---- a click into a prefilled field selects it as a key does --------------------------------

/** The till emptied, the focus in the code field. */
async function emptyTill() {
  await openBilling();
  const clear = page.getByRole('button', { name: 'Clear', exact: true });
  if (await clear.isVisible()) await clear.click();
  await page.getByTestId('cart-lines').getByText('Cart is empty.', { exact: false }).waitFor(WAIT);
}
const lineQuantity = (key) => page.locator(`[data-testid="cart-line"][data-product-id="${ids[key]}"] [data-testid="line-quantity"]`);

test("the till's Qty clicked into and typed over is the quantity sold", async () => {
  await emptyTill();
  const code = page.getByLabel('Item Code / Barcode');
  const qty = page.getByLabel('Qty', { exact: true });
  await code.and(page.locator(':focus')).waitFor(WAIT);

  // The code and Enter put the focus in Qty, "1" selected; a click into it keeps it so.
  await page.keyboard.type('DAL1');
  await page.getByTestId('code-selection').getByText('Toor Dal 1kg', { exact: false }).waitFor(WAIT);
  await page.keyboard.press('Enter');
  await qty.and(page.locator(':focus')).waitFor(WAIT);
  await qty.click();
  await page.keyboard.type('3');
  assert.equal(await qty.inputValue(), '3');
  await page.keyboard.press('Enter');
  await lineQuantity('dal').getByText('3', { exact: true }).waitFor(WAIT);

  // Clicked into from the code field, Qty takes the focus with "1" selected too.
  await code.and(page.locator(':focus')).waitFor(WAIT);
  await page.keyboard.type('DAL1');
  await page.getByTestId('code-selection').getByText('Toor Dal 1kg', { exact: false }).waitFor(WAIT);
  await qty.click();
  await page.keyboard.type('2');
  assert.equal(await qty.inputValue(), '2');
  await page.keyboard.press('Enter');
  await lineQuantity('dal').getByText('5', { exact: true }).waitFor(WAIT);

  // Sold, the stored line holds the units typed: 3 and then 2.
  await page.getByRole('button', { name: /^Charge / }).click();
  await page.getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByRole('button', { name: 'New Sale' }).waitFor(WAIT);
  assert.deepEqual(rows(`SELECT quantity FROM sale_items WHERE product_id = ${ids.dal}`), [{ quantity: 5 }]);
  await page.getByRole('button', { name: 'New Sale' }).click();
});

test('Add Product: a default clicked into and typed over is the value stored', async () => {
  await go('#/products');
  await page.getByRole('button', { name: 'Add Product' }).click();
  const add = page.getByRole('dialog');
  await add.getByRole('heading', { name: 'Add Product' }).waitFor(WAIT);
  await add.getByLabel('Item Code').fill('GH1');
  await add.getByLabel('Product Name').fill('Ghee 500ml');
  await add.getByRole('textbox', { name: 'Price', exact: true }).fill('320');
  const lowStock = add.getByLabel('Low Stock Alert');
  await lowStock.click();
  await page.keyboard.type('5');
  assert.equal(await lowStock.inputValue(), '5');
  await page.keyboard.press('Enter');
  await add.waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(rows("SELECT low_stock_threshold FROM products WHERE item_code = 'GH1'"), [{ low_stock_threshold: 5 }]);
});

test('Record payment: the amount clicked into and typed over is the payment; a refused amount is named by no button', async () => {
  // T2 had three thalis, ₹415.80, and was closed on credit.
  const tableId = await call('tables_create', { data: { name: 'T2', capacity: 2 } });
  const items = [
    { product_id: ids.thali, name: 'Veg Thali', code: 'TH1', price: 138.6, quantity: 3, gst_rate: 0, tax_regime: 'gst', is_bar: false },
  ];
  const orderId = await call('table_orders_save', { tableId, userId, items });
  const credit = await sale('thali', 3, { tableId, received: 0, status: 'pending' });
  await call('table_orders_close', { orderId, status: 'closed', saleId: credit.id, reason: null });
  const paid = () => rows(`SELECT amount FROM sale_payments WHERE sale_id = ${credit.id} ORDER BY id`).map((r) => r.amount);

  await go('#/orders');
  const row = page.getByTestId('order-row').filter({ has: page.getByRole('cell', { name: 'T2', exact: true }) });
  await row.getByRole('button', { name: 'Record a payment against this bill' }).click();
  const pay = page.getByRole('dialog');
  const amount = pay.getByLabel('Amount received');
  await amount.and(page.locator(':focus')).waitFor(WAIT);

  // A click into the field it already focused keeps the amount owed selected.
  await amount.click();
  assert.deepEqual(await focusedField(), { value: '415.80', whole: true });
  await page.keyboard.type('200');
  await page.keyboard.press('Enter');
  await pay.getByTestId('payment-position').getByText('₹200.00').waitFor(WAIT);
  assert.deepEqual(paid(), [200]);

  // Left for the dialog's title and clicked into again: the new amount owed is selected.
  await page.waitForFunction(() => document.activeElement?.value === '215.80', null, WAIT);
  await pay.getByRole('heading').first().click();
  await amount.click();
  assert.deepEqual(await focusedField(), { value: '215.80', whole: true });

  // A tenth of a paisa: the disabled button names no amount it would not take.
  await page.keyboard.type('50.555');
  await pay.getByText('An amount is in whole paise: at most two digits after the point.').waitFor(WAIT);
  const take = pay.getByRole('button', { name: /^Take / });
  assert.equal(await take.isDisabled(), true);
  assert.equal(await text(take), 'Take payment');
  await amount.fill('50.55');
  assert.equal(await text(take), 'Take ₹50.55 (Enter)');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement?.value === '165.25', null, WAIT);
  assert.deepEqual(paid(), [200, 50.55]);
  await page.keyboard.press('Escape');
  await pay.waitFor({ state: 'detached', ...WAIT });
});

// ---- the cart keeps the line just scanned in view ---------------------------------------------

for (const [width, height] of [
  [1024, 600],
  [1366, 768],
]) {
  test(`at ${width} × ${height} the line just scanned is in view, and more than one line fits`, async () => {
    try {
      await page.setViewportSize({ width, height });
      await emptyTill();
      await page.getByRole('button', { name: 'Collapse navigation' }).waitFor(WAIT);
      const box = page.getByTestId('cart-lines');
      /** How many lines are wholly inside the cart's view, and whether the line of `key` is. */
      const view = (key) =>
        box.evaluate((lines, id) => {
          const shown = lines.getBoundingClientRect();
          const inside = (line) => {
            const place = line.getBoundingClientRect();
            return place.top >= shown.top - 1 && place.bottom <= shown.bottom + 1;
          };
          const all = [...lines.querySelectorAll('[data-testid="cart-line"]')];
          return { whole: all.filter(inside).length, latest: inside(all.find((line) => line.dataset.productId === String(id))) };
        }, ids[key]);
      // Each line the cart marks, in the order it marks them.
      await page.evaluate(() => {
        window.__marked = [];
        if (window.__marking) return;
        window.__marking = true;
        const animate = Element.prototype.animate;
        Element.prototype.animate = function (...how) {
          if (this.dataset?.testid === 'cart-line') window.__marked.push(Number(this.dataset.productId));
          return animate.apply(this, how);
        };
      });
      for (const n of [1, 2, 3, 4, 5]) {
        await page.keyboard.type(`${PRODUCTS[`packet${n}`].barcode}\n`, { delay: 3 });
        await lineQuantity(`packet${n}`).waitFor(WAIT);
      }
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="cart-line"]').length === 5, null, WAIT);
      const seen = await view('packet5');
      assert.equal(seen.latest, true, 'the fifth line is in view');
      assert.ok(seen.whole > 1, `more than one line in view (${seen.whole})`);
      const packets = [1, 2, 3, 4, 5].map((n) => ids[`packet${n}`]);
      assert.deepEqual(await page.evaluate(() => window.__marked), packets, 'each line marked as it is scanned');

      // One more of the first line, off the top by now: it comes back into view.
      await page.keyboard.type(`${PRODUCTS.packet1.barcode}\n`, { delay: 3 });
      await lineQuantity('packet1').getByText('2', { exact: true }).waitFor(WAIT);
      assert.deepEqual(await page.evaluate(() => window.__marked), [...packets, ids.packet1], 'the line changed is marked');
      await page.waitForFunction(
        (id) => {
          const lines = document.querySelector('[data-testid="cart-lines"]');
          const line = lines.querySelector(`[data-product-id="${id}"]`);
          const shown = lines.getBoundingClientRect();
          const place = line.getBoundingClientRect();
          return place.top >= shown.top - 1 && place.bottom <= shown.bottom + 1;
        },
        ids.packet1,
        WAIT,
      );
      await page.getByRole('button', { name: 'Clear', exact: true }).click();
    } finally {
      await page.setViewportSize({ width: 1366, height: 768 });
    }
  });
}

test('at 1024 px the hints of the code field and of the Parties search are shown whole', async () => {
  /** The placeholder's width in its own face, and the room the field gives its text. */
  const hintFits = (field) =>
    field.evaluate((input) => {
      const style = getComputedStyle(input, '::placeholder');
      const pen = document.createElement('canvas').getContext('2d');
      pen.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const own = getComputedStyle(input);
      const room = input.clientWidth - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight);
      return { hint: input.placeholder, fits: pen.measureText(input.placeholder).width <= room };
    });
  try {
    await page.setViewportSize({ width: 1024, height: 600 });
    await openBilling();
    await page.getByRole('button', { name: 'Collapse navigation' }).waitFor(WAIT);
    assert.deepEqual(await hintFits(page.getByLabel('Item Code / Barcode')), { hint: 'Type code and press Enter', fits: true });
    await go('#/parties');
    const search = page.getByPlaceholder('Search by name, phone, or GSTIN...');
    await search.waitFor(WAIT);
    assert.deepEqual(await hintFits(search), { hint: 'Search by name, phone, or GSTIN...', fits: true });
  } finally {
    await page.setViewportSize({ width: 1366, height: 768 });
  }
});

// ---- Sales & Returns at 1024 px ------------------------------------------------------------

test('every action of a Sales & Returns row is in view at 1024 px with the side menu open', async () => {
  const walkIn = await sale('oil', 2, { received: 330, status: 'completed' });
  const sold = await call('sales_get_by_id', { id: walkIn.id });
  await call('sales_returns_create', {
    saleId: walkIn.id,
    userId,
    reason: 'Leaking can',
    items: [{ sale_item_id: sold.items[0].id, product_id: ids.oil, quantity: 1 }],
  });
  try {
    for (const height of [600, 768]) {
      await page.setViewportSize({ width: 1024, height });
      await go('#/sales-history');
      await page.getByRole('heading', { name: 'Sales & Returns' }).waitFor(WAIT);
      await page.getByRole('button', { name: 'Collapse navigation' }).waitFor(WAIT);
      for (const [tab, rowId, actions] of [
        [/^Sales \(/, 'sale-row', ['Print Receipt', 'View Invoice', 'Sales Return']],
        [/^Sales Returns \(/, 'return-row', ['View Detail', 'Print Credit Note']],
      ]) {
        await page.getByRole('tab', { name: tab }).click();
        const row = page.getByTestId(rowId).first();
        await row.waitFor(WAIT);
        for (const name of actions) {
          const button = row.getByRole('button', { name, exact: true });
          const seen = await button.evaluate((element) => {
            const box = element.getBoundingClientRect();
            const scroller = element.closest('.MuiTableContainer-root').getBoundingClientRect();
            const x = box.left + box.width / 2;
            const y = box.top + box.height / 2;
            const inside = (outer) =>
              box.left >= outer.left && box.right <= outer.right && box.top >= outer.top && box.bottom <= outer.bottom;
            const screen = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
            return { inBox: inside(scroller), onScreen: inside(screen), topmost: element.contains(document.elementFromPoint(x, y)) };
          });
          assert.deepEqual(seen, { inBox: true, onScreen: true, topmost: true }, `${name} at 1024 × ${height}`);
        }
      }
    }
  } finally {
    await page.setViewportSize({ width: 1366, height: 768 });
  }
});
