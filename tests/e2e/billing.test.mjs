// The till through the page: a bill rung up from typed codes and product cards for a
// customer in another state, paid in cash with change, and the same figures found in the
// stored sale, its lines, payment, stock and movements, in the printed receipt (its UPI
// code read back) and on the A4 tax invoice; bills held and resumed; the stock on the
// product cards after each sale; a restaurant's receipt with its bar line under VAT; and
// a sale that the numbering series refuses, its message shown word for word with the
// cart kept.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callsOf, capturePrintsIn, commandValue, nextPrinted, openSignedIn, shopDbFile, shopRows, startShop, textOf } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'kiran', full_name: 'Kiran Patil', password: 'kirana-pass-1' };
const UPI_ID = 'kirankirana@okaxis';

const PRODUCTS = {
  rice: { item_code: 'ABC1', name: 'Basmati Rice 1kg', hsn_code: '1006', price: 100, gst_rate: 5, stock_quantity: 50 },
  dal: { item_code: 'DAL2', name: 'Toor Dal 1kg', hsn_code: '0713', price: 150, gst_rate: 18, stock_quantity: 20 },
  ghee: { item_code: 'GHE3', name: 'Cow Ghee 500ml', hsn_code: '0405', price: 300, gst_rate: 12, stock_quantity: 0 },
  bag: { item_code: 'BAG9', name: 'Carry Bag', price: 4.6, gst_rate: 0, stock_quantity: 0, track_inventory: false },
  // Shares the prefix of the rice, so "ABC" alone leaves two suggestions.
  riceBig: { item_code: 'ABC10', name: 'Basmati Rice 10kg', hsn_code: '1006', price: 950, gst_rate: 5, stock_quantity: 5 },
};
const PARTY = {
  name: 'Rao Stores',
  mobile: '9822012345',
  email: 'rao@example.in',
  gstin: '27AABCU9603R1ZM',
  state_code: '27',
  billing_address: '12 FC Road, Pune',
  type: 'customer',
};

let server;
let browser;
let page;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: {
      business_name: 'Kiran Kirana',
      business_mode: 'retail',
      business_gstin: '29AAACR5055K1Z5',
      business_state_code: '29',
      business_address: '4 Market Road, Mysuru',
      business_phone: '0821-2345678',
    },
    admin: ADMIN,
    settings: { gst_enabled: 'true', upi_id: UPI_ID, price_includes_gst: 'false', auto_round_off: 'true' },
    products: PRODUCTS,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  ids.party = await commandValue(server.url, 'parties_create', { data: PARTY });
  ({ browser, page } = await openSignedIn(server, ADMIN));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// ---- helpers ----------------------------------------------------------------------------

const dbFile = () => shopDbFile(server);
/** Rows of a query on the shop's database, as objects. */
const rows = (sql) => shopRows(server, sql);
const sqlRun = (sql) => execFileSync('sqlite3', ['-cmd', '.timeout 5000', dbFile(), sql], { encoding: 'utf8' });

const codeField = () => page.getByLabel('Item Code / Barcode');
const qtyField = () => page.getByLabel('Qty', { exact: true });
const cartLines = () => page.getByTestId('cart-line');
const cartLine = (productId) => page.locator(`[data-testid="cart-line"][data-product-id="${productId}"]`);
const card = (productId) => page.locator(`[data-testid="product-card"][data-product-id="${productId}"]`);
const text = textOf;

/** The billing screen on a fresh page load: an empty cart and no dialogs. */
async function openBilling() {
  await page.goto(new URL('#/billing', server.url).href);
  await page.reload();
  await page.getByTestId('billing-page').waitFor(WAIT);
  await card(ids.rice).waitFor(WAIT);
}

/** Types a code, Enter, then the quantity and Enter, as a cashier does; waits for the line. */
async function ringUp(code, qty, productId) {
  await codeField().click();
  await codeField().pressSequentially(code);
  await page.getByTestId('code-selection').getByText('—').waitFor(WAIT);
  await codeField().press('Enter');
  await assertFocused(qtyField());
  if (qty !== null) await qtyField().fill(qty);
  await qtyField().press('Enter');
  await cartLine(productId).waitFor(WAIT);
  await assertFocused(codeField());
}

