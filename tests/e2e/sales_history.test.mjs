// The sales history through the page: a bill rung up at the till with prices that
// include GST, part of it returned from the history, the stored return and its stock
// checked, the credit note printed right after and reprinted from the list with its
// lines, the sales CSV downloaded byte for byte under its file name, a line returned a
// unit at a time refunding exactly what it was sold for, and credit notes of a settled
// table and of a bill rounded to the rupee whose rows multiply out.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  capturePrintsIn,
  commandValue,
  keepScreenshot,
  nextPrinted,
  openSignedIn,
  shopDbFile,
  shopRows,
  startShop,
  textOf,
} from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'meena', full_name: 'Meena Iyer', password: 'meena-pass-1' };

const PRODUCTS = {
  tea: { item_code: 'TEA1', name: 'Masala Tea 250g', hsn_code: '0902', price: 118, gst_rate: 18, stock_quantity: 10 },
  mug: { item_code: 'MUG1', name: 'Steel Mug', hsn_code: '7323', price: 59, gst_rate: 18, stock_quantity: 10 },
};

let server;
let browser;
let page;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: {
      business_name: 'Meena Tea House',
      business_mode: 'retail',
      business_gstin: '29AAACR5055K1Z5',
      business_state_code: '29',
      business_address: '8 Temple Street, Mysuru',
      business_phone: '0821-2345000',
    },
    admin: ADMIN,
    settings: {
      gst_enabled: 'true',
      price_includes_gst: 'true',
      auto_round_off: 'true',
      invoice_terms: 'Goods once sold are exchanged within 7 days',
    },
    products: PRODUCTS,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  ({ browser, page } = await openSignedIn(server, ADMIN));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// ---- helpers ----------------------------------------------------------------------------

const dbFile = () => shopDbFile(server);
const rows = (sql) => shopRows(server, sql);
const text = textOf;
const card = (productId) => page.locator(`[data-testid="product-card"][data-product-id="${productId}"]`);
const dialog = () => page.getByRole('dialog');

/** The cells of every row of the table with the test id in a printed document. */
async function printedRows(html, testId) {
  return page.evaluate(
    ([markup, id]) => {
      const doc = new DOMParser().parseFromString(markup, 'text/html');
      return [...doc.querySelector(`[data-testid="${id}"]`).querySelectorAll('tr')].map((tr) =>
        [...tr.querySelectorAll('th,td')].map((c) => c.textContent.replace(/\s+/g, ' ').trim()),
      );
    },
    [html, testId],
  );
}
const printedText = (html) =>
  page.evaluate((markup) => new DOMParser().parseFromString(markup, 'text/html').body.textContent.replace(/\s+/g, ' '), html);

/** A stored UTC time in the page's local time, as "YYYY-MM-DD HH:MM:SS". */
const localStamp = (stored) =>
  page.evaluate((s) => {
    const [d, t] = s.split(' ');
    const [y, mo, da] = d.split('-').map(Number);
    const [h, mi, se] = t.split(':').map(Number);
    const at = new Date(Date.UTC(y, mo - 1, da, h, mi, se));
    const two = (n) => String(n).padStart(2, '0');
    return `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())} ${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}`;
  }, stored);

async function openHistory() {
  await page.goto(new URL('#/sales-history', server.url).href);
  await page.reload();
  await page.getByRole('heading', { name: 'Sales & Returns' }).waitFor(WAIT);
}

// ---- the flow ---------------------------------------------------------------------------

