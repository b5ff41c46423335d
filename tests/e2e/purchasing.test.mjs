// Purchasing through the page: a purchase recorded for a vendor party with its supplier,
// stock, cost prices and printed bill; a refused save that shows its text; a purchase
// order raised, confirmed, viewed, printed and converted, with a second conversion
// refused; and a purchase return with its debit note and refused ones, what is left of a
// weighed line written as on screen.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { callsOf, chooseByKeys, commandValue, launchBrowser, provisionShop, signInThroughPage, startServer } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'kiran', full_name: 'Kiran Patil', password: 'kirana-pass-1' };
const VENDOR = {
  name: 'Acme Traders',
  mobile: '9845012345',
  gstin: '29ABCDE1234F1Z5',
  type: 'vendor',
  billing_address: '12 Market Road, Hubli',
  state_code: '29',
};

let server;
let browser;
let page;
let ids;
// The page's calls of the parties list.
let partyCalls;

const two = (n) => String(n).padStart(2, '0');
const today = () => {
  const d = new Date();
  return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}`;
};

/** Runs SQL on the shop's database, after any dot-commands given. */
function sql(statement, ...commands) {
  const file = join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
  const args = ['-cmd', '.timeout 5000', ...commands.flatMap((c) => ['-cmd', c]), file, statement];
  return execFileSync('sqlite3', args, { encoding: 'utf8' }).trim();
}

async function product(id) {
  const all = await commandValue(server.url, 'products_get_all', {});
  return all.find((p) => p.id === id);
}

/** Every printout of the page is captured where the print dialog would open. */
async function capturePrints(target) {
  await target.addInitScript(() => {
    window.printed = [];
    const open = window.open.bind(window);
    window.open = (...args) => {
      const popup = open(...args);
      if (popup) {
        popup.print = () => window.printed.push({ title: popup.document.title, html: popup.document.documentElement.outerHTML });
      }
      return popup;
    };
  });
}

/** Runs `action` and answers the document it printed. */
async function printOf(action) {
  const before = await page.evaluate(() => window.printed.length);
  await action();
  await page.waitForFunction((n) => window.printed.length === n + 1, before, WAIT);
  return page.evaluate((n) => window.printed[n], before);
}

/**
 * Chooses the vendor by keys alone, from the first matches of two letters: the page asks
 * for those and never for every party.
 */
async function chooseVendor(dialog) {
  const before = partyCalls.length;
  const vendor = dialog.getByRole('combobox', { name: 'Vendor' });
  await chooseByKeys(page, vendor, 'Ac', VENDOR.name);
  assert.equal(await vendor.inputValue(), VENDOR.name);
  assert.ok(partyCalls.length > before, 'the vendors are searched');
  // A slow machine may ask for the first letter alone before the second is typed.
  for (const args of partyCalls.slice(before)) {
    assert.ok(['A', 'Ac'].includes(args.search), `a search of what was typed in ${JSON.stringify(args)}`);
    assert.deepEqual([args.partyType, args.limit], ['vendor', 50]);
  }
  assert.equal(partyCalls.at(-1).search, 'Ac');
  // No call since the page first opened, its own loading included, lists every party.
  for (const args of partyCalls) assert.ok(args.search, `a search in ${JSON.stringify(args)}`);
}

/** Picks a product on a bill line by typing part of its name. */
async function pickProduct(line, typed, option) {
  const input = line.getByRole('combobox', { name: 'Product' });
  await input.click();
  await input.fill(typed);
  await page.getByRole('option', { name: option, exact: true }).click();
}

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

/** Chooses the purchase whose entry starts with its number and then `continues`. */
async function choosePurchase(dialog, number, continues) {
  await dialog.getByRole('combobox', { name: 'Select Purchase' }).click();
  await page.getByRole('option', { name: new RegExp(`^${escaped(number + continues)}`) }).click();
}

/** Opens the purchases page afresh, as a person coming back to it would. */
const openPurchases = async () => {
  await page.goto(new URL('#/purchases', server.url).href);
  await page.reload();
  await page.getByRole('heading', { name: 'Purchases', exact: true }).waitFor(WAIT);
};
const openTab = (name) => page.getByRole('tab', { name: new RegExp(`^${name} \\(\\d+\\)$`) }).click();

before(async () => {
  server = await startServer();
  await provisionShop(server.url, {
    business: {
      business_name: 'Kiran Kirana',
      business_mode: 'retail',
      business_address: 'MG Road, Pune',
      business_gstin: '27AAAPL1234C1ZV',
      business_state_code: '27',
    },
    admin: ADMIN,
  });
  const party = await commandValue(server.url, 'parties_create', { data: VENDOR });
  const soap = await commandValue(server.url, 'products_create', {
    data: {
      item_code: 'SP01',
      name: 'Soap',
      hsn_code: '3401',
      price: 30,
      cost_price: 20,
      gst_rate: 18,
      unit: 'Box',
      stock_quantity: 10,
      track_inventory: true,
    },
  });
  const rice = await commandValue(server.url, 'products_create', {
    data: { name: 'Rice', price: 60, cost_price: 48, gst_rate: 5, stock_quantity: 0, track_inventory: true },
  });
  ids = { party, soap, rice };
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await capturePrints(page);
  partyCalls = callsOf(page, 'parties_get_all');
  await page.goto(server.url);
  await signInThroughPage(page, ADMIN.username, ADMIN.password);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('a purchase for a vendor party: its supplier, stock, cost prices and printed bill', async () => {
  await openPurchases();
  await page.getByText('No purchases found').waitFor(WAIT);
  await page.getByRole('button', { name: 'New Purchase', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'New Purchase' }).waitFor(WAIT);
  const save = dialog.getByRole('button', { name: 'Save Purchase' });
  assert.equal(await save.isDisabled(), true);

  await chooseVendor(dialog);
  const lines = dialog.getByTestId('bill-line');
  // Choosing a product fills its cost price and rate.
  await pickProduct(lines.nth(0), 'soap', 'SP01 — Soap');
  assert.equal(await lines.nth(0).getByLabel('Unit Price').inputValue(), '20');
  assert.equal(await lines.nth(0).getByLabel('GST%').inputValue(), '18');
  await lines.nth(0).getByLabel('Unit Price').fill('100');
  assert.equal(await lines.nth(0).getByTestId('line-total').textContent(), '118.00');

  // The new line takes the focus, in its product: typing goes on there.
  await dialog.getByRole('button', { name: 'Add Item' }).press('Enter');
  await lines.nth(1).getByRole('combobox', { name: 'Product' }).and(page.locator(':focus')).waitFor(WAIT);
  await pickProduct(lines.nth(1), 'ri', 'Rice');
  await lines.nth(1).getByLabel('Qty').fill('2');
  await lines.nth(1).getByLabel('Unit Price').fill('50.5');
  await lines.nth(1).getByLabel('GST%').fill('12');
  assert.equal(await lines.nth(1).getByTestId('line-tax').textContent(), '12.12');

  // A line without a product is neither sent nor counted.
  await dialog.getByRole('button', { name: 'Add Item' }).click();
  await lines.nth(2).getByLabel('Unit Price').fill('50');
  assert.equal(await lines.nth(2).getByTestId('line-total').textContent(), '50.00');
  assert.equal(await dialog.getByTestId('bill-subtotal').textContent(), '₹201.00');
  assert.equal(await dialog.getByTestId('bill-tax').textContent(), '₹30.12');
  assert.equal(await dialog.getByTestId('bill-total').textContent(), '₹231.12');

  await save.click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  const [stored] = await commandValue(server.url, 'purchases_get_all', {});
  assert.equal(stored.supplier_name, VENDOR.name);
  assert.equal(stored.total.toFixed(2), '231.12');
  const detail = await commandValue(server.url, 'purchases_get_by_id', { id: stored.id });
  assert.deepEqual(
    detail.items.map((i) => [i.product_name, i.quantity, i.unit_price, i.gst_amount]),
    [
      ['Soap', 1, 100, 18],
      ['Rice', 2, 50.5, 12.12],
    ],
  );
  const suppliers = await commandValue(server.url, 'suppliers_get_all', {});
  assert.deepEqual(
    suppliers.map((s) => [s.name, s.phone, s.gstin]),
    [[VENDOR.name, VENDOR.mobile, VENDOR.gstin]],
  );
  const [soap, rice] = [await product(ids.soap), await product(ids.rice)];
  assert.deepEqual([soap.stock_quantity, soap.cost_price], [11, 100]);
  assert.deepEqual([rice.stock_quantity, rice.cost_price], [2, 50.5]);

  const row = page.locator(`tr[data-purchase="${stored.purchase_number}"]`);
  await row.waitFor(WAIT);
  await row.getByText(VENDOR.name).waitFor();
  assert.equal(await page.getByRole('tab', { name: 'Purchases (1)' }).count(), 1);

  // The bill, with the purchase's lines, in the print frame and through its pop-up.
  await row.getByRole('button', { name: 'View Invoice' }).click();
  const preview = page.getByRole('dialog');
  await preview.getByText('Purchase Invoice Preview').waitFor(WAIT);
  const invoice = preview.getByTestId('purchase-invoice');
  await invoice.getByText('State: Karnataka (29)').waitFor();
  await invoice.getByText('State: Maharashtra (27)').waitFor();
  await invoice.getByText(`Phone: ${VENDOR.mobile}`).waitFor();
  assert.equal(await invoice.locator('tbody').first().locator('tr').count(), 2);
  await invoice.getByText('Two Hundred and Thirty One Rupees and Twelve Paise Only').waitFor();
  const printed = await printOf(() => preview.getByRole('button', { name: 'Print' }).first().click());
  assert.equal(printed.title, 'Invoice');
  assert.match(printed.html, /Purchase Invoice \/ Bill of Supply/);
  assert.match(printed.html, new RegExp(`PO No: <span[^>]*>${escaped(stored.purchase_number)}</span>`));
  assert.match(printed.html, /<td[^>]*>Soap<\/td><td[^>]*>3401<\/td><td[^>]*>1<\/td><td[^>]*>Box<\/td>/);
  assert.match(printed.html, /₹231\.12/);
  assert.match(printed.html, /Twelve Paise Only/);
  await preview.getByRole('button', { name: 'Close' }).click();
  await preview.waitFor({ state: 'detached', ...WAIT });
});

test("a refused save shows the command's text and keeps the dialog as typed", async () => {
  await openPurchases();
  // The numbering series of purchases goes missing while the dialog is open.
  const series = sql("SELECT * FROM document_series WHERE doc_type = 'purchase';", '.mode insert document_series');
  await page.getByRole('button', { name: 'New Purchase', exact: true }).click();
  const dialog = page.getByRole('dialog');
  const line = dialog.getByTestId('bill-line').first();
  await pickProduct(line, 'soap', 'SP01 — Soap');
  sql("DELETE FROM document_series WHERE doc_type = 'purchase';");
  try {
    await dialog.getByRole('button', { name: 'Save Purchase' }).click();
    await dialog.getByTestId('refusal').getByText('No numbering series is configured for purchase.').waitFor(WAIT);
    assert.equal(await line.getByRole('combobox', { name: 'Product' }).inputValue(), 'SP01 — Soap');
    assert.equal((await commandValue(server.url, 'purchases_get_all', {})).length, 1);
  } finally {
    sql(series);
  }
  // Saved once the series is back; the note goes.
  await dialog.getByRole('button', { name: 'Save Purchase' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  assert.equal((await commandValue(server.url, 'purchases_get_all', {})).length, 2);
  assert.equal((await product(ids.soap)).stock_quantity, 12);
});

test('a purchase order is raised, confirmed, viewed, printed and converted once', async () => {
  await openPurchases();
  await openTab('Purchase Orders');
  await page.getByText('No purchase orders found').waitFor(WAIT);
  await page.getByRole('button', { name: 'New Purchase Order' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'New Purchase Order' }).waitFor(WAIT);
  const send = dialog.getByRole('button', { name: 'Save & Send' });
  const line = dialog.getByTestId('bill-line').first();
  await pickProduct(line, 'SP01', 'SP01 — Soap');
  await line.getByLabel('Qty').fill('3');
  await line.getByLabel('Unit Price').fill('100');
  assert.equal(await dialog.getByTestId('bill-total').textContent(), '₹354.00');
  // Sending needs a vendor; a draft does not.
  assert.equal(await send.isDisabled(), true);
  assert.equal(await dialog.getByRole('button', { name: 'Save as Draft' }).isDisabled(), false);
  await chooseVendor(dialog);
  await dialog.getByLabel('Expected Delivery Date').fill('2031-01-15');
  await send.click();
  await dialog.waitFor({ state: 'detached', ...WAIT });

  const poNumber = `PO-${today()}-0001`;
  const row = page.locator(`tr[data-po="${poNumber}"]`);
  await row.getByText('SENT').waitFor(WAIT);
  await row.getByText('2031-01-15').waitFor();
  await row.getByRole('button', { name: 'View Detail' }).click();
  const view = page.getByRole('dialog');
  await view.getByText(`Purchase Order — ${poNumber}`).waitFor(WAIT);
  assert.equal(await view.getByRole('button', { name: 'Convert to Purchase' }).count(), 0);
  await view.getByRole('button', { name: 'Mark as Confirmed' }).click();
  await view.waitFor({ state: 'detached', ...WAIT });
  await row.getByText('CONFIRMED').waitFor(WAIT);
  assert.equal(await page.getByTestId('po-count-Confirmed').getByTestId('po-count-value').textContent(), '1');
  assert.equal(await row.getByRole('button', { name: 'Edit' }).count(), 0);

  // A confirmed order is received only by converting it.
  await row.getByRole('button', { name: 'View Detail' }).click();
  await view.getByText(`Purchase Order — ${poNumber}`).waitFor(WAIT);
  assert.equal(await view.getByRole('button', { name: /^Mark as/ }).count(), 0);
  await view.getByRole('button', { name: 'Cancel PO' }).waitFor();
  const printed = await printOf(() => view.getByRole('button', { name: 'Print PO' }).click());
  assert.equal(printed.title, `Purchase Order - ${poNumber}`);
  assert.match(printed.html, /class="po-header[^"]*"/);
  assert.match(printed.html, /PURCHASE ORDER/);
  assert.match(printed.html, /Kiran Kirana/);
  assert.match(printed.html, /<b>Vendor:<\/b> Acme Traders/);
  assert.match(printed.html, /<b>Expected:<\/b> 2031-01-15/);
  assert.match(printed.html, />354\.00</);
  assert.match(printed.html, /Total: <b>₹354\.00<\/b>/);

  const stockBefore = (await product(ids.soap)).stock_quantity;
  await view.getByRole('button', { name: 'Convert to Purchase' }).click();
  await confirmConversion();
  await view.waitFor({ state: 'detached', ...WAIT });
  await row.getByText('RECEIVED').waitFor(WAIT);
  assert.equal((await product(ids.soap)).stock_quantity, stockBefore + 3);
  await openTab('Purchases');
  await page.locator(`tr[data-purchase="PUR-${today()}-0001"]`).getByText(VENDOR.name).waitFor(WAIT);

  // Another order, converted elsewhere while its view is open here: refused, stock raised once.
  const second = await commandValue(server.url, 'purchase_orders_create', {
    data: {
      party_id: ids.party,
      user_id: 1,
      subtotal: 100,
      tax_amount: 18,
      total: 118,
      status: 'confirmed',
      items: [{ product_id: ids.soap, product_name: 'Soap', quantity: 1, unit_price: 100, gst_rate: 18, gst_amount: 18, line_total: 118 }],
    },
  });
  await openPurchases();
  await openTab('Purchase Orders');
  const secondRow = page.locator(`tr[data-po="PO-${today()}-0002"]`);
  await secondRow.getByRole('button', { name: 'View Detail' }).click();
  await view.getByRole('button', { name: 'Convert to Purchase' }).waitFor(WAIT);
  await commandValue(server.url, 'purchase_orders_convert_to_purchase', { id: second, userId: 1 });
  const stockAfterFirst = (await product(ids.soap)).stock_quantity;
  await view.getByRole('button', { name: 'Convert to Purchase' }).click();
  await confirmConversion();
  await view.getByTestId('refusal').getByText('This purchase order has already been received').waitFor(WAIT);
  assert.equal((await product(ids.soap)).stock_quantity, stockAfterFirst);
  await view.getByRole('button', { name: 'Close' }).click();
  await view.waitFor({ state: 'detached', ...WAIT });
});

/** Answers the question a conversion asks first, and waits until it has gone. */
async function confirmConversion() {
  const question = page.getByRole('dialog').filter({ hasText: 'This cannot be undone.' });
  await question.getByRole('button', { name: 'Convert', exact: true }).click();
  await question.waitFor({ state: 'detached', ...WAIT });
}

test('a purchase return with its debit note; a return of more than remains is refused with its text', async () => {
  const first = (await commandValue(server.url, 'purchases_get_all', {})).find((p) => p.total.toFixed(2) === '231.12');
  await openPurchases();
  await openTab('Returns');
  await page.getByText('No purchase returns').waitFor(WAIT);

  await page.getByRole('button', { name: 'New Purchase Return' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('New Purchase Return (Debit Note)').waitFor(WAIT);
  await choosePurchase(dialog, first.purchase_number, ' — Acme Traders — ₹231.12 (');
  await dialog.getByRole('button', { name: 'Next: Select Items' }).click();
  await dialog.getByText(`Select items to return from purchase ${first.purchase_number}.`, { exact: false }).waitFor(WAIT);
  const soapLine = dialog.getByTestId('return-line').filter({ hasText: 'Soap' });
  assert.equal(await soapLine.getByLabel('Return Qty').isDisabled(), true);
  await soapLine.getByRole('checkbox').check();
  await soapLine.getByLabel('Return Qty').fill('5');
  assert.equal(await soapLine.getByLabel('Return Qty').inputValue(), '1');
  await dialog.getByRole('button', { name: 'Next: Add Reason' }).click();
  assert.equal(await dialog.getByTestId('return-total').textContent(), '₹118.00');
  await dialog.getByText('Returning 1 item(s) totalling ₹118.00').waitFor();
  await dialog.getByLabel('Reason for return').fill('Damaged in transit');
  const stockBefore = (await product(ids.soap)).stock_quantity;
  await dialog.getByRole('button', { name: 'Process Return' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });

  const dn = `DN-${today()}-0001`;
  const row = page.locator(`tr[data-return="${dn}"]`);
  await row.getByText('-118.00').waitFor(WAIT);
  await row.getByText('Damaged in transit').waitFor();
  assert.equal((await product(ids.soap)).stock_quantity, stockBefore - 1);

  await row.getByRole('button', { name: 'Print Debit Note' }).click();
  const note = page.getByRole('dialog');
  await note.getByText(`Debit Note — ${dn}`).waitFor(WAIT);
  await note.getByTestId('debit-total').getByText('₹118.00').waitFor();
  const printed = await printOf(() => note.getByRole('button', { name: 'Print' }).last().click());
  assert.equal(printed.title, `Debit Note - ${dn}`);
  assert.match(printed.html, /DEBIT TOTAL/);
  assert.match(printed.html, /<b>Reason:<\/b> Damaged in transit/);
  assert.match(printed.html, /<b>Vendor:<\/b> Acme Traders/);
  assert.match(printed.html, /<td[^>]*>Soap<\/td><td[^>]*>1<\/td><td[^>]*>100\.00<\/td><td[^>]*>18\.00<\/td><td[^>]*>100\.00<\/td>/);
  assert.match(printed.html, /max-width: 400px/);
  await note.getByRole('button', { name: 'Close' }).click();
  await note.waitFor({ state: 'detached', ...WAIT });

  // Nothing of that soap remains on the purchase: refused, the dialog stays on its last step.
  await page.getByRole('button', { name: 'New Purchase Return' }).click();
  const again = page.getByRole('dialog');
  await choosePurchase(again, first.purchase_number, ' — ');
  await again.getByRole('button', { name: 'Next: Select Items' }).click();
  await again.getByTestId('return-line').filter({ hasText: 'Soap' }).getByRole('checkbox').check();
  await again.getByRole('button', { name: 'Next: Add Reason' }).click();
  await again.getByRole('button', { name: 'Process Return' }).click();
  await again.getByTestId('refusal').getByText('Cannot return 1 of Soap — only 0 remain on this purchase').waitFor(WAIT);
  await again.getByRole('button', { name: 'Process Return' }).waitFor();
  assert.equal((await commandValue(server.url, 'purchase_returns_get_all', {})).length, 1);
  await again.getByRole('button', { name: 'Cancel' }).click();
  await again.waitFor({ state: 'detached', ...WAIT });

  // Of the 2 of rice, 1.15 went back: what is left is written as on screen, not 0.8500000000000001.
  await commandValue(server.url, 'purchase_returns_create', {
    purchaseId: first.id,
    userId: 1,
    reason: null,
    items: [{ product_id: ids.rice, product_name: 'Rice', quantity: 1.15, unit_price: 50.5, gst_rate: 12 }],
  });
  await page.getByRole('button', { name: 'New Purchase Return' }).click();
  const loose = page.getByRole('dialog');
  await choosePurchase(loose, first.purchase_number, ' — ');
  await loose.getByRole('button', { name: 'Next: Select Items' }).click();
  const riceLine = loose.getByTestId('return-line').filter({ hasText: 'Rice' });
  await riceLine.getByRole('checkbox').check();
  await riceLine.getByLabel('Return Qty').fill('1');
  await loose.getByRole('button', { name: 'Next: Add Reason' }).click();
  await loose.getByRole('button', { name: 'Process Return' }).click();
  await loose
    .getByTestId('refusal')
    .getByText('Cannot return 1 of Rice — only 0.85 remain on this purchase', { exact: true })
    .waitFor(WAIT);
  assert.equal((await commandValue(server.url, 'purchase_returns_get_all', {})).length, 2);
  await loose.getByRole('button', { name: 'Cancel' }).click();
});