async function assertFocused(locator) {
  await page.waitForFunction((el) => el === document.activeElement, await locator.elementHandle(), WAIT);
}

const capturePrints = () => capturePrintsIn(page);
const printed = () => nextPrinted(page, WAIT);

/** The text of a QR code image given as a data address. */
function readQr(dataUrl) {
  const dir = mkdtempSync(join(tmpdir(), 'ostrivel-qr-'));
  try {
    const file = join(dir, 'qr.png');
    writeFileSync(file, Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ''), 'base64'));
    return execFileSync('zbarimg', ['--raw', '-q', file], { encoding: 'utf8' }).trim();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The text of every cell of the rows of a table in the given markup. */
async function tableRows(html, testId) {
  return page.evaluate(
    ([markup, id]) => {
      const doc = new DOMParser().parseFromString(markup, 'text/html');
      const table = doc.querySelector(`[data-testid="${id}"]`);
      return [...table.querySelectorAll('tr')].map((tr) =>
        [...tr.querySelectorAll('th,td')].map((c) => c.textContent.replace(/\s+/g, ' ').trim()),
      );
    },
    [html, testId],
  );
}

// ---- the bill ---------------------------------------------------------------------------

test('a bill for a customer in another state: cart, stored sale, receipt with its UPI code, and the A4 invoice', async () => {
  await openBilling();
  assert.equal(await text(page.getByTestId('cart-title')), 'Cart (0)');

  // Codes typed in lower case show in capitals and find their product; Qty 2.5 adds 3 units.
  await codeField().click();
  await codeField().pressSequentially('abc1');
  assert.equal(await codeField().inputValue(), 'ABC1');
  await codeField().fill('');
  await ringUp('abc1', '2.5', ids.rice);
  assert.equal(await text(cartLine(ids.rice).getByTestId('line-quantity')), '3');
  await ringUp('dal2', null, ids.dal);
  await cartLine(ids.dal).getByRole('button', { name: 'One more' }).click();
  assert.equal(await text(cartLine(ids.dal).getByTestId('line-quantity')), '2');

  // A tracked product out of stock is refused without a word (its card says it is
  // unavailable); an untracked one at 0 is sold.
  assert.equal(await card(ids.ghee).getAttribute('aria-disabled'), 'true');
  assert.equal(await card(ids.bag).getAttribute('aria-disabled'), null);
  await card(ids.ghee).click({ force: true });
  await card(ids.bag).click();
  await cartLine(ids.bag).waitFor(WAIT);
  assert.equal(await cartLines().count(), 3);
  assert.equal(await cartLine(ids.ghee).count(), 0);
  assert.equal(await text(page.getByTestId('cart-title')), 'Cart (6)');

  // The customer is a party from Maharashtra; the shop is in Karnataka.
  // A search sent for the first letter would go out before the one for the whole name,
  // so once the matches of the name are drawn every search the picker sent is known.
  const search = page.getByLabel('Customer search');
  const searches = callsOf(page, 'parties_get_all');
  await search.fill('R');
  await search.fill('Rao');
  await page.getByTestId('customer-suggestions').getByText(PARTY.name).waitFor(WAIT);
  assert.deepEqual(
    searches.map((args) => args.search),
    ['Rao'],
    'one letter sends no search',
  );
  await page.getByTestId('customer-suggestions').getByText(PARTY.name).click();
  await page.getByTestId('chosen-customer').getByText(`GSTIN: ${PARTY.gstin}`).waitFor(WAIT);
  await page.getByTestId('igst-chip').waitFor(WAIT);

  // 3 × 100 at 5 %, 2 × 150 at 18 %, 4.60 without tax: 604.60 + IGST 69.00 = 673.60, rounded to 674.
  const totals = page.getByTestId('cart-totals');
  assert.equal(await text(totals.getByTestId('cart-subtotal')), 'Subtotal ₹604.60');
  assert.equal(await text(totals.getByTestId('cart-igst')), 'IGST ₹69.00');
  assert.equal(await totals.getByTestId('cart-cgst').count(), 0);
  assert.equal(await text(totals.getByTestId('cart-round-off')), 'Round Off +₹0.40');
  assert.equal(await text(page.getByTestId('cart-total')), '₹674.00');

  // Cash, 1000 tendered.
  await page.getByRole('button', { name: 'Charge ₹674.00' }).click();
  const pay = page.getByRole('dialog');
  await pay.getByRole('heading', { name: 'Payment', exact: true }).waitFor(WAIT);
  assert.equal(await text(pay.getByTestId('payment-total')), '₹674.00');
  for (const amount of ['₹674', '₹680', '₹700', '₹1000']) await pay.getByRole('button', { name: amount, exact: true }).waitFor(WAIT);
  await pay.getByLabel('Amount Tendered').fill('500');
  assert.equal(await pay.getByRole('button', { name: 'Complete Sale' }).isDisabled(), true, 'less than the total is refused');
  await pay.getByLabel('Amount Tendered').fill('1000');
  assert.equal(await text(pay.getByTestId('payment-change')), 'Change ₹326.00');
  await pay.getByRole('button', { name: 'Complete Sale' }).click();

  const receiptTitle = page.getByRole('heading', { name: /^Receipt — / });
  await receiptTitle.waitFor(WAIT);
  const invoiceNumber = (await text(page.getByTestId('receipt-title'))).replace('Receipt — ', '');
  assert.equal(await text(page.getByTestId('cart-title')), 'Cart (0)', 'the cart is cleared after the sale');

  // ---- what was stored
  const [sale] = rows(
    `SELECT id, invoice_number, customer_id, customer_gstin, is_interstate, user_id, subtotal, tax_amount, cgst_amount,
            sgst_amount, igst_amount, cess_amount, discount_amount, discount_type, total, payment_method, payment_status,
            status, notes FROM sales`,
  );
  assert.deepEqual(
    { ...sale, id: undefined, customer_id: undefined, user_id: undefined },
    {
      id: undefined,
      invoice_number: invoiceNumber,
      customer_id: undefined,
      customer_gstin: PARTY.gstin,
      is_interstate: 1,
      user_id: undefined,
      subtotal: 604.6,
      tax_amount: 69,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 69,
      cess_amount: 0,
      discount_amount: 0,
      discount_type: null,
      total: 674,
      payment_method: 'cash',
      payment_status: 'completed',
      status: 'completed',
      notes: null,
    },
  );
  // The sale names the customers row made from the party.
  assert.deepEqual(rows(`SELECT id, name, phone, email, gstin, state_code, address, total_purchases FROM customers`), [
    {
      id: sale.customer_id,
      name: PARTY.name,
      phone: PARTY.mobile,
      email: PARTY.email,
      gstin: PARTY.gstin,
      state_code: PARTY.state_code,
      address: PARTY.billing_address,
      total_purchases: 674,
    },
  ]);
  assert.deepEqual(
    rows(
      `SELECT product_id, item_code, product_name, hsn_code, quantity, unit_price, gst_rate, cgst_amount, sgst_amount,
              igst_amount, discount, taxable_amount, line_total FROM sale_items WHERE sale_id = ${sale.id} ORDER BY id`,
    ),
    [
      {
        product_id: ids.rice,
        item_code: 'ABC1',
        product_name: PRODUCTS.rice.name,
        hsn_code: '1006',
        quantity: 3,
        unit_price: 100,
        gst_rate: 5,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 15,
        discount: 0,
        taxable_amount: 300,
        line_total: 315,
      },
      {
        product_id: ids.dal,
        item_code: 'DAL2',
        product_name: PRODUCTS.dal.name,
        hsn_code: '0713',
        quantity: 2,
        unit_price: 150,
        gst_rate: 18,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 54,
        discount: 0,
        taxable_amount: 300,
        line_total: 354,
      },
      {
        product_id: ids.bag,
        item_code: 'BAG9',
        product_name: PRODUCTS.bag.name,
        hsn_code: null,
        quantity: 1,
        unit_price: 4.6,
        gst_rate: 0,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 0,
        discount: 0,
        taxable_amount: 4.6,
        line_total: 4.6,
      },
    ],
  );
  // Paid in full by cash, whatever was tendered.
  assert.deepEqual(rows(`SELECT amount, method, reference FROM sale_payments WHERE sale_id = ${sale.id}`), [
    { amount: 674, method: 'cash', reference: null },
  ]);
  assert.deepEqual(rows(`SELECT id, stock_quantity FROM products WHERE id IN (${ids.rice}, ${ids.dal}, ${ids.bag}) ORDER BY id`), [
    { id: ids.rice, stock_quantity: 47 },
    { id: ids.dal, stock_quantity: 18 },
    { id: ids.bag, stock_quantity: 0 },
  ]);
  assert.deepEqual(rows(`SELECT product_id, type AS movement_type, quantity_change, reference_id FROM inventory_movements ORDER BY id`), [
    { product_id: ids.rice, movement_type: 'sale', quantity_change: -3, reference_id: sale.id },
    { product_id: ids.dal, movement_type: 'sale', quantity_change: -2, reference_id: sale.id },
    { product_id: ids.bag, movement_type: 'sale', quantity_change: -1, reference_id: sale.id },
  ]);

  // ---- the receipt, as printed
  const dialog = page.getByRole('dialog');
  await dialog.getByTestId('receipt-qr').waitFor(WAIT);
  await capturePrints();
  assert.equal(await dialog.getByRole('button', { name: 'Print Receipt' }).count(), 1, 'one "Print Receipt"');
  await dialog.getByRole('button', { name: 'Print Receipt' }).click();
  const receipt = await printed();
  assert.match(receipt, new RegExp(`<title>Receipt - ${invoiceNumber}</title>`));
  const receiptText = await page.evaluate((html) => new DOMParser().parseFromString(html, 'text/html').body.innerText, receipt);
  for (const line of [
    'Kiran Kirana',
    'GSTIN: 29AAACR5055K1Z5',
    `Inv: ${invoiceNumber}`,
    `Customer: ${PARTY.name}`,
    `GSTIN: ${PARTY.gstin}`,
    'Payment: CASH',
    'Scan to pay · Kiran Kirana',
    UPI_ID,
  ]) {
    assert.ok(receiptText.includes(line), `the receipt shows ${line}`);
  }
  assert.deepEqual(await tableRows(receipt, 'receipt-items'), [
    ['Item', 'Qty', 'Rate', 'GST%', 'Amt'],
    [`${PRODUCTS.rice.name}HSN:1006`, '3', '100.00', '5%', '300.00'],
    [`${PRODUCTS.dal.name}HSN:0713`, '2', '150.00', '18%', '300.00'],
    [PRODUCTS.bag.name, '1', '4.60', '0%', '4.60'],
  ]);
  const receiptTotals = await page.evaluate((html) => {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const lines = [...doc.querySelector('[data-testid="receipt-totals"]').children].map((d) => d.textContent);
    return { lines, total: doc.querySelector('[data-testid="receipt-total"]').textContent };
  }, receipt);
  assert.deepEqual(receiptTotals, {
    lines: ['Subtotal₹604.60', 'IGST₹69.00', 'Round Off+₹0.40'],
    total: 'TOTAL₹674.00',
  });
  assert.ok(/Tendered\s*₹1000\.00/.test(receiptText) && /Change\s*₹326\.00/.test(receiptText), 'tendered and change');
  assert.deepEqual(await tableRows(receipt, 'receipt-hsn'), [
    ['HSN', 'Taxable', 'IGST%', 'IGST', 'Total'],
    ['1006', '300.00', '5%', '15.00', '15.00'],
    ['0713', '300.00', '18%', '54.00', '54.00'],
    ['N/A', '4.60', '0%', '0.00', '0.00'],
  ]);
  const qr = receipt.match(/src="(data:image\/png;base64,[^"]+)"/)[1];
  const link = new URL(readQr(qr));
  assert.equal(`${link.protocol}//${link.host}`, 'upi://pay');
  assert.deepEqual(Object.fromEntries(link.searchParams), {
    pa: UPI_ID,
    pn: 'Kiran Kirana',
    am: '674.00',
    cu: 'INR',
    tn: invoiceNumber,
  });

  // ---- the A4 tax invoice
  await dialog.getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  const preview = page.getByRole('dialog', { name: /Sales Invoice Preview/ });
  await preview.getByTestId('sales-invoice').waitFor(WAIT);
  await preview.getByRole('button', { name: 'Print' }).first().click();
  const invoice = await printed();
  assert.match(invoice, /<title>Invoice<\/title>/);
  assert.match(invoice, /size: 210mm 297mm/);
  const invoiceText = await page.evaluate((html) => new DOMParser().parseFromString(html, 'text/html').body.textContent, invoice);
  for (const part of [
    'Tax Invoice',
    `Invoice No: ${invoiceNumber}`,
    'State: Karnataka (29)',
    'Bill To:',
    'State: Maharashtra (27)',
    'Amount in Words: Six Hundred and Seventy Four Rupees Only',
    'Payment Mode: CASH',
  ]) {
    assert.ok(invoiceText.replace(/\s+/g, ' ').includes(part), `the invoice shows ${part}`);
  }
  const today = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
  assert.ok(invoiceText.includes(`Date: ${today}`), 'the invoice is dated with the local date');
  const items = await tableRows(invoice, 'invoice-items');
  assert.deepEqual(items[0], [
    'Sr',
    'Item Description',
    'HSN',
    'Qty',
    'Unit',
    'Rate (₹)',
    'Taxable (₹)',
    'IGST %',
    'IGST (₹)',
    'Total (₹)',
  ]);
  assert.deepEqual(items[2], ['2', `${PRODUCTS.dal.name}Code: DAL2`, '0713', '2', 'Nos', '150.00', '300.00', '18%', '54.00', '354.00']);
  assert.deepEqual(await tableRows(invoice, 'invoice-hsn'), [
    ['HSN/SAC', 'Taxable Value (₹)', 'IGST Rate', 'IGST Amount (₹)', 'Total Tax (₹)'],
    ['1006', '300.00', '5%', '15.00', '15.00'],
    ['0713', '300.00', '18%', '54.00', '54.00'],
    ['N/A', '4.60', '0%', '0.00', '0.00'],
  ]);
  assert.deepEqual(await tableRows(invoice, 'invoice-totals'), [
    ['Subtotal', '₹604.60'],
    ['IGST', '₹69.00'],
    ['Round Off', '+₹0.40'],
    ['Grand Total', '₹674.00'],
  ]);
  await preview.getByRole('button', { name: 'Close' }).click();
});

