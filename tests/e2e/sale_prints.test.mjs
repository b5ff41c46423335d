// One sale, one document: a bill with one HSN code at two rates, printed at the till
// (receipt and tax invoice) and reprinted from the sales history; the two prints of
// each form carry the same HSN table, the same totals and the same line amounts. The
// invoice of a sale within the state names the shop's state as its place of supply, that
// of a sale to a customer in another state the customer's, on both prints.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { capturePrintsIn, commandValue, nextPrinted, openSignedIn, startShop } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'leela', full_name: 'Leela Rao', password: 'leela-pass-1' };

// Biscuits and cake share HSN 1905 at 5 % and 18 %; the juice brings paise that the
// total rounds away.
const PRODUCTS = {
  biscuits: { item_code: 'BIS1', name: 'Butter Biscuits', hsn_code: '1905', price: 100, gst_rate: 5, stock_quantity: 10 },
  cake: { item_code: 'CAK1', name: 'Plum Cake', hsn_code: '1905', price: 100, gst_rate: 18, stock_quantity: 10 },
  juice: { item_code: 'JUI1', name: 'Mango Juice', hsn_code: '2202', price: 15, gst_rate: 5, stock_quantity: 10 },
};

// A customer in Delhi; the shop is in Karnataka.
const DELHI = { name: 'Capital Traders', mobile: '9810012345', gstin: '07AAACD1234E1ZB', state_code: '07', type: 'customer' };

let server;
let browser;
let page;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Leela Bakery', business_mode: 'retail', business_gstin: '29AAACR5055K1Z3', business_state_code: '29' },
    admin: ADMIN,
    settings: { gst_enabled: 'true', price_includes_gst: 'false', auto_round_off: 'true' },
    products: PRODUCTS,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  await commandValue(server.url, 'parties_create', { data: DELHI });
  ({ browser, page } = await openSignedIn(server, ADMIN));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const card = (productId) => page.locator(`[data-testid="product-card"][data-product-id="${productId}"]`);
const dialog = () => page.getByRole('dialog');

/** What a printed document shows of a sale: its HSN table, totals and item table. */
function printedFigures(html, form) {
  return page.evaluate(
    ([markup, kind]) => {
      const doc = new DOMParser().parseFromString(markup, 'text/html');
      const clean = (node) => node.textContent.replace(/\s+/g, ' ').trim();
      const table = (id) =>
        [...doc.querySelector(`[data-testid="${id}"]`).querySelectorAll('tr')].map((tr) => [...tr.querySelectorAll('th,td')].map(clean));
      if (kind === 'receipt') {
        return {
          hsn: table('receipt-hsn'),
          totals: [...doc.querySelector('[data-testid="receipt-totals"]').children].map(clean),
          total: clean(doc.querySelector('[data-testid="receipt-total"]')),
          items: table('receipt-items'),
        };
      }
      const place = [...doc.querySelectorAll('div')].map(clean).find((line) => line.startsWith('Place of Supply:'));
      return { hsn: table('invoice-hsn'), totals: table('invoice-totals'), items: table('invoice-items'), place };
    },
    [html, form],
  );
}

/** The sale's row in the sales history, opened afresh, with its prints captured. */
async function saleInHistory(invoiceNumber) {
  await page.goto(new URL('#/sales-history', server.url).href);
  await page.reload();
  await page.getByRole('heading', { name: 'Sales & Returns' }).waitFor(WAIT);
  const row = page.getByTestId('sale-row').filter({ hasText: invoiceNumber });
  await row.waitFor(WAIT);
  await capturePrintsIn(page);
  return row;
}

