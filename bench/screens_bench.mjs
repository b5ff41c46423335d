// Every screen at shop scale in headless Chromium (1366×768), run by hand (not a test):
//
//   cd tests/e2e && node ../../bench/screens_bench.mjs [products] [runs] [sales] [parties]
//                                                   (100000, 5, 200000, 100000)
//   BENCH_LIMIT_MS: the longest any wait may take (60000); BENCH_SKIP: a pattern of the
//   names of screens to leave out.
//
// The catalogue, the parties, the sales (one party's 500 of them in the last 30 days,
// the ledger's range) and 5,000 sales returns of the last week are written straight into
// the database. Each screen is
// opened `runs` times from the profile screen, and for each opening it measures the time
// from the route change until the screen's first rows are drawn and every command it
// sent has answered; the largest /invoke/ reply of the opening (bytes as received, with
// its command); and the most product rows the page held at once (table rows, cards,
// picker options; and the party, sale and return rows). The pickers also time a search: from the last key typed to the first
// option drawn, less the picker's quiet time. Every wait has a time limit: a screen
// that does not come within it is reported as "timeout" and the bench goes on.
// After every screen has been opened at least twice it reads ostrivel-web's resident
// memory and the tab's JS heap, and it times products_get_all with a search text and
// limit 200 from outside over the bench's words. Last, the shop turns restaurant and F2 is
// timed to the dish field taking the focus once the table is chosen.
// The browser reaches the server through the pass-through of uncompressed_proxy.mjs.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, provisionShop, signInThroughPage, startServer } from '../tests/e2e/harness.mjs';
import { commandTime as commandTime_, startUncompressedProxy } from './uncompressed_proxy.mjs';