test('a bill within the state: CGST and SGST at 9.0% each on the invoice', async () => {
  await openBilling();
  await ringUp('DAL2', '1', ids.dal);
  assert.equal(await page.getByTestId('igst-chip').count(), 0);
  assert.equal(await text(page.getByTestId('cart-totals').getByTestId('cart-cgst')), 'CGST ₹13.50');
  assert.equal(await text(page.getByTestId('cart-totals').getByTestId('cart-sgst')), 'SGST ₹13.50');
  await page.getByRole('button', { name: 'Charge ₹177.00' }).click();
  const pay = page.getByRole('dialog');
  await pay.getByRole('button', { name: 'Card', exact: true }).click();
  await pay.getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByRole('heading', { name: /^Receipt — / }).waitFor(WAIT);
  await page.getByRole('dialog').getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  const sheet = page.getByTestId('invoice-page');
  await sheet.waitFor(WAIT);
  const html = await sheet.innerHTML();
  const items = await tableRows(html, 'invoice-items');
  assert.deepEqual(items, [
    ['Sr', 'Item Description', 'HSN', 'Qty', 'Unit', 'Rate (₹)', 'Taxable (₹)', 'CGST %', 'CGST (₹)', 'SGST %', 'SGST (₹)', 'Total (₹)'],
    ['1', `${PRODUCTS.dal.name}Code: DAL2`, '0713', '1', 'Nos', '150.00', '150.00', '9.0%', '13.50', '9.0%', '13.50', '177.00'],
  ]);
  assert.deepEqual(await tableRows(html, 'invoice-hsn'), [
    ['HSN/SAC', 'Taxable Value (₹)', 'CGST Rate', 'CGST Amt (₹)', 'SGST Rate', 'SGST Amt (₹)', 'Total Tax (₹)'],
    ['0713', '150.00', '9%', '13.50', '9%', '13.50', '27.00'],
  ]);
  assert.equal(await text(sheet.getByTestId('invoice-words')), 'Amount in Words: One Hundred and Seventy Seven Rupees Only');
  assert.equal(await sheet.getByTestId('invoice-bill-to').count(), 0);
  await page.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
  const [sale] = rows(
    `SELECT is_interstate, cgst_amount, sgst_amount, total, payment_method, customer_id FROM sales ORDER BY id DESC LIMIT 1`,
  );
  assert.deepEqual(sale, { is_interstate: 0, cgst_amount: 13.5, sgst_amount: 13.5, total: 177, payment_method: 'card', customer_id: null });
});