/** Prints the invoice of the receipt dialog now open, through its preview, and closes both. */
async function printInvoiceOfReceipt() {
  await dialog().getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  const preview = page.getByRole('dialog', { name: /Sales Invoice Preview/ });
  await preview.getByTestId('sales-invoice').waitFor(WAIT);
  await preview.getByRole('button', { name: 'Print' }).first().click();
  const invoice = await printedFigures(await nextPrinted(page, WAIT), 'invoice');
  await preview.getByRole('button', { name: 'Close' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  return invoice;
}

test('a two-rate sale of one HSN code reprints from the history as it printed at the till', async () => {
  // ---- at the till: 100 at 5 %, 100 at 18 %, 15 at 5 %, prices without GST
  await page.goto(new URL('#/billing', server.url).href);
  await card(ids.biscuits).waitFor(WAIT);
  for (const key of ['biscuits', 'cake', 'juice']) await card(ids[key]).click();
  await page.getByRole('button', { name: 'Charge ₹239.00' }).click();
  await dialog().getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByRole('heading', { name: /^Receipt — / }).waitFor(WAIT);
  const invoiceNumber = (await page.getByTestId('receipt-title').innerText()).replace('Receipt — ', '').trim();

  await capturePrintsIn(page);
  await dialog().getByRole('button', { name: 'Print Receipt' }).last().click();
  const liveReceipt = await printedFigures(await nextPrinted(page, WAIT), 'receipt');
  const liveInvoice = await printInvoiceOfReceipt();

  // One row per code and rate, each rate beside its own tax.
  assert.deepEqual(liveReceipt.hsn, [
    ['HSN', 'Taxable', 'CGST%', 'CGST', 'SGST%', 'SGST', 'Total'],
    ['1905', '100.00', '2.5%', '2.50', '2.5%', '2.50', '5.00'],
    ['1905', '100.00', '9%', '9.00', '9%', '9.00', '18.00'],
    ['2202', '15.00', '2.5%', '0.38', '2.5%', '0.38', '0.76'],
  ]);
  assert.deepEqual(liveReceipt.totals, ['Subtotal₹215.00', 'CGST₹11.88', 'SGST₹11.88', 'Round Off+₹0.24']);
  assert.equal(liveReceipt.total, 'TOTAL₹239.00');
  assert.deepEqual(liveInvoice.totals, [
    ['Subtotal', '₹215.00'],
    ['CGST', '₹11.88'],
    ['SGST', '₹11.88'],
    ['Round Off', '+₹0.24'],
    ['Grand Total', '₹239.00'],
  ]);
  // A row that shows its taxable value and its taxes prints their printed sum: 15 at 5 %
  // prints 15.00 + 0.38 + 0.38 = 15.76, and the rows with the round-off make the total.
  assert.deepEqual(
    liveInvoice.items.slice(1).map((row) => row.at(-1)),
    ['105.00', '118.00', '15.76'],
  );
  // A sale within the state is supplied where the shop is.
  assert.equal(liveInvoice.place, 'Place of Supply: Karnataka (29)');

  // ---- from the history: the same sale as stored
  const row = await saleInHistory(invoiceNumber);

  await row.getByRole('button', { name: 'Print Receipt' }).click();
  await page.getByRole('heading', { name: `Receipt — ${invoiceNumber}` }).waitFor(WAIT);
  await dialog().getByRole('button', { name: 'Print Receipt' }).first().click();
  const reprintedReceipt = await printedFigures(await nextPrinted(page, WAIT), 'receipt');
  await dialog().getByRole('button', { name: 'New Sale' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });

  await row.getByRole('button', { name: 'View Invoice' }).click();
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const reprintedInvoice = await printedFigures(await nextPrinted(page, WAIT), 'invoice');

  assert.deepEqual(reprintedReceipt, liveReceipt);
  assert.deepEqual(reprintedInvoice, liveInvoice);
});

test('a sale to a customer in another state names the customer’s state as its place of supply, printed and reprinted', async () => {
  await page.goto(new URL('#/billing', server.url).href);
  await card(ids.cake).waitFor(WAIT);
  await card(ids.cake).click();
  await page.getByLabel('Customer search').fill('Capital');
  await page.getByTestId('customer-suggestions').getByText(DELHI.name).click();
  await page.getByTestId('igst-chip').waitFor(WAIT);
  await page.getByRole('button', { name: 'Charge ₹118.00' }).click();
  await dialog().getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByRole('heading', { name: /^Receipt — / }).waitFor(WAIT);
  const invoiceNumber = (await page.getByTestId('receipt-title').innerText()).replace('Receipt — ', '').trim();
  await capturePrintsIn(page);
  const liveInvoice = await printInvoiceOfReceipt();
  assert.equal(liveInvoice.place, 'Place of Supply: Delhi (07)');
  assert.deepEqual(liveInvoice.totals, [
    ['Subtotal', '₹100.00'],
    ['IGST', '₹18.00'],
    ['Grand Total', '₹118.00'],
  ]);

  const row = await saleInHistory(invoiceNumber);
  await row.getByRole('button', { name: 'View Invoice' }).click();
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const reprintedInvoice = await printedFigures(await nextPrinted(page, WAIT), 'invoice');
  assert.deepEqual(reprintedInvoice, liveInvoice);
});