const PRODUCTS = Number(process.argv[2] ?? 100000);
const RUNS = Math.max(2, Number(process.argv[3] ?? 5));
const SALES = Number(process.argv[4] ?? 200000);
const PARTIES = Number(process.argv[5] ?? 100000);
const RETURNS = Math.min(5000, SALES);
// The party whose ledger is read: its customers row is the first.
const LEDGER_PARTY = 'Ledger Party';
// A busy trade customer: 20,000 bills in the ledger's range (about 55 a day over a year)
// and 200 returns of them, 20,200 entries.
const BUSY_PARTY = 'Busy Trader';
const BUSY_SALES = Number(process.env.BENCH_BUSY_SALES ?? 20000);
const BUSY_RETURNS = Math.floor(BUSY_SALES / 100);
const LIMIT_MS = Number(process.env.BENCH_LIMIT_MS ?? 60000); // the longest any wait may take
// Screens left out, by a pattern of their names (BENCH_SKIP='^inventory'): one that still
// fetches a whole list can take minutes a time at a million products.
const SKIP = process.env.BENCH_SKIP ? new RegExp(process.env.BENCH_SKIP) : null;
const PICKER_QUIET_MS = 250;
const LIST_QUIET_MS = 300; // the search boxes of the lists
const ADMIN = { username: 'bench', full_name: 'Bench Admin', password: 'bench-pass-1' };
const WORDS = ['Tea', 'Rice', 'Soap', 'Biscuit', 'Oil', 'Dal', 'Salt', 'Sugar', 'Atta', 'Ghee'];
// What counts as a product row in the page.
const PRODUCT_ROWS = [
  '[data-testid="product-row"]',
  '[data-testid="product-card"]',
  '[data-testid="level-card"]',
  '[data-testid="level-row"]',
  '[data-testid="low-row"]',
  '[data-testid="stock-valuation"] tbody tr',
  '[role="option"]',
  '[data-testid="party-row"]',
  '[data-testid="sale-row"]',
  '[data-testid="return-row"]',
  '[data-testid="credit-note-row"]',
  '[data-testid="ledger-row"]',
].join(', ');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function withLimit(promise, what, ms = LIMIT_MS) {
  let timer;
  const limit = new Promise((_, fail) => (timer = setTimeout(() => fail(new Error(`timed out: ${what}`)), ms)));
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

const server = await startServer();
const db = join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
const sql = (text) => execFileSync('sqlite3', ['-cmd', '.timeout 30000', db, text], { encoding: 'utf8', maxBuffer: 1 << 26 });

await provisionShop(server.url, { business: { business_name: 'Bench Stores', business_mode: 'retail' }, admin: ADMIN });
const began = Date.now();
sql(`PRAGMA cache_size = -262144;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO categories (name, sort_order) SELECT 'Category ' || i, i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS})
INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, unit,
                      stock_quantity, low_stock_threshold, track_inventory, is_raw_material)
SELECT printf('I%07d', i),
       printf('%s %07d', CASE i % 10 ${WORDS.map((w, k) => `WHEN ${k} THEN '${w}'`).join(' ')} END, i),
       printf('SKU-%07d', i), printf('89%011d', i), '2202', (i % 20) + 1, 10 + i % 90, 5 + i % 40, 18, 'pcs',
       i % 37, 10, CASE WHEN i % 50 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 100 = 7 THEN 1 ELSE 0 END
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO inventory_movements (product_id, type, quantity_change, reason, user_id, created_at)
SELECT 1 + (i * 37) % ${PRODUCTS}, 'adjustment', (i % 7) - 3, 'Count ' || i, (SELECT MIN(id) FROM users),
       datetime('now', '-' || (i % 60) || ' days')
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PARTIES})
INSERT INTO parties (name, mobile, type) SELECT printf('Party %07d', i), printf('9%09d', i),
       CASE WHEN i % 13 = 0 THEN 'both' WHEN i % 7 = 0 THEN 'vendor' ELSE 'customer' END FROM n;
INSERT INTO parties (name, mobile, type) VALUES ('${LEDGER_PARTY}', '9999999999', 'customer');
INSERT INTO customers (id, name, phone) VALUES (1, '${LEDGER_PARTY}', '9999999999');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO customers (name, phone) SELECT printf('Party %07d', i), printf('9%09d', i) FROM n;
INSERT INTO parties (name, mobile, type) VALUES ('${BUSY_PARTY}', '9888888888', 'customer');
INSERT INTO customers (id, name, phone) VALUES (5000, '${BUSY_PARTY}', '9888888888');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${SALES})
INSERT INTO sales (invoice_number, user_id, subtotal, tax_amount, total, payment_method, customer_id, created_at)
SELECT printf('B%07d', i), (SELECT MIN(id) FROM users), 100, 18, 118,
       CASE i % 3 WHEN 0 THEN 'cash' WHEN 1 THEN 'card' ELSE 'upi' END,
       CASE WHEN i % 365 < 30 AND i % 33 = 0 THEN 1 WHEN i % 4 = 0 THEN NULL ELSE 2 + i % 2000 END,
       datetime('now', '-' || (i % 365) || ' days', '-' || (i % 600) || ' minutes')
FROM n;
INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, gst_rate, line_total)
SELECT s.id, p.id, p.name, 1, 100, 18, 118 FROM sales s JOIN products p ON p.id = 1 + (s.id * 7919) % ${PRODUCTS};
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${BUSY_SALES})
INSERT INTO sales (invoice_number, user_id, subtotal, tax_amount, total, payment_method, customer_id, created_at)
SELECT printf('BT%07d', i), (SELECT MIN(id) FROM users), 100 + i % 50, 18, 118 + i % 50, 'card', 5000,
       datetime('now', '-' || (i % 29) || ' days', '-' || (i % 1400) || ' minutes')
FROM n;
INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, reason, created_at)
SELECT printf('BR%07d', s.id), s.id, s.invoice_number, s.user_id, 50, 9, 59, 'Damaged', s.created_at
FROM sales s WHERE s.customer_id = 5000 AND s.id % 100 = 0 LIMIT ${BUSY_RETURNS};
INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, reason, created_at)
SELECT printf('CN%07d', s.id), s.id, s.invoice_number, s.user_id, 100, 18, 118, 'Damaged', datetime('now', '-' || (s.id % 7) || ' days')
FROM sales s WHERE s.id % 365 < 7 LIMIT ${RETURNS};
INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, tax_amount, line_total)
SELECT r.id, si.id, si.product_id, si.product_name, 1, 100, 18, 118 FROM sales_returns r JOIN sale_items si ON si.sale_id = r.sale_id;
COMMIT;`);
console.log(
  `fixture: ${PRODUCTS} products, ${PARTIES} parties, ${SALES} sales, ${RETURNS} returns written in ${((Date.now() - began) / 1000).toFixed(0)} s`,
);

const commandTime = (name, args) => withLimit(commandTime_(server.url, name, args), name);
// The set-up outlasts the server's keep-alive: one call lets a stale connection go.
await commandTime('settings_get_all', {}).catch(() => {});
const searchTimes = [];
let searchBytes = 0;
for (let round = 0; round < RUNS; round += 1) {
  for (const word of WORDS) {
    const { ms, bytes } = await commandTime('products_get_all', { filters: { search: word.toLowerCase(), limit: 200 } });
    searchTimes.push(ms);
    searchBytes = Math.max(searchBytes, bytes);
  }
}

const proxy = await startUncompressedProxy(server.url);
const pageUrl = proxy.url;

const browser = await launchBrowser();
const page = await browser.context.newPage();
// A frozen tab answers nothing: no call into it waits past the limit.
const evaluate = (fn, arg) => withLimit(page.evaluate(fn, arg), 'the page to answer', LIMIT_MS + 5000);
await page.setViewportSize({ width: 1366, height: 768 });
// The page's own record of its commands and of the most product rows it held.
await page.addInitScript((rowsSelector) => {
  const state = { pending: 0, sent: 0, replies: [], maxRows: 0 };
  window.__bench = state;
  const original = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const url = typeof input === 'string' ? input : input.url;
    if (!url.includes('/invoke/')) return original(input, init);
    state.pending += 1;
    state.sent += 1;
    try {
      const response = await original(input, init);
      const bytes = (await response.clone().arrayBuffer()).byteLength;
      state.replies.push({ name: decodeURIComponent(url.split('/invoke/')[1]), bytes });
      return response;
    } finally {
      state.pending -= 1;
    }
  };
  const sample = () => {
    state.maxRows = Math.max(state.maxRows, document.querySelectorAll(rowsSelector).length);
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}, PRODUCT_ROWS);
await page.goto(pageUrl);
await withLimit(signInThroughPage(page, ADMIN.username, ADMIN.password, LIMIT_MS), 'sign-in');
const cdp = await browser.context.newCDPSession(page);
await cdp.send('Performance.enable');

/** Clears the page's record before an opening. */
const resetRecord = () =>
  evaluate(() => {
    window.__bench.replies = [];
    window.__bench.maxRows = 0;
    window.__bench.sent = 0;
  });
const record = () => evaluate(() => ({ replies: window.__bench.replies, maxRows: window.__bench.maxRows }));

/**
 * In the page: milliseconds from running `start` until `ready` holds and no command is
 * pending (for a route, once it has sent one), checked every frame; rejected past the
 * time limit.
 */
function timeUntil(start, ready, route = true) {
  return evaluate(
    ([startText, readyText, limit, needsCommand]) =>
      new Promise((resolve, reject) => {
        const isReady = new Function(`return (${readyText})`);
        const state = window.__bench;
        const t0 = performance.now();
        const check = () => {
          if (performance.now() - t0 > limit) return reject(new Error('timed out: ' + readyText));
          if (isReady() && (!needsCommand || state.sent > 0) && state.pending === 0) return resolve(performance.now() - t0);
          requestAnimationFrame(check);
        };
        new Function(startText)();
        requestAnimationFrame(check);
      }),
    [start, ready, LIMIT_MS, route],
  );
}

/** Waits, within the limit, until no command is pending. */
const settle = () => page.waitForFunction(() => window.__bench.pending === 0, null, { timeout: LIMIT_MS, polling: 50 }).catch(() => {});

/** From the profile screen (which reads no list) by route. */
async function fromQuietScreen() {
  await evaluate(() => (location.hash = '#/profile'));
  await page
    .getByRole('heading', { name: /profile/i })
    .first()
    .waitFor({ timeout: LIMIT_MS })
    .catch(() => {});
  await settle();
  await resetRecord();
}

const has = (selector) => `document.querySelector(${JSON.stringify(selector)}) !== null`;
const tabClick = (name) =>
  `[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith(${JSON.stringify(name)})).click()`;
const buttonClick = (name) =>
  `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(name)}).click()`;

/** A route, then optionally a tab or a button on it; `ready` says its first rows are drawn. */
function screen(name, hash, ready, then) {
  return {
    name,
    async open() {
      await fromQuietScreen();
      if (!then) return timeUntil(`location.hash = ${JSON.stringify(hash)}`, ready);
      // The route itself is not timed here: its own line times it.
      await evaluate((h) => (location.hash = h), hash);
      await page.waitForFunction(then.before, null, { timeout: LIMIT_MS, polling: 50 });
      if (then.prepare) await then.prepare();
      await settle();
      await resetRecord();
      return timeUntil(then.click, ready, false);
    },
  };
}

const picker = (label) => `[role="dialog"] input[aria-label=${JSON.stringify(label)}]`;
const screens = [
  screen('dashboard', '#/', `${has('[data-testid="stat-card"]')}`),
  screen('billing', '#/billing', has('[data-testid="product-card"]')),
  screen('products', '#/products', has('[data-testid="product-row"]')),
  screen('inventory: stock levels', '#/inventory', has('[data-testid="level-card"]')),
  screen('inventory: low stock', '#/inventory', has('[data-testid="low-row"]'), {
    before: `document.querySelectorAll('[role=tab]').length > 0`,
    click: tabClick('Low Stock'),
  }),
  screen('inventory: adjustments', '#/inventory', has('[data-testid="movements-scroll"]'), {
    before: `document.querySelectorAll('[role=tab]').length > 0`,
    click: tabClick('Adjustments'),
  }),
  screen('inventory: new adjustment dialog', '#/inventory', has('[role="dialog"]'), {
    before: `document.querySelectorAll('[role=tab]').length > 0`,
    prepare: () => page.getByRole('tab', { name: 'Adjustments' }).click({ timeout: LIMIT_MS }),
    click: buttonClick('New Adjustment'),
  }),
  screen('products: categories', '#/products', `document.querySelector('[role=tab][aria-selected=true]')?.textContent === 'Categories'`, {
    before: `document.querySelectorAll('[role=tab]').length > 0`,
    click: tabClick('Categories'),
  }),
  screen('purchases', '#/purchases', has('[role="tab"]')),
  screen('purchases: new purchase dialog', '#/purchases', has(picker('Product')), {
    before: `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'New Purchase')`,
    click: buttonClick('New Purchase'),
  }),
  // The order dialog is opened from the Purchase Orders tab.
  screen('purchases: new order dialog', '#/purchases', has(picker('Product')), {
    before: `document.querySelectorAll('[role=tab]').length > 0`,
    prepare: () => page.getByRole('tab', { name: 'Purchase Orders' }).click({ timeout: LIMIT_MS }),
    click: buttonClick('New Purchase Order'),
  }),
  screen('parties', '#/parties', has('[data-testid="party-row"]')),
  screen('sales & returns', '#/sales-history', has('[data-testid="sale-row"]')),
  screen('sales & returns: returns tab', '#/sales-history', has('[data-testid="return-row"]'), {
    before: has('[data-testid="sale-row"]'),
    click: tabClick('Sales Returns'),
  }),
  screen('sales & returns: credit notes tab', '#/sales-history', has('[data-testid="credit-note-row"]'), {
    before: has('[data-testid="sale-row"]'),
    click: tabClick('Credit Notes'),
  }),
  screen('products: add product dialog', '#/products', has('[role="dialog"] input'), {
    before: `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Add Product')`,
    click: buttonClick('Add Product'),
  }),
  // Last: a screen that holds the whole catalogue can leave the tab too busy for what follows.
  screen('reports: sales by day', '#/reports', has('[data-testid="sales-by-day"]')),
  ...['Top Products', 'Purchase Reports', 'Party Ledger', 'Inventory Reports'].map((tab) =>
    screen(
      `reports: ${tab.toLowerCase()}`,
      '#/reports',
      `document.querySelector('[role=tab][aria-selected=true]')?.textContent === ${JSON.stringify(tab)}`,
      {
        before: `document.querySelectorAll('[role=tab]').length > 0`,
        click: tabClick(tab),
      },
    ),
  ),
];
/** The purchase line picker: last key of a search to its first option, less the quiet time. */
async function pickerSearch(text) {
  await fromQuietScreen();
  await evaluate(() => (location.hash = '#/purchases'));
  await page.getByRole('button', { name: 'New Purchase', exact: true }).click({ timeout: LIMIT_MS });
  const input = page.getByRole('dialog').getByRole('combobox', { name: 'Product' }).first();
  await input.click({ timeout: LIMIT_MS });
  await settle();
  await resetRecord();
  await input.pressSequentially(text, { delay: 40, timeout: LIMIT_MS });
  // An option that holds the text: the list may show a hint before the answer comes.
  const ms = await evaluate(
    ([wanted, limit]) =>
      new Promise((resolve, reject) => {
        const t0 = performance.now();
        const check = () => {
          if (performance.now() - t0 > limit) return reject(new Error('timed out: picker options'));
          const options = [...document.querySelectorAll('[role="option"]')];
          if (options.some((option) => option.textContent.toLowerCase().includes(wanted))) return resolve(performance.now() - t0);
          requestAnimationFrame(check);
        };
        check();
      }),
    [text.toLowerCase(), LIMIT_MS],
  );
  await withLimit(page.keyboard.press('Escape'), 'Escape');
  await withLimit(page.keyboard.press('Escape'), 'Escape');
  return ms - PICKER_QUIET_MS;
}

/**
 * A list's search box: from the last key typed until every row drawn holds the text (and
 * one is drawn), less the box's quiet time.
 */
async function listSearch(hash, rowSelector, text, label = 'Search products') {
  await fromQuietScreen();
  await evaluate((h) => (location.hash = h), hash);
  const input = page.getByRole('textbox', { name: label }).first();
  await input.click({ timeout: LIMIT_MS });
  await page.waitForFunction((selector) => document.querySelector(selector) !== null, rowSelector, { timeout: LIMIT_MS, polling: 50 });
  await settle();
  await resetRecord();
  await input.pressSequentially(text, { delay: 40, timeout: LIMIT_MS });
  const ms = await evaluate(
    ([selector, wanted, limit]) =>
      new Promise((resolve, reject) => {
        const t0 = performance.now();
        const check = () => {
          if (performance.now() - t0 > limit) return reject(new Error('timed out: search rows'));
          const drawn = [...document.querySelectorAll(selector)];
          if (drawn.length > 0 && drawn.every((row) => row.textContent.toLowerCase().includes(wanted)))
            return resolve(performance.now() - t0);
          requestAnimationFrame(check);
        };
        check();
      }),
    [rowSelector, text.toLowerCase(), LIMIT_MS],
  );
  await input.fill('', { timeout: LIMIT_MS });
  await settle();
  return ms - LIST_QUIET_MS;
}

/**
 * A party's ledger: from choosing the party (by keys) until its first entries are drawn
 * (the rows come a page at a time as the table scrolls).
 */
async function ledgerOpen(party, typed) {
  await fromQuietScreen();
  await evaluate(() => (location.hash = '#/reports'));
  await page.getByRole('tab', { name: 'Party Ledger' }).click({ timeout: LIMIT_MS });
  const input = page.getByRole('combobox', { name: 'Select Party' });
  await input.click({ timeout: LIMIT_MS });
  await input.pressSequentially(typed, { delay: 20, timeout: LIMIT_MS });
  await page.getByRole('option', { name: `${party} (customer)` }).waitFor({ timeout: LIMIT_MS });
  await settle();
  await resetRecord();
  return timeUntil(
    `[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent === ${JSON.stringify(`${party} (customer)`)}).click()`,
    `document.querySelectorAll('[data-testid="ledger-row"]').length > 1`,
    false,
  );
}

/** The entries of a customer's ledger over the screen's first range (the last 31 local days). */
function ledgerEntries(customerId) {
  const own = `SELECT id FROM sales WHERE customer_id = ${customerId} AND status <> 'cancelled'`;
  const since = `datetime(date('now', 'localtime', '-30 days'), 'utc')`;
  return Number(
    sql(
      `SELECT (SELECT COUNT(*) FROM (${own}) o JOIN sales s ON s.id = o.id WHERE s.created_at >= ${since}) + ` +
        `(SELECT COUNT(*) FROM sales_returns WHERE sale_id IN (${own}) AND created_at >= ${since})`,
    ).trim(),
  );
}

/** F2 in a restaurant: from the key to the dish field focused, the table chosen by its name and Enter. */
async function orderDialogOpen() {
  await fromQuietScreen();
  // A quick waiter: F2, "T1", Enter, typed before the dialog is there (it keeps the keys).
  const ms = await timeUntil(
    `for (const key of ['F2', 'T', '1', 'Enter']) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))`,
    `(() => { const d = [...document.querySelectorAll('[role="dialog"] input')].find((i) => i.placeholder === 'Type and press Enter');
       return d !== undefined && document.activeElement === d; })()`,
    false,
  );
  await withLimit(page.keyboard.press('F2'), 'F2');
  return ms;
}

const rows = [];
/** Runs `measure` RUNS times; a run past the limit counts as a timeout. */
async function measureRuns(name, measure) {
  if (SKIP?.test(name)) return console.log(`${name}: left out (BENCH_SKIP)`);
  const times = [];
  let timeouts = 0;
  let largest = { bytes: 0, name: '' };
  let maxRows = 0;
  for (let i = 0; i < RUNS; i += 1) {
    try {
      times.push(await measure());
      await settle();
    } catch (error) {
      timeouts += 1;
      console.log(`${name}: ${error.message.split('\n')[0]}`);
    }
    const seen = await record().catch(() => ({ replies: [], maxRows: 0 }));
    for (const reply of seen.replies) if (reply.bytes > largest.bytes) largest = reply;
    maxRows = Math.max(maxRows, seen.maxRows);
    await withLimit(page.keyboard.press('Escape'), 'Escape').catch(() => {});
  }
  rows.push({ name, times, timeouts, largest, maxRows });
}

const reportsAt = screens.findIndex((s) => s.name.startsWith('reports:'));
for (const s of screens.slice(0, reportsAt)) await measureRuns(s.name, () => s.open());
await measureRuns('picker search "tea 000" (after quiet time)', () => pickerSearch('tea 000'));
await measureRuns('products search "tea 00009" (after quiet time)', () =>
  listSearch('#/products', '[data-testid="product-row"]', 'tea 00009'),
);
await measureRuns('billing search "tea 00009" (after quiet time)', () =>
  listSearch('#/billing', '[data-testid="product-card"]', 'tea 00009'),
);
await measureRuns('parties search "party 00099" (after quiet time)', () =>
  listSearch('#/parties', '[data-testid="party-row"]', 'party 00099', 'Search parties'),
);
for (const s of screens.slice(reportsAt)) await measureRuns(s.name, () => s.open());
await measureRuns(`reports: ledger of a party with ${ledgerEntries(1)} entries, from choosing it`, () =>
  ledgerOpen(LEDGER_PARTY, 'Ledger Par'),
);
await measureRuns(`reports: ledger of a party with ${ledgerEntries(5000)} entries, from choosing it`, () =>
  ledgerOpen(BUSY_PARTY, 'Busy Tra'),
);
// The tab's heap with the busy ledger drawn.
const ledgerHeapMb =
  (await withLimit(cdp.send('Performance.getMetrics'), 'the heap figures')).metrics.find((m) => m.name === 'JSHeapUsedSize').value /
  1024 /
  1024;

// The restaurant's order dialog at the same catalogue.
await commandTime('tables_create', { data: { name: 'T1', capacity: 4 } });
await commandTime('settings_set_multiple', { settings: { business_mode: 'restaurant', kot_enabled: 'false' } });
await page.reload();
await page.getByTestId('sidebar').waitFor({ timeout: LIMIT_MS });
await measureRuns('F2 order dialog to a focused dish field', () => orderDialogOpen());

const rssMb = () => {
  const status = readFileSync(`/proc/${server.pid}/status`, 'utf8');
  return Number(status.match(/^VmRSS:\s+(\d+) kB/m)[1]) / 1024;
};
const metrics = (await withLimit(cdp.send('Performance.getMetrics'), 'the heap figures')).metrics;
const heapMb = metrics.find((m) => m.name === 'JSHeapUsedSize').value / 1024 / 1024;

const kb = (bytes) => (bytes / 1024).toFixed(bytes < 10240 ? 1 : 0);
const ms = (x) => (x === undefined ? '—' : x.toFixed(0));
console.log(
  `\n${PRODUCTS} products, ${PARTIES} parties, ${SALES} sales, ${RETURNS} returns, ${RUNS} runs each; load ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`,
);
console.log('screen'.padEnd(44) + 'median ms'.padStart(10) + 'worst ms'.padStart(10) + '  largest reply'.padEnd(42) + 'rows');
for (const r of rows) {
  const largest = r.largest.bytes ? `${kb(r.largest.bytes)} KB ${r.largest.name}` : '—';
  console.log(
    r.name.padEnd(44) +
      (r.times.length ? ms(median(r.times)) : 'timeout').padStart(10) +
      (r.times.length ? ms(Math.max(...r.times)) : '—').padStart(10) +
      `  ${largest}`.padEnd(42) +
      String(r.maxRows) +
      (r.timeouts ? `   (${r.timeouts} of ${RUNS} timed out)` : ''),
  );
}
const mean = searchTimes.reduce((a, b) => a + b, 0) / searchTimes.length;
console.log(
  `products_get_all, a word and limit 200, from outside: mean ${mean.toFixed(1)} ms over ${searchTimes.length} calls, largest reply ${kb(searchBytes)} KB`,
);
console.log(`with the busy party's ledger drawn: tab JS heap ${ledgerHeapMb.toFixed(0)} MB`);
console.log(`after every screen opened ${RUNS} times: ostrivel-web resident ${rssMb().toFixed(0)} MB, tab JS heap ${heapMb.toFixed(0)} MB`);

await browser.close();
proxy.stop();
await server.stop();