test('Enter on a word two products match keeps it with their list; a code nothing matches is named and cleared; a suggestion clicked goes on to "Qty"', async () => {
  await openBilling();
  assert.equal(await text(page.getByTestId('code-selection')), 'Scan, or type a code and press Enter');
  await codeField().click();
  await codeField().pressSequentially('abc');
  await page.getByTestId('code-suggestions').getByText(PRODUCTS.riceBig.name).waitFor(WAIT);
  // Two suggestions, neither exact: Enter asks the barcode lookup, which knows nothing of
  // "ABC"; the word and its suggestions stay for the cashier to pick from.
  const lookedUp = page.waitForResponse((response) => response.url().endsWith('/invoke/products_get_by_barcode'), WAIT);
  await codeField().press('Enter');
  await lookedUp;
  // The reply lands a moment after it arrives.
  await page.waitForFunction(
    (word) =>
      document.activeElement?.value === word && document.querySelectorAll('[data-testid="code-suggestions"] [role="option"]').length === 2,
    'ABC',
    WAIT,
  );
  assert.equal(await page.getByTestId('code-suggestions').getByRole('option').count(), 2);
  assert.equal(
    await page
      .getByTestId('code-entry')
      .getByText(/No product found/)
      .count(),
    0,
  );
  await codeField().fill('');
  await codeField().pressSequentially('zzz9');
  await codeField().press('Enter');
  await page.getByTestId('code-entry').getByText('No product found for ZZZ9', { exact: true }).waitFor(WAIT);
  assert.equal(await codeField().inputValue(), '');
  assert.equal(await text(page.getByTestId('code-selection')), 'Scan, or type a code and press Enter');
  await codeField().pressSequentially('abc');
  await page.getByTestId('code-suggestions').getByText(PRODUCTS.riceBig.name).click();
  assert.equal(await codeField().inputValue(), 'ABC10');
  await assertFocused(qtyField());
  await qtyField().press('Escape');
  assert.equal(await codeField().inputValue(), '');
  await assertFocused(codeField());
  assert.equal(await cartLines().count(), 0);
});

