// The dashboard and the reports screen through the page: three bills recorded the way the
// till sends them (one by card, one cancelled afterwards), a purchase with a purchase
// return and a sales return, and party totals; then the dashboard's cards, tables and
// stock overview, and the reports of the range with one party's ledger.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  callsOf,
  chooseByKeys,
  commandValue,
  keepScreenshot,
  launchBrowser,
  provisionShop,
  shopDbFile,
  signedInPage,
  startServer,
} from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'kiran', full_name: 'Kiran Patil', password: 'kirana-pass-1' };
const MEHTA = {
  name: 'Mehta Traders',
  mobile: '9822012345',
  gstin: '27AABCU9603R1ZM',
  state_code: '27',
  billing_address: '12 FC Road, Pune',
  type: 'both',
  opening_balance: 100,
};

let server;
let browser;
let page;
const ids = {};

function sql(statement) {
  return execFileSync('sqlite3', ['-cmd', '.timeout 5000', shopDbFile(server), statement], { encoding: 'utf8' }).trim();
}

/** One line of a bill as the till builds it: GST split within the state. */
function line(product, id, quantity) {
  const taxable = product.price * quantity;
  const tax = Math.round(taxable * product.gst_rate) / 100;
  return {
    product_id: id,
    item_code: product.item_code ?? null,
    product_name: product.name,
    hsn_code: product.hsn_code ?? null,
    quantity,
    unit_price: product.price,
    gst_rate: product.gst_rate,
    cess_rate: 0,
    cgst_amount: tax / 2,
    sgst_amount: tax / 2,
    igst_amount: 0,
    cess_amount: 0,
    discount: 0,
    taxable_amount: taxable,
    line_total: taxable + tax,
  };
}

/** A bill as the payment dialog sends it. */
function bill(items, paymentMethod, customerId = null) {
  const subtotal = items.reduce((s, i) => s + i.taxable_amount, 0);
  const tax = items.reduce((s, i) => s + i.cgst_amount + i.sgst_amount, 0);
  const total = subtotal + tax;
  return {
    data: {
      order_type: 'standard',
      customer_id: customerId,
      is_interstate: false,
      user_id: ids.admin,
      subtotal,
      tax_amount: tax,
      cgst_amount: tax / 2,
      sgst_amount: tax / 2,
      igst_amount: 0,
      cess_amount: 0,
      discount_amount: 0,
      discount_type: null,
      total,
      payment_method: paymentMethod,
      notes: null,
      items,
    },
  };
}

const PRODUCTS = {
  soap: {
    item_code: 'SP01',
    name: 'Soap',
    hsn_code: '3401',
    price: 30,
    cost_price: 20,
    gst_rate: 18,
    stock_quantity: 10,
    low_stock_threshold: 5,
    track_inventory: true,
  },
  rice: {
    item_code: 'RC01',
    name: 'Rice',
    hsn_code: '1006',
    price: 60,
    cost_price: 48,
    gst_rate: 5,
    stock_quantity: 0,
    low_stock_threshold: 5,
    track_inventory: true,
  },
  ghee: {
    item_code: 'GH01',
    name: 'Ghee',
    price: 300,
    cost_price: 250,
    gst_rate: 12,
    stock_quantity: 0,
    low_stock_threshold: 2,
    track_inventory: true,
  },
  pen: {
    item_code: 'PN01',
    name: 'Pen',
    price: 10,
    cost_price: 6,
    gst_rate: 0,
    stock_quantity: 7,
    low_stock_threshold: 5,
    track_inventory: false,
  },
};