test('a bill from the till, part of it returned from the history, its credit note printed and reprinted', async () => {
  // Two teas and a mug at the till, prices including 18 % GST: 118 + 118 + 59 = 295.
  await page.goto(new URL('#/billing', server.url).href);
  await card(ids.tea).waitFor(WAIT);
  await card(ids.tea).click();
  await card(ids.tea).click();
  await card(ids.mug).click();
  await page.getByRole('button', { name: 'Charge ₹295.00' }).click();
  await dialog().getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByRole('heading', { name: /^Receipt — / }).waitFor(WAIT);
  const invoiceNumber = (await text(page.getByTestId('receipt-title'))).replace('Receipt — ', '');
  await dialog().getByRole('button', { name: 'New Sale' }).click();

  const [sale] = rows(`SELECT id, total, created_at FROM sales`);
  assert.equal(sale.total, 295);
  const teaLine = rows(`SELECT id, taxable_amount, cgst_amount, line_total FROM sale_items WHERE product_id = ${ids.tea}`)[0];
  assert.deepEqual({ ...teaLine, id: undefined }, { id: undefined, taxable_amount: 200, cgst_amount: 18, line_total: 236 });

  await openHistory();
  const saleRow = page.getByTestId('sale-row');
  await saleRow.first().waitFor(WAIT);
  assert.equal(await saleRow.count(), 1);
  assert.equal(await text(page.getByTestId('chip-count')), '1 invoices');
  assert.equal(await text(page.getByTestId('chip-total')), 'Total: ₹295.00');
  assert.equal(await page.getByTestId('chip-returns').count(), 0, 'no returns chip before a return');
  const saleCells = await saleRow.locator('td').allInnerTexts();
  assert.deepEqual(saleCells.slice(0, 6), [
    invoiceNumber,
    (await localStamp(sale.created_at)).slice(0, 16),
    'Walk-in',
    '295.00',
    'CASH',
    'completed',
  ]);
  await keepScreenshot(page, 'history-page.png');

  // The return starts on the sale's lines: every line selected at what it can give back.
  await saleRow.getByRole('button', { name: 'Sales Return' }).click();
  await dialog().getByRole('heading', { name: 'New Sales Return' }).waitFor(WAIT);
  const lines = dialog().getByTestId('return-line');
  await lines.first().waitFor(WAIT);
  assert.equal(await lines.count(), 2);
  const teaQty = lines.nth(0).getByLabel('Return Qty');
  assert.equal(await teaQty.inputValue(), '2');
  await teaQty.fill('5');
  assert.equal(await teaQty.inputValue(), '2', 'no more than was sold');
  await teaQty.fill('1');
  await lines.nth(1).getByRole('checkbox').uncheck();
  await keepScreenshot(page, 'history-return.png');
  await dialog().getByRole('button', { name: 'Next' }).click();

  assert.equal(await dialog().getByRole('button', { name: 'Next' }).isDisabled(), true, 'a reason is needed');
  await dialog().getByLabel('Reason for Return').click();
  await page.getByRole('option', { name: 'Defective' }).click();
  await dialog().getByLabel('Additional Notes (optional)').fill('Seal broken');
  await dialog().getByRole('button', { name: 'Next' }).click();

  // The review: one tea at 118.00 including GST refunds 118.00, as the back end values it.
  await dialog().getByTestId('return-review').waitFor(WAIT);
  const review = await dialog().getByTestId('return-review').locator('tr').allInnerTexts();
  assert.deepEqual(
    review.slice(1).map((r) => r.split('\t').map((c) => c.trim())),
    [['Masala Tea 250g', '0902', '1', '100.00', '0.00', '100.00', '18.00', '118.00']],
  );
  assert.equal(await text(dialog().getByTestId('return-figures')), 'Subtotal: ₹100.00 CGST: ₹9.00 SGST: ₹9.00 Refund: ₹118.00');
  await dialog().getByText('Notes: Seal broken').waitFor(WAIT);

  await capturePrintsIn(page);
  await dialog().getByRole('button', { name: 'Process Return' }).click();
  const noteTitle = page.getByText(/^Credit Note — /);
  await noteTitle.waitFor(WAIT);

  // ---- what was stored
  const [stored] = rows(
    `SELECT id, return_number, sale_id, invoice_number, subtotal, tax_amount, total, reason, status FROM sales_returns`,
  );
  assert.deepEqual(
    { ...stored, id: undefined },
    {
      id: undefined,
      return_number: stored.return_number,
      sale_id: sale.id,
      invoice_number: invoiceNumber,
      subtotal: 100,
      tax_amount: 18,
      total: 118,
      reason: 'Defective',
      status: 'completed',
    },
  );
  assert.match(stored.return_number, /^CN/);
  assert.deepEqual(rows(`SELECT sale_item_id, product_id, quantity, unit_price, tax_amount, line_total FROM return_items`), [
    { sale_item_id: teaLine.id, product_id: ids.tea, quantity: 1, unit_price: 100, tax_amount: 18, line_total: 100 },
  ]);
  assert.deepEqual(rows(`SELECT id, stock_quantity FROM products ORDER BY id`), [
    { id: ids.tea, stock_quantity: 9 },
    { id: ids.mug, stock_quantity: 9 },
  ]);
  assert.deepEqual(rows(`SELECT product_id, quantity_change, reference_id FROM inventory_movements WHERE type = 'return'`), [
    { product_id: ids.tea, quantity_change: 1, reference_id: stored.id },
  ]);

  // ---- the credit note right after, through its print pop-up
  assert.equal(await text(noteTitle), `Credit Note — ${stored.return_number}`);
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const html = await nextPrinted(page, WAIT);
  assert.match(html, new RegExp(`<title>Credit Note - ${stored.return_number.replace(/\//g, '\\/')}</title>`));
  assert.deepEqual(await printedRows(html, 'credit-note-items'), [
    ['Item', 'Qty', 'Rate', 'Disc', 'Tax', 'Amt'],
    ['Masala Tea 250g', '1', '100.00', '0.00', '18.00', '100.00'],
  ]);
  const body = await printedText(html);
  for (const part of [
    `CN No: ${stored.return_number}`,
    `Against Invoice: ${invoiceNumber}`,
    'Reason: Defective',
    'Subtotal₹100.00',
    'Tax₹18.00',
    'REFUND TOTAL₹118.00',
    'Goods once sold are exchanged within 7 days',
    'This is a computer generated credit note.',
  ]) {
    assert.ok(body.includes(part), `the credit note says ${part}: ${body}`);
  }
  await dialog().getByRole('button', { name: 'Close' }).click();

  // The lists now hold the return.
  await page.getByTestId('chip-returns').waitFor(WAIT);
  assert.equal(await text(page.getByTestId('chip-returns')), 'Returns: ₹118.00');
  assert.equal(await text(page.getByTestId('chip-total')), 'Total: ₹295.00', 'a return does not change the sales total');

  await page.getByRole('tab', { name: 'Sales Returns (1)' }).click();
  await page.getByTestId('return-row').waitFor(WAIT);
  await keepScreenshot(page, 'history-returns.png');

  // ---- the reprint from the Credit Notes tab carries the lines and the customer line is left out for a walk-in
  await page.getByRole('tab', { name: 'Credit Notes (1)' }).click();
  const noteRow = page.getByTestId('credit-note-row');
  assert.deepEqual((await noteRow.locator('td').allInnerTexts()).slice(0, 6), [
    stored.return_number,
    invoiceNumber,
    (await localStamp(rows(`SELECT created_at FROM sales_returns`)[0].created_at)).slice(0, 16),
    '-118.00',
    'Defective',
    ADMIN.full_name,
  ]);
  await noteRow.getByRole('button', { name: 'Print Credit Note' }).click();
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const reprint = await nextPrinted(page, WAIT);
  assert.deepEqual(await printedRows(reprint, 'credit-note-items'), [
    ['Item', 'Qty', 'Rate', 'Disc', 'Tax', 'Amt'],
    ['Masala Tea 250g', '1', '100.00', '0.00', '18.00', '100.00'],
  ]);
  assert.ok((await printedText(reprint)).includes('REFUND TOTAL₹118.00'));
  assert.ok(!(await printedText(reprint)).includes('Customer:'));
  await dialog().getByRole('button', { name: 'Close' }).click();

  // ---- the return detail shows the same lines
  await page.getByRole('tab', { name: 'Sales Returns (1)' }).click();
  await page.getByTestId('return-row').getByRole('button', { name: 'View Detail' }).click();
  const detailRows = await dialog().getByTestId('return-detail-items').locator('tr').allInnerTexts();
  assert.deepEqual(
    detailRows.slice(1).map((r) => r.split('\t').map((c) => c.trim())),
    [['Masala Tea 250g', '0902', '1', '100.00', '0.00', '18.00', '118.00']],
  );
  assert.equal(await text(dialog().getByTestId('return-detail-total')), 'Refund Total: ₹118.00');
  await dialog().getByRole('button', { name: 'Close' }).click();

  // ---- a second return of the same bill offers only what is left, and a refusal shows on the review
  await page.getByRole('tab', { name: /^Sales \(/ }).click();
  await saleRow.getByRole('button', { name: 'Sales Return' }).click();
  await lines.first().waitFor(WAIT);
  assert.equal(await lines.nth(0).getByLabel('Return Qty').inputValue(), '1');
  await lines.nth(1).getByRole('checkbox').uncheck();
  await dialog().getByRole('button', { name: 'Next' }).click();
  await dialog().getByLabel('Reason for Return').click();
  await page.getByRole('option', { name: 'Damaged' }).click();
  await dialog().getByRole('button', { name: 'Next' }).click();
  assert.equal(await text(dialog().getByTestId('return-refund')), 'Refund: ₹118.00');
  // Meanwhile the last tea goes back at another counter.
  await commandValue(server.url, 'sales_returns_create', {
    saleId: sale.id,
    userId: rows(`SELECT id FROM users`)[0].id,
    reason: null,
    items: [{ sale_item_id: teaLine.id, product_id: ids.tea, quantity: 1 }],
  });
  await dialog().getByRole('button', { name: 'Process Return' }).click();
  assert.equal(await text(dialog().getByTestId('return-error')), 'Only 0 of Masala Tea 250g can still be returned on this bill.');
  await dialog().getByTestId('return-review').waitFor(WAIT);
  assert.equal(rows(`SELECT COUNT(*) AS n FROM sales_returns`)[0].n, 2, 'the refused return wrote nothing');
  await dialog().getByRole('button', { name: 'Cancel' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });

  // ---- "New Sales Return": the invoice found by search; the returned tea is greyed out, the mug offered
  await page.reload();
  await page.getByRole('tab', { name: /^Sales Returns \(/ }).click();
  await page.getByRole('button', { name: 'New Sales Return' }).click();
  const saleChoices = dialog().getByTestId('return-sale-row');
  await saleChoices.first().waitFor(WAIT);
  await dialog().getByLabel('Search by invoice number or customer name').fill('nobody');
  await dialog().getByLabel('Search by invoice number or customer name').press('Enter');
  await dialog().getByText('Search for a completed sale to return items from').waitFor(WAIT);
  await dialog().getByLabel('Search by invoice number or customer name').fill(invoiceNumber.slice(-4).toLowerCase());
  await dialog().getByRole('button', { name: 'Search' }).click();
  await saleChoices.first().waitFor(WAIT);
  assert.equal(await saleChoices.count(), 1);
  await saleChoices.getByRole('button', { name: 'Select' }).click();
  await lines.first().waitFor(WAIT);
  assert.equal(await lines.nth(0).getByRole('checkbox').isDisabled(), true, 'nothing of the tea is left');
  assert.equal(await lines.nth(0).evaluate((tr) => getComputedStyle(tr).opacity), '0.4');
  assert.equal(await lines.nth(1).getByLabel('Return Qty').inputValue(), '1');
  await dialog().getByRole('button', { name: 'Cancel' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
});

test('the CSV download: one quoted line per sale of the range, guarded, under the range in its name', async () => {
  // A second sale through the commands, for a customer whose name a spreadsheet would run.
  const customerId = await commandValue(server.url, 'customers_create', {
    data: { name: '=HYPERLINK("x"), Ltd', gstin: '29AAACR5055K1Z6' },
  });
  const [user] = rows(`SELECT id FROM users`);
  await commandValue(server.url, 'sales_create', {
    data: {
      customer_id: customerId,
      // As the till sends it: the customer's GSTIN and state as billed.
      customer_gstin: '29AAACR5055K1Z6',
      customer_state_code: '29',
      user_id: user.id,
      subtotal: 50,
      tax_amount: 9,
      cgst_amount: 4.5,
      sgst_amount: 4.5,
      igst_amount: 0,
      cess_amount: 0,
      discount_amount: 0.1,
      total: 58.9,
      payment_method: 'upi',
      items: [
        {
          product_id: ids.mug,
          product_name: 'Steel Mug',
          quantity: 1,
          unit_price: 59,
          discount: 0,
          gst_rate: 18,
          cgst_amount: 4.5,
          sgst_amount: 4.5,
          taxable_amount: 50,
          line_total: 59,
        },
      ],
    },
  });

  await openHistory();
  await page.getByTestId('sale-row').nth(1).waitFor(WAIT);
  // The range fields show dd/mm/yyyy; the file is named by the dates as yyyy-mm-dd.
  const shown = await Promise.all([
    page.getByLabel('From', { exact: true }).inputValue(),
    page.getByLabel('To', { exact: true }).inputValue(),
  ]);
  const [from, to] = shown.map((text) => text.split('/').reverse().join('-'));
  await page.getByRole('button', { name: 'Export' }).click();
  const download = page.waitForEvent('download', WAIT);
  await page.getByRole('menuitem', { name: 'Export as CSV (Excel)' }).click();
  const file = await download;
  assert.equal(file.suggestedFilename(), `sales_${from}_to_${to}.csv`);

  const sales = rows(`SELECT invoice_number, created_at FROM sales ORDER BY created_at, id`);
  const expected =
    'Invoice,Date,Customer,GSTIN,State,Billed By,Subtotal,CGST,SGST,IGST,Cess,Tax,Discount,Total,Payment,Status\n' +
    `"${sales[0].invoice_number}","${await localStamp(sales[0].created_at)}","","","","${ADMIN.full_name}","250","22.5","22.5","0","0","45","0","295","cash","completed"\n` +
    `"${sales[1].invoice_number}","${await localStamp(sales[1].created_at)}","'=HYPERLINK(""x""), Ltd","29AAACR5055K1Z6","29","${ADMIN.full_name}","50","4.5","4.5","0","0","9","0.1","58.9","upi","completed"`;
  assert.deepEqual(readFileSync(await file.path()), Buffer.from(expected, 'utf8'));
});

test('a reprinted receipt and invoice close the gap to the stored total with a round-off, dated in local time', async () => {
  // Two lines whose totals come to 236.24, billed at 236 (rounded to the rupee).
  const [user] = rows(`SELECT id FROM users`);
  const line = {
    product_id: ids.tea,
    product_name: 'Masala Tea 250g',
    hsn_code: '0902',
    quantity: 1,
    unit_price: 118.12,
    discount: 0,
    gst_rate: 18,
    cgst_amount: 9.01,
    sgst_amount: 9.01,
    taxable_amount: 100.1,
    line_total: 118.12,
  };
  const { invoice_number: invoiceNumber } = await commandValue(server.url, 'sales_create', {
    data: {
      user_id: user.id,
      subtotal: 200.2,
      tax_amount: 36.04,
      cgst_amount: 18.02,
      sgst_amount: 18.02,
      igst_amount: 0,
      cess_amount: 0,
      total: 236,
      payment_method: 'card',
      items: [line, line],
    },
  });
  const [stored] = rows(`SELECT created_at FROM sales WHERE invoice_number = '${invoiceNumber}'`);
  const localDay = (await localStamp(stored.created_at)).slice(0, 10);

  await openHistory();
  const row = page.getByTestId('sale-row').filter({ hasText: invoiceNumber });
  await row.waitFor(WAIT);
  await capturePrintsIn(page);

  await row.getByRole('button', { name: 'Print Receipt' }).click();
  await page.getByRole('heading', { name: `Receipt — ${invoiceNumber}` }).waitFor(WAIT);
  await dialog().getByRole('button', { name: 'Print Receipt' }).first().click();
  const receipt = await printedText(await nextPrinted(page, WAIT));
  for (const part of ['Subtotal₹200.20', 'CGST₹18.02', 'SGST₹18.02', 'Round Off-₹0.24', 'TOTAL₹236.00', 'Payment: CARD']) {
    assert.ok(receipt.includes(part), `the receipt says ${part}: ${receipt}`);
  }
  await dialog().getByRole('button', { name: 'New Sale' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });

  await row.getByRole('button', { name: 'View Invoice' }).click();
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const invoice = await printedText(await nextPrinted(page, WAIT));
  for (const part of ['Round Off-₹0.24', '₹236.00', `Date: ${localDay}`, 'Nos']) {
    assert.ok(invoice.includes(part), `the invoice says ${part}: ${invoice}`);
  }
});

test('a line returned a unit at a time: each review shows what the credit note books, and the parts add up to the line', async () => {
  // Three mugs for 118.00 including 18 %: 100 taxable, 9 + 9 tax. The first goes back at the counter.
  const [user] = rows(`SELECT id FROM users`);
  const line = {
    product_id: ids.mug,
    product_name: 'Steel Mug',
    hsn_code: '7323',
    quantity: 3,
    unit_price: 39.33,
    discount: 0,
    gst_rate: 18,
    cgst_amount: 9,
    sgst_amount: 9,
    taxable_amount: 100,
    line_total: 118,
  };
  const { id: saleId, invoice_number: invoiceNumber } = await commandValue(server.url, 'sales_create', {
    data: {
      user_id: user.id,
      subtotal: 100,
      tax_amount: 18,
      cgst_amount: 9,
      sgst_amount: 9,
      total: 118,
      payment_method: 'cash',
      items: [line],
    },
  });
  const [mugLine] = rows(`SELECT id FROM sale_items WHERE sale_id = ${saleId}`);
  await commandValue(server.url, 'sales_returns_create', {
    saleId,
    userId: user.id,
    reason: null,
    items: [{ sale_item_id: mugLine.id, product_id: ids.mug, quantity: 1 }],
  });

  await openHistory();
  const row = page.getByTestId('sale-row').filter({ hasText: invoiceNumber });
  for (const figures of [
    // Each part its share of the taxable value invoiced (100.00), though a unit at its rate
    // before tax to the paisa is 33.33: no round-off on a bill that was not rounded.
    'Subtotal: ₹33.34 CGST: ₹3.00 SGST: ₹3.00 Refund: ₹39.34',
    'Subtotal: ₹33.33 CGST: ₹3.00 SGST: ₹3.00 Refund: ₹39.33',
  ]) {
    await row.getByRole('button', { name: 'Sales Return' }).click();
    const lines = dialog().getByTestId('return-line');
    await lines.first().waitFor(WAIT);
    await lines.nth(0).getByLabel('Return Qty').fill('1');
    await dialog().getByRole('button', { name: 'Next' }).click();
    await dialog().getByLabel('Reason for Return').click();
    await page.getByRole('option', { name: 'Damaged' }).click();
    await dialog().getByRole('button', { name: 'Next' }).click();
    assert.equal(await text(dialog().getByTestId('return-figures')), figures);
    await dialog().getByRole('button', { name: 'Process Return' }).click();
    await page.getByText(/^Credit Note — /).waitFor(WAIT);
    const [booked] = rows(`SELECT total FROM sales_returns WHERE sale_id = ${saleId} ORDER BY id DESC LIMIT 1`);
    assert.equal(`Refund: ₹${booked.total.toFixed(2)}`, figures.slice(figures.indexOf('Refund:')));
    await dialog().getByRole('button', { name: 'Close' }).click();
    await dialog().waitFor({ state: 'detached', ...WAIT });
  }
  assert.deepEqual(rows(`SELECT ROUND(SUM(total), 2) AS refunded FROM sales_returns WHERE sale_id = ${saleId}`), [{ refunded: 118 }]);
});

/** The printed rows of a credit note below its header, each [item, qty, rate, disc, tax, amount]. */
const noteRows = async (html) => (await printedRows(html, 'credit-note-items')).slice(1);

/** Every row reads Qty × Rate − Disc = Amt, to the paisa, as printed. */
function assertRowsMultiplyOut(rowsPrinted, what) {
  for (const [item, qty, rate, disc, , amount] of rowsPrinted) {
    const cents = Math.round(Number(qty) * Number(rate) * 100) - Math.round(Number(disc) * 100);
    assert.equal(cents, Math.round(Number(amount) * 100), `${what}: ${item} reads ${qty} × ${rate} − ${disc} = ${amount}`);
  }
}

/** The figures of a printed credit note's totals block, by label. */
async function noteFigures(html) {
  const lines = await page.evaluate((markup) => {
    const doc = new DOMParser().parseFromString(markup, 'text/html');
    return [...doc.body.querySelectorAll('div')]
      .filter((div) => div.children.length === 2 && [...div.children].every((c) => c.tagName === 'SPAN'))
      .map((div) => [...div.children].map((c) => c.textContent.trim()));
  }, html);
  return Object.fromEntries(
    lines.filter(([, value]) => /^-?₹/.test(value)).map(([label, value]) => [label, Number(value.replace('₹', ''))]),
  );
}

/** Returns the chosen quantities of a sale through the dialog; the review's rows and refund, and the printed note. */
async function returnThroughDialog(invoiceNumber, quantities) {
  await openHistory();
  await capturePrintsIn(page);
  const row = page.getByTestId('sale-row').filter({ hasText: invoiceNumber });
  await row.getByRole('button', { name: 'Sales Return' }).click();
  const lines = dialog().getByTestId('return-line');
  await lines.first().waitFor(WAIT);
  for (let i = 0; i < quantities.length; i++) {
    if (quantities[i] === 0) await lines.nth(i).getByRole('checkbox').uncheck();
    else await lines.nth(i).getByLabel('Return Qty').fill(String(quantities[i]));
  }
  await dialog().getByRole('button', { name: 'Next' }).click();
  await dialog().getByLabel('Reason for Return').click();
  await page.getByRole('option', { name: 'Wrong item' }).click();
  await dialog().getByRole('button', { name: 'Next' }).click();
  await dialog().getByTestId('return-review').waitFor(WAIT);
  const review = (await dialog().getByTestId('return-review').locator('tbody tr').allInnerTexts()).map((r) =>
    r.split('\t').map((c) => c.trim()),
  );
  const figures = await text(dialog().getByTestId('return-figures'));
  await dialog().getByRole('button', { name: 'Process Return' }).click();
  await page.getByText(/^Credit Note — /).waitFor(WAIT);
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const html = await nextPrinted(page, WAIT);
  await dialog().getByRole('button', { name: 'Close' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  return { review, figures, html };
}

test('credit-note rows multiply out: a settled table with its discount and service charge, a bill rounded to the rupee, a note booked before', async () => {
  const [user] = rows(`SELECT id FROM users`);
  // A settled table as the settle dialog stores it: 2 × 150 and 1 × 100 at 5 %, 40 off
  // (shared into the lines), 10 % service charge with 5 % GST: paid 415.80.
  const dish = (product_id, product_name, quantity, unit_price, discount, taxable, half) => ({
    product_id,
    product_name,
    quantity,
    unit_price,
    discount,
    gst_rate: 5,
    cgst_amount: half,
    sgst_amount: half,
    taxable_amount: taxable,
    line_total: taxable + 2 * half,
  });
  const table = await commandValue(server.url, 'sales_create', {
    data: {
      order_type: 'dine_in',
      user_id: user.id,
      subtotal: 400,
      tax_amount: 19.8,
      cgst_amount: 9,
      sgst_amount: 9,
      service_charge: 36,
      discount_amount: 40,
      discount_type: 'flat',
      total: 415.8,
      payment_method: 'cash',
      items: [dish(ids.tea, 'Paneer Tikka', 2, 150, 30, 270, 6.75), dish(ids.mug, 'Lassi', 1, 100, 10, 90, 2.25)],
    },
  });

  // One tikka back: its share of what was paid, the service charge and its GST with it.
  const first = await returnThroughDialog(table.invoice_number, [1, 0]);
  // The row adds up on screen: taxable, GST, and the service charge share with its GST.
  assert.deepEqual(first.review, [['Paneer Tikka', '-', '1', '150.00', '15.00', '135.00', '6.76', '14.18', '155.94']]);
  assert.equal(
    first.figures,
    'Subtotal: ₹135.00 CGST: ₹3.38 SGST: ₹3.38 Service charge: ₹13.50 GST on service charge: ₹0.68 Refund: ₹155.94',
  );
  assert.deepEqual(await noteRows(first.html), [['Paneer Tikka', '1', '150.00', '15.00', '6.76', '135.00']]);
  assert.deepEqual(await noteFigures(first.html), {
    Subtotal: 135,
    Tax: 6.76,
    'Service charge': 13.5,
    'GST on service charge': 0.68,
    'REFUND TOTAL': 155.94,
  });

  // The rest of the table: the whole bill comes back for exactly what was paid.
  const rest = await returnThroughDialog(table.invoice_number, [1, 1]);
  const restRows = await noteRows(rest.html);
  assert.deepEqual(restRows, [
    ['Paneer Tikka', '1', '150.00', '15.00', '6.74', '135.00'],
    ['Lassi', '1', '100.00', '10.00', '4.50', '90.00'],
  ]);
  assertRowsMultiplyOut(restRows, 'the rest of the table');
  const restFigures = await noteFigures(rest.html);
  assert.equal(
    rest.figures.slice(rest.figures.indexOf('Refund:')),
    `Refund: ₹${restFigures['REFUND TOTAL'].toFixed(2)}`,
    'the review shows what is booked',
  );
  assert.equal(
    Math.round((restFigures.Subtotal + restFigures.Tax + restFigures['Service charge'] + restFigures['GST on service charge']) * 100),
    Math.round(restFigures['REFUND TOTAL'] * 100),
    'the note adds up',
  );
  assert.deepEqual(rows(`SELECT ROUND(SUM(total), 2) AS refunded FROM sales_returns WHERE sale_id = ${table.id}`), [{ refunded: 415.8 }]);

  // A till bill of 1,232.36 rounded down to 1,232.00: 2 × 499 at 18 % and 1 × 48.86 at 12 %.
  const till = await commandValue(server.url, 'sales_create', {
    data: {
      user_id: user.id,
      subtotal: 1046.86,
      tax_amount: 185.5,
      cgst_amount: 92.75,
      sgst_amount: 92.75,
      total: 1232,
      payment_method: 'cash',
      items: [
        { ...dish(ids.tea, 'Brass Lamp', 2, 499, 0, 998, 89.82), gst_rate: 18 },
        { ...dish(ids.mug, 'Incense', 1, 48.86, 0, 48.86, 2.93), gst_rate: 12 },
      ],
    },
  });
  // The rounding down is the note's own negative round-off, never a discount off the
  // taxable value invoiced.
  const lamp = await returnThroughDialog(till.invoice_number, [1, 1]);
  const lampRows = await noteRows(lamp.html);
  assert.deepEqual(lampRows, [
    ['Brass Lamp', '1', '499.00', '0.00', '89.82', '499.00'],
    ['Incense', '1', '48.86', '0.00', '5.86', '48.86'],
  ]);
  assertRowsMultiplyOut(lampRows, 'the rounded bill');
  assert.deepEqual(await noteFigures(lamp.html), { Subtotal: 547.86, Tax: 95.68, 'Round Off': -0.19, 'REFUND TOTAL': 643.35 });
  const lastLamp = await returnThroughDialog(till.invoice_number, [1, 0]);
  assertRowsMultiplyOut(await noteRows(lastLamp.html), 'the last lamp');
  assert.deepEqual(rows(`SELECT ROUND(SUM(total), 2) AS refunded FROM sales_returns WHERE sale_id = ${till.id}`), [{ refunded: 1232 }]);

  // A note booked before returns kept their rate stored its refund over its quantity as
  // the rate; reprinted, it shows the rate the lamp was sold at and the discount beside it.
  const [lampLine] = rows(`SELECT id FROM sale_items WHERE sale_id = ${till.id} ORDER BY id LIMIT 1`);
  rows(
    `INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total) ` +
      `VALUES ('CN-OLD-1', ${till.id}, '${till.invoice_number}', ${user.id}, 495.59, 89.82, 585.41); ` +
      `INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, tax_amount, line_total) ` +
      `VALUES (last_insert_rowid(), ${lampLine.id}, ${ids.tea}, 'Brass Lamp', 1, 495.59, 89.82, 495.59)`,
  );
  await openHistory();
  await capturePrintsIn(page);
  await page.getByRole('tab', { name: /^Credit Notes \(/ }).click();
  await page.getByTestId('credit-note-row').filter({ hasText: 'CN-OLD-1' }).getByRole('button', { name: 'Print Credit Note' }).click();
  await dialog().getByRole('button', { name: 'Print' }).first().click();
  const old = await noteRows(await nextPrinted(page, WAIT));
  assert.deepEqual(old, [['Brass Lamp', '1', '499.00', '3.41', '89.82', '495.59']]);
  assertRowsMultiplyOut(old, 'the older note');
  await dialog().getByRole('button', { name: 'Close' }).click();
});

test('a failed read of the range is said above the lists with Try again, which reads it again', async () => {
  await page.route('**/invoke/sales_returns_get_totals', (route) =>
    route.fulfill({ status: 503, contentType: 'text/plain', body: 'busy' }),
  );
  try {
    await openHistory();
    const failure = page.getByTestId('history-read-failure');
    await failure.waitFor(WAIT);
    assert.match(await text(failure), /Request failed: 503/);
  } finally {
    await page.unroute('**/invoke/sales_returns_get_totals');
  }
  await page.getByTestId('history-read-failure').getByRole('button', { name: 'Try again' }).click();
  await page.getByTestId('chip-returns').waitFor(WAIT);
  assert.equal(await page.getByTestId('history-read-failure').count(), 0);
});