// ---- held bills -------------------------------------------------------------------------

test('a bill is held, and resuming another over a cart holds that cart as "Auto-held"', async () => {
  await openBilling();
  await card(ids.rice).click();
  await cartLine(ids.rice).waitFor(WAIT);

  // A refused discount leaves 0 and says why.
  const discount = page.getByLabel('Discount', { exact: true });
  await discount.fill('-5');
  await page.getByText('A discount cannot be less than 0.').waitFor(WAIT);
  assert.equal(await page.getByTestId('cart-discount').count(), 0);
  await discount.fill('10');
  assert.equal(await text(page.getByTestId('cart-discount')), 'Discount -₹10.00');

  await page.getByRole('button', { name: 'Hold', exact: true }).click();
  const hold = page.getByRole('dialog');
  assert.equal(await hold.getByLabel('Bill Label').inputValue(), 'Bill #1');
  await hold.getByLabel('Bill Label').fill('Counter 2');
  await hold.getByRole('button', { name: 'Hold Bill' }).click();
  await page.getByText('Bill held successfully').waitFor(WAIT);
  assert.equal(await text(page.getByTestId('cart-title')), 'Cart (0)');
  await page.getByTestId('held-chip').getByText('Counter 2').waitFor(WAIT);
  const [held] = rows(`SELECT label, customer_id, items_json FROM held_bills`);
  assert.equal(held.label, 'Counter 2');
  assert.equal(held.customer_id, null);
  assert.deepEqual(JSON.parse(held.items_json), {
    items: [
      {
        product_id: ids.rice,
        item_code: 'ABC1',
        product_name: PRODUCTS.rice.name,
        hsn_code: '1006',
        unit_price: 100,
        gst_rate: 5,
        cess_rate: 0,
        quantity: 1,
        discount: 0,
        notes: '',
      },
    ],
    discountAmount: 10,
    discountType: 'flat',
    notes: '',
  });

  // Another bill on the counter, then the held one is resumed.
  await ringUp('DAL2', '2', ids.dal);
  await page.getByTestId('held-chip').getByText('Counter 2').click();
  await cartLine(ids.rice).waitFor(WAIT);
  assert.equal(await cartLines().count(), 1);
  assert.equal(await text(page.getByTestId('cart-discount')), 'Discount -₹10.00');
  await page.getByTestId('held-chip').getByText('Auto-held').waitFor(WAIT);
  assert.equal(await page.getByTestId('held-chip').count(), 1, 'the number of held bills stays the same');
  const stored = rows(`SELECT label, items_json FROM held_bills`);
  assert.deepEqual(
    stored.map((b) => b.label),
    ['Auto-held'],
  );
  assert.deepEqual(
    JSON.parse(stored[0].items_json).items.map((i) => [i.product_id, i.quantity]),
    [[ids.dal, 2]],
  );

  // The held-bills list resumes it back.
  await page.getByRole('button', { name: 'Held Bills' }).click();
  const list = page.getByRole('dialog');
  await list.getByRole('heading', { name: 'Held Bills (1)' }).waitFor(WAIT);
  assert.match(await text(list.getByTestId('held-list')), /^Auto-held 1 items — \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/);
  await list.getByText('Auto-held').click();
  await cartLine(ids.dal).waitFor(WAIT);
  assert.deepEqual(
    rows(`SELECT label FROM held_bills`).map((b) => b.label),
    ['Auto-held'],
  );
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  await page.getByTestId('held-chip').locator('.MuiChip-deleteIcon').click();
  await page.getByTestId('held-strip').waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(rows(`SELECT label FROM held_bills`), []);
});