before(async () => {
  server = await startServer();
  await provisionShop(server.url, {
    business: { business_name: 'Kiran Kirana', business_mode: 'retail', business_state_code: '27' },
    admin: ADMIN,
    settings: { currency_symbol: '₹', gst_enabled: 'true' },
  });
  ids.admin = Number(sql(`SELECT id FROM users WHERE username = '${ADMIN.username}'`));
  const toiletries = await commandValue(server.url, 'categories_create', { data: { name: 'Toiletries' } });
  for (const [key, product] of Object.entries(PRODUCTS)) {
    const data = key === 'soap' ? { ...product, category_id: toiletries } : product;
    ids[key] = await commandValue(server.url, 'products_create', { data });
  }
  ids.mehta = await commandValue(server.url, 'parties_create', { data: MEHTA });
  ids.rao = await commandValue(server.url, 'parties_create', { data: { name: 'Rao Stores', type: 'customer' } });
  ids.zero = await commandValue(server.url, 'parties_create', { data: { name: 'Zero Mart', type: 'customer' } });
  // The totals no document maintains, set as a shop's own figures would stand.
  sql(`UPDATE parties SET total_sales = 500, total_purchases = 800 WHERE id = ${ids.mehta}`);
  sql(`UPDATE parties SET total_sales = 1200 WHERE id = ${ids.rao}`);
  // Mehta's customers row, as the till makes it from the party.
  const customer = await commandValue(server.url, 'customers_create', {
    data: {
      name: MEHTA.name,
      phone: MEHTA.mobile,
      email: null,
      gstin: MEHTA.gstin,
      state_code: MEHTA.state_code,
      address: MEHTA.billing_address,
    },
  });

  // Three bills: cash for Mehta (2 soap, 70.80), card (1 soap, 35.40), and one for Mehta that is cancelled.
  const first = await commandValue(server.url, 'sales_create', bill([line(PRODUCTS.soap, ids.soap, 2)], 'cash', customer));
  await commandValue(server.url, 'sales_create', bill([line(PRODUCTS.soap, ids.soap, 1)], 'card'));
  const third = await commandValue(server.url, 'sales_create', bill([line(PRODUCTS.pen, ids.pen, 4)], 'cash', customer));
  sql(`UPDATE sales SET status = 'cancelled' WHERE id = ${third.id}`);
  ids.first = first;
  ids.third = third;

  // A purchase of 5 rice from Mehta (252.00), one soap returned from the first bill, then one rice sent back.
  const purchaseItem = {
    product_id: ids.rice,
    product_name: 'Rice',
    hsn_code: '1006',
    quantity: 5,
    unit_price: 48,
    gst_rate: 5,
    tax_amount: 12,
    line_total: 252,
  };
  ids.purchase = await commandValue(server.url, 'purchases_create', {
    data: { supplier_id: ids.mehta, user_id: ids.admin, subtotal: 240, tax_amount: 12, total: 252, items: [purchaseItem] },
  });
  const sold = await commandValue(server.url, 'sales_get_by_id', { id: first.id });
  ids.salesReturn = await commandValue(server.url, 'sales_returns_create', {
    saleId: first.id,
    userId: ids.admin,
    reason: 'Wrong fragrance',
    items: [{ sale_item_id: sold.items[0].id, product_id: ids.soap, quantity: 1 }],
  });
  ids.purchaseReturn = await commandValue(server.url, 'purchase_returns_create', {
    purchaseId: ids.purchase,
    userId: ids.admin,
    reason: 'Damaged bag',
    items: [{ product_id: ids.rice, product_name: 'Rice', hsn_code: '1006', quantity: 1, unit_price: 48, gst_rate: 5 }],
  });
  await commandValue(server.url, 'amc_create', {
    data: { party_id: ids.rao, product_service_name: 'RO purifier', start_date: '2020-01-01', end_date: '2099-12-31', amount: 1500 },
  });

  browser = await launchBrowser();
  page = await signedInPage(browser, server, ADMIN);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const cardValue = (label) => page.getByTestId('stat-card').filter({ hasText: label }).getByTestId('stat-value').innerText();

/** The rows of a table panel, each as its cells' texts. */
async function rowsOf(testId) {
  const rows = page.getByTestId(testId).locator('tbody tr');
  const out = [];
  for (let i = 0; i < (await rows.count()); i += 1) out.push(await rows.nth(i).locator('td').allInnerTexts());
  return out;
}

const two = (n) => String(n).padStart(2, '0');
const localToday = () => {
  const d = new Date();
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};

test('dashboard: the day, the counts, party totals, best sellers and the stock overview', async () => {
  await page.goto(new URL('#/', server.url).href);
  await page.getByRole('heading', { name: 'Dashboard' }).waitFor(WAIT);
  await page.getByText("Welcome back! Here's an overview of your store.").waitFor(WAIT);
  await page.getByTestId('payment-breakdown').waitFor(WAIT);
  // The cancelled bill counts in neither figure of the day.
  await page.waitForFunction(
    () => [...document.querySelectorAll('[data-testid="stat-card"]')].some((c) => c.textContent.includes('Active AMCs1')),
    null,
    WAIT,
  );
  const expected = {
    "Today's Sales": '₹106.20',
    'Total Orders': '2',
    'Low Stock Items': '2',
    Customers: '1',
    Receivables: '₹1200.00',
    Payables: '₹300.00',
    'Total Returns': '2',
    'Active AMCs': '1',
  };
  for (const [label, value] of Object.entries(expected)) assert.equal(await cardValue(label), value, label);
  const breakdown = await page.getByTestId('payment-breakdown').innerText();
  assert.match(breakdown, /Cash\s+₹70\.80\s+Card\s+₹35\.40\s+UPI\s+₹0\.00/);
  assert.match(await page.getByTestId('todays-stats').innerText(), /Total Tax\s+₹16\.20/);
  await keepScreenshot(page, 'dashboard-overview.png');

  await page.getByRole('tab', { name: 'Analytics' }).click();
  await page.getByTestId('sales-trend').waitFor(WAIT);
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="top-products"] tbody tr td').length > 1, null, WAIT);
  assert.deepEqual(await rowsOf('sales-trend'), [[localToday(), '2', '106.20', '53.10']]);
  const top = await rowsOf('top-products');
  assert.deepEqual(
    top.map((r) => r.slice(0, 3)),
    [['1', 'Soap', '3']],
    'the cancelled pen bill sold nothing',
  );
  // Zero Mart has bought nothing and Mehta ranks below Rao.
  assert.deepEqual(await rowsOf('top-customers'), [
    ['1', 'Rao Stores', '1200.00'],
    ['2', 'Mehta Traders', '500.00'],
  ]);
  // Soap 10 - 3 + 1 returned = 8 left; rice 5 - 1 = 4; the pen keeps its 7 (untracked).
  // Categories come in the order of their first product in the list (by name: Ghee first).
  // Rice 4, ghee 0 and the pen's 7 have no category: 4×60 + 7×10.
  assert.deepEqual(await rowsOf('sales-by-category'), [
    ['Uncategorized', '11', '310.00'],
    ['Toiletries', '8', '240.00'],
  ]);
  await keepScreenshot(page, 'dashboard-analytics.png');

  await page.getByRole('tab', { name: 'Inventory' }).click();
  const stockCards = await page.getByTestId('stock-card').getByTestId('stat-value').allInnerTexts();
  assert.deepEqual(stockCards, ['1', '1', '1'], 'soap in stock, rice low, ghee out');
  // Cost: soap 8×20 + rice 4×48 + pen 7×6 = 394; retail: 240 + 240 + 70 = 550.
  assert.match(
    await page.getByTestId('inventory-value').innerText(),
    /Total Cost Value\s+₹394\.00\s+Total Retail Value\s+₹550\.00\s+Potential Margin\s+₹156\.00/,
  );
  assert.deepEqual(await rowsOf('restock'), [
    ['Ghee', '0', '2'],
    ['Rice', '4', '5'],
  ]);
  const ghee = page.getByTestId('restock').locator('.MuiChip-root').first();
  assert.match(await ghee.getAttribute('class'), /colorError/);
  await keepScreenshot(page, 'dashboard-inventory.png');
});

test('reports: the range cards, purchases and vendors, and a party ledger with its running balance', async () => {
  const partyCalls = callsOf(page, 'parties_get_all');
  await page.goto(new URL('#/reports', server.url).href);
  await page.getByRole('heading', { name: 'Reports' }).waitFor(WAIT);
  const cards = page.getByTestId('card-total-sales').getByTestId('card-value');
  await page.waitForFunction(() => document.querySelector('[data-testid="card-total-sales"]')?.textContent.includes('106.20'), null, WAIT);
  assert.equal(await cards.innerText(), '₹106.20');
  assert.equal(await page.getByTestId('card-total-orders').getByTestId('card-value').innerText(), '2');
  assert.equal(await page.getByTestId('card-average-order').getByTestId('card-value').innerText(), '₹53.10');
  assert.deepEqual(await rowsOf('sales-by-day'), [[localToday(), '2', '106.20', '53.10']]);
  await keepScreenshot(page, 'dashboard-reports-sales.png');

  await page.getByRole('tab', { name: 'Purchase Reports' }).click();
  const number = sql(`SELECT purchase_number FROM purchases WHERE id = ${ids.purchase}`);
  assert.deepEqual(await rowsOf('purchases'), [[localToday(), number, 'Mehta Traders', '240.00', '12.00', '252.00']]);
  assert.deepEqual(await rowsOf('top-vendors'), [['1', 'Mehta Traders', '252.00']]);
  assert.deepEqual(await page.getByTestId('comparison').getByTestId('comparison-value').allInnerTexts(), [
    '₹106.20',
    '₹252.00',
    '₹-145.80',
  ]);

  await page.getByRole('tab', { name: 'Party Ledger' }).click();
  await page.getByText('Select a party to view their ledger').waitFor(WAIT);
  // Chosen by keys from the first matches of two letters; the screen never lists every party.
  await chooseByKeys(page, page.getByRole('combobox', { name: 'Select Party' }), 'Me', 'Mehta Traders (both)');
  // A slow machine may ask for the first letter alone before the second is typed.
  assert.ok(partyCalls.length > 0, 'the parties are searched');
  for (const args of partyCalls) {
    assert.ok(['M', 'Me'].includes(args.search), `a search of what was typed in ${JSON.stringify(args)}`);
    assert.deepEqual([args.partyType, args.limit], [null, 50]);
  }
  assert.equal(partyCalls.at(-1).search, 'Me');
  const ledger = page.getByTestId('ledger');
  await ledger.waitFor(WAIT);
  assert.equal(await page.getByTestId('opening-balance').innerText(), '₹100.00');
  const purchaseReturnNumber = ids.purchaseReturn.return_number;
  const salesReturnNumber = ids.salesReturn.return_number;
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="ledger-row"]').length === 5, null, WAIT);
  const rows = [];
  for (const row of await ledger.getByTestId('ledger-row').all()) rows.push(await row.locator('td').allInnerTexts());
  const today = localToday().split('-').reverse().join('/');
  const srTotal = ids.salesReturn.total.toFixed(2);
  const prTotal = ids.purchaseReturn.total.toFixed(2);
  const afterSale = 100 + 70.8;
  const afterPurchase = afterSale - 252;
  const afterSalesReturn = afterPurchase - ids.salesReturn.total;
  const afterPurchaseReturn = afterSalesReturn + ids.purchaseReturn.total;
  // The cancelled bill is not debited.
  assert.deepEqual(rows, [
    ['-', 'Opening Balance', '-', '-', '-', '100.00'],
    [today, 'Sale', ids.first.invoice_number, '70.80', '-', afterSale.toFixed(2)],
    [today, 'Purchase', number, '-', '252.00', afterPurchase.toFixed(2)],
    [today, 'Sales Return', salesReturnNumber, '-', srTotal, afterSalesReturn.toFixed(2)],
    [today, 'Purchase Return', purchaseReturnNumber, prTotal, '-', afterPurchaseReturn.toFixed(2)],
  ]);
  assert.ok(!rows.some((r) => r.includes(ids.third.invoice_number)));
  await keepScreenshot(page, 'dashboard-reports-ledger.png', { fullPage: true });

  // A range that ends before today: no document of today, whatever its kind.
  await page.getByLabel('To', { exact: true }).fill('2020-01-01');
  await ledger.getByTestId('empty-row').waitFor(WAIT);
  assert.equal(await ledger.getByTestId('ledger-row').count(), 1);
  assert.equal(await ledger.getByTestId('empty-row').innerText(), 'No transactions found for this party in the selected period');
  await page.waitForFunction(() => document.querySelector('[data-testid="card-total-sales"]')?.textContent.includes('0.00'), null, WAIT);
  assert.equal(await cards.innerText(), '₹0.00');
  assert.equal(await page.getByTestId('card-average-order').getByTestId('card-value').innerText(), '₹0.00');
});