// ---- the stock on the cards ---------------------------------------------------------------

test('the product cards show the stock left after each sale', async () => {
  await openBilling();
  const stock = () => rows(`SELECT stock_quantity AS n FROM products WHERE id = ${ids.rice}`)[0].n;
  const chip = card(ids.rice).getByTestId('stock-chip');
  const before = stock();
  assert.equal(await text(chip), String(before));
  for (const sold of [2, 1]) {
    for (let unit = 0; unit < sold; unit += 1) await card(ids.rice).click();
    await cartLine(ids.rice).getByTestId('line-quantity').getByText(String(sold), { exact: true }).waitFor(WAIT);
    await page.keyboard.press('F12');
    await page.getByRole('button', { name: 'Complete Sale' }).press('Enter');
    await page.getByTestId('receipt-title').waitFor(WAIT);
    await page.keyboard.press('Escape');
    await page.getByTestId('receipt-title').waitFor({ state: 'detached', ...WAIT });
    await chip.getByText(String(stock()), { exact: true }).waitFor(WAIT);
  }
  assert.equal(stock(), before - 3);
});

// ---- the receipt in restaurant mode -----------------------------------------------------

test("in restaurant mode a receipt closes, prints from one button, and labels a bar line's rate as VAT", async () => {
  const beer = await commandValue(server.url, 'products_create', {
    data: {
      item_code: 'BR1',
      name: 'Draught Beer',
      price: 300,
      gst_rate: 10,
      tax_regime: 'vat',
      is_bar: true,
      stock_quantity: 0,
      track_inventory: false,
    },
  });
  const [user] = rows(`SELECT id FROM users WHERE username = '${ADMIN.username}'`);
  const { invoice_number: number } = await commandValue(server.url, 'sales_create', {
    data: {
      order_type: 'dine_in',
      customer_id: null,
      is_interstate: false,
      user_id: user.id,
      subtotal: 400,
      tax_amount: 35,
      cgst_amount: 2.5,
      sgst_amount: 2.5,
      igst_amount: 0,
      cess_amount: 0,
      vat_amount: 30,
      discount_amount: 0,
      discount_type: null,
      total: 435,
      payment_method: 'upi',
      notes: null,
      items: [
        {
          product_id: ids.rice,
          item_code: 'ABC1',
          product_name: PRODUCTS.rice.name,
          hsn_code: '1006',
          quantity: 1,
          unit_price: 100,
          gst_rate: 5,
          cess_rate: 0,
          cgst_amount: 2.5,
          sgst_amount: 2.5,
          igst_amount: 0,
          cess_amount: 0,
          vat_amount: 0,
          tax_regime: 'gst',
          discount: 0,
          taxable_amount: 100,
          line_total: 105,
        },
        {
          product_id: beer,
          item_code: 'BR1',
          product_name: 'Draught Beer',
          hsn_code: null,
          quantity: 1,
          unit_price: 300,
          gst_rate: 10,
          cess_rate: 0,
          cgst_amount: 0,
          sgst_amount: 0,
          igst_amount: 0,
          cess_amount: 0,
          vat_amount: 30,
          tax_regime: 'vat',
          discount: 0,
          taxable_amount: 300,
          line_total: 330,
        },
      ],
    },
  });
  await commandValue(server.url, 'settings_set_multiple', { settings: { business_mode: 'restaurant' } });
  try {
    await page.goto(new URL('#/sales-history', server.url).href);
    await page.reload();
    const row = page.getByRole('row').filter({ hasText: number });
    await row.getByRole('button', { name: 'Print Receipt' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByTestId('receipt-box').waitFor(WAIT);
    assert.equal(await dialog.getByRole('button', { name: 'New Sale' }).count(), 0);
    assert.equal(await dialog.getByRole('button', { name: 'Print Receipt' }).count(), 1);
    assert.deepEqual((await tableRows(await dialog.getByTestId('receipt-box').innerHTML(), 'receipt-items')).slice(1), [
      [`${PRODUCTS.rice.name}HSN:1006`, '1', '100.00', '5%', '100.00'],
      ['Draught Beer', '1', '300.00', 'VAT 10%', '300.00'],
    ]);
    assert.ok((await text(dialog.getByTestId('receipt-box'))).includes('Payment: UPI'));
    await dialog.getByRole('button', { name: 'Close', exact: true }).click();
    await dialog.waitFor({ state: 'hidden', ...WAIT });
  } finally {
    await commandValue(server.url, 'settings_set_multiple', { settings: { business_mode: 'retail' } });
  }
});

// ---- a table order left open ------------------------------------------------------------

test('a sale whose table order cannot be closed is kept, and the cashier is told the table is still taken', async () => {
  await page.goto(new URL('#/billing?tableOrderId=987654', server.url).href);
  await page.reload();
  await page.getByTestId('billing-page').waitFor(WAIT);
  await card(ids.rice).waitFor(WAIT);
  await card(ids.rice).click();
  await cartLine(ids.rice).waitFor(WAIT);
  const salesBefore = rows(`SELECT COUNT(*) AS n FROM sales`)[0].n;
  await page.getByRole('button', { name: /^Charge / }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByRole('heading', { name: /^Receipt — / }).waitFor(WAIT);
  const notice = page.getByTestId('settle-failure');
  await notice.waitFor(WAIT);
  assert.match(await text(notice), /^Sale completed but the table could not be released: \S/);
  assert.equal(rows(`SELECT COUNT(*) AS n FROM sales`)[0].n, salesBefore + 1, 'the sale stands');
  await page.getByRole('dialog').getByRole('button', { name: 'New Sale' }).click();
  assert.equal(await cartLines().count(), 0, 'the bill is not left to be charged twice');
});

// ---- a refused sale ---------------------------------------------------------------------

test('a sale the numbering series refuses shows its message word for word and keeps the cart', async () => {
  await openBilling();
  await card(ids.rice).click();
  await card(ids.dal).click();
  await cartLine(ids.dal).waitFor(WAIT);
  const salesBefore = rows(`SELECT COUNT(*) AS n FROM sales`)[0].n;
  sqlRun(`DELETE FROM document_series WHERE doc_type = 'sales'`);

  await page.getByRole('button', { name: /^Charge / }).click();
  const pay = page.getByRole('dialog');
  await pay.getByRole('button', { name: 'Complete Sale' }).click();
  assert.equal(await text(pay.getByTestId('payment-error')), 'No numbering series is configured for sales.');
  assert.equal(await pay.getByRole('button', { name: 'Complete Sale' }).isEnabled(), true, 'it can be tried again');
  await pay.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await cartLines().count(), 2);
  assert.equal(rows(`SELECT COUNT(*) AS n FROM sales`)[0].n, salesBefore);
});
