// How the catalogue screens behave with 100,000 products in headless Chromium: the
// time each long list takes to open, and the time a search takes to show its result
// once the search field's quiet time (300 ms) is over. Not a test: run it by hand,
//   OSTRIVEL_BUILD=build node bench/catalogue_screens_bench.mjs [products] [runs]
// and read the figures it prints (milliseconds; median and worst of the runs).
//
// The browser reaches the server through the pass-through of uncompressed_proxy.mjs.
// The first figures printed are the back end's own times for the big lists.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { launchBrowser, provisionShop, signInThroughPage, startServer } from '../tests/e2e/harness.mjs';
import { commandTime as commandTime_, startUncompressedProxy } from './uncompressed_proxy.mjs';

const PRODUCTS = Number(process.argv[2] ?? 100000);
const RUNS = Number(process.argv[3] ?? 5);
const QUIET_MS = 300;
const ADMIN = { username: 'bench', full_name: 'Bench Admin', password: 'bench-pass-1' };

const server = await startServer();
const db = join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
const sql = (text) => execFileSync('sqlite3', ['-cmd', '.timeout 10000', db, text], { encoding: 'utf8' });

await provisionShop(server.url, { business: { business_name: 'Bench Stores', business_mode: 'retail' }, admin: ADMIN });
const words = ['Tea', 'Rice', 'Soap', 'Biscuit', 'Oil', 'Dal', 'Salt', 'Sugar', 'Atta', 'Ghee'];
sql(`BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO categories (name, sort_order) SELECT 'Category ' || i, i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS})
INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, unit,
                      stock_quantity, low_stock_threshold)
SELECT printf('I%06d', i),
       printf('%s %06d', CASE i % 10 ${words.map((w, k) => `WHEN ${k} THEN '${w}'`).join(' ')} END, i),
       printf('SKU-%06d', i), printf('89%011d', i), '2202', (i % 10) + 1, 10 + i % 90, 5 + i % 40, 18, 'pcs',
       i % 37, 10
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO inventory_movements (product_id, type, quantity_change, reason, user_id, created_at)
SELECT 1 + (i * 37) % ${PRODUCTS}, 'adjustment', (i % 7) - 3, 'Count ' || i, (SELECT MIN(id) FROM users),
       datetime('now', '-' || (i % 60) || ' days')
FROM n;
COMMIT;`);

const commandTime = async (name, args) => {
  const { ms, bytes } = await commandTime_(server.url, name, args);
  return { ms: Math.round(ms), bytes };
};
// Writing 100,000 products (and their search grams) outlasts the server's keep-alive, so
// the connection the set-up left in the pool may be closed: one call to let it go.
await commandTime('settings_get_all', {}).catch(() => {});
for (const [name, args] of [
  ['products_get_all', { filters: {} }],
  ['products_get_all', { filters: { search: 'Tea 0123' } }],
  ['inventory_get_levels', {}],
]) {
  const { ms, bytes } = await commandTime(name, args);
  console.log(`back end: ${name} ${JSON.stringify(args)}: ${ms} ms, ${(bytes / 1e6).toFixed(1)} MB`);
}

const proxy = await startUncompressedProxy(server.url);
const pageUrl = proxy.url;

const browser = await launchBrowser();
const page = await browser.context.newPage();
await page.setViewportSize({ width: 1366, height: 768 });
await page.goto(pageUrl);
await signInThroughPage(page, ADMIN.username, ADMIN.password, 60000);

/** In the page: milliseconds from `start` until `done()` holds, checked after every DOM change and frame. */
async function timeUntil(startScript, doneScript, timeoutMs = 30000) {
  return page.evaluate(
    ([start, done, timeout]) =>
      new Promise((resolve, reject) => {
        const check = new Function(`return (${done})`);
        const began = performance.now();
        const timer = setTimeout(() => reject(new Error('timed out: ' + done)), timeout);
        const finish = () => {
          if (!check()) return false;
          // The result is on screen once the frame after it is drawn.
          requestAnimationFrame(() => {
            clearTimeout(timer);
            observer.disconnect();
            resolve(performance.now() - began);
          });
          return true;
        };
        const observer = new MutationObserver(() => void finish());
        observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
        new Function(start)();
        finish();
      }),
    [startScript, doneScript, timeoutMs],
  );
}

/** Milliseconds from the last keystroke of `text` to its result, less the quiet time. */
async function searchTime(placeholder, text, doneScript, resetScript) {
  const box = page.getByPlaceholder(placeholder);
  await box.fill('');
  await page.waitForFunction((reset) => new Function(`return (${reset})`)(), resetScript, { timeout: 30000, polling: 50 });
  await page.waitForTimeout(300);
  await box.focus();
  await page.evaluate((ph) => {
    window.__lastInput = 0;
    document.querySelector(`input[placeholder="${ph}"]`).addEventListener('input', () => (window.__lastInput = performance.now()));
  }, placeholder);
  await page.keyboard.type(text, { delay: 30 });
  const doneAt = await page.evaluate(
    ([done]) =>
      new Promise((resolve, reject) => {
        const check = new Function(`return (${done})`);
        const timer = setTimeout(() => reject(new Error('timed out: ' + done)), 30000);
        const finish = () => {
          if (!check()) return;
          observer.disconnect();
          requestAnimationFrame(() => {
            clearTimeout(timer);
            resolve(performance.now() - window.__lastInput);
          });
        };
        const observer = new MutationObserver(finish);
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        finish();
      }),
    [doneScript],
  );
  return doneAt - QUIET_MS;
}

const count = (testId) => `document.querySelector('[data-testid="${testId}"]')?.textContent`;
const shown = (selector) => `document.querySelectorAll('${selector}').length`;

const allProducts = `${count('list-count')} === '${PRODUCTS} products'`;

/** Where the time of the last product list went: server, transfer, and the page's own share. */
async function listBreakdown(total) {
  const t = await page.evaluate(() => {
    const e = performance
      .getEntriesByType('resource')
      .filter((r) => r.name.includes('/invoke/products_get_all'))
      .at(-1);
    return (
      e && { server: e.responseStart - e.requestStart, transfer: e.responseEnd - e.responseStart, end: e.responseEnd, start: e.startTime }
    );
  });
  if (!t) return '';
  return ` (reply ${Math.round(t.server)} ms to first byte + ${Math.round(t.transfer)} ms to last)`;
}

const scenarios = [
  {
    what: 'products: open the list',
    async run() {
      await page.goto(new URL('#/', pageUrl).href);
      await page.waitForTimeout(300);
      performanceNote = '';
      const ms = await timeUntil("location.hash = '#/products'", `${allProducts} && ${shown('[data-testid="product-row"]')} > 0`);
      performanceNote = await listBreakdown(ms);
      return ms;
    },
  },
  {
    what: 'products: search "Tea 0123" (10 rows)',
    async run() {
      return searchTime('Search products...', 'Tea 0123', `${count('list-count')} === '10 products'`, allProducts);
    },
  },
  {
    what: 'products: search "a" (most rows)',
    async run() {
      const expected = Number(
        sql(
          "SELECT COUNT(*) FROM products WHERE is_active = 1 AND (name LIKE '%a%' OR sku LIKE '%a%' OR barcode LIKE '%a%' OR item_code LIKE '%a%' OR hsn_code LIKE '%a%')",
        ).trim(),
      );
      return searchTime('Search products...', 'a', `${count('list-count')} === '${expected} products'`, allProducts);
    },
  },
  {
    what: 'inventory: open the stock levels (cards)',
    async run() {
      await page.goto(new URL('#/', pageUrl).href);
      await page.waitForTimeout(300);
      return timeUntil(
        "location.hash = '#/inventory'",
        `document.querySelector('[data-testid="figure-total"] [data-testid="figure-value"]')?.textContent === '${PRODUCTS}' && ${shown('[data-testid="level-card"]')} > 0`,
      );
    },
  },
  {
    what: 'inventory: search the levels "Rice 0456" (10 cards)',
    async run() {
      return searchTime(
        'Search...',
        'Rice 0456',
        `${shown('[data-testid="level-card"]')} === 10`,
        `${shown('[data-testid="level-card"]')} > 10`,
      );
    },
  },
  {
    what: 'inventory: table view of all levels',
    async run() {
      await page.getByPlaceholder('Search...').fill('');
      await page.waitForTimeout(600);
      return timeUntil('document.querySelector(\'[aria-label="Table view"]\').click()', `${shown('[data-testid="level-row"]')} > 0`);
    },
    after: async () => page.getByRole('button', { name: 'Card view' }).click(),
  },
  {
    what: 'inventory: open the low-stock list',
    async run() {
      return timeUntil(
        "[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith('Low Stock')).click()",
        `${shown('[data-testid="low-row"]')} > 0`,
      );
    },
    after: async () => page.getByRole('tab', { name: 'Stock Levels' }).click(),
  },
  {
    what: 'inventory: open the movement list (500 rows)',
    async run() {
      return timeUntil(
        "[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === 'Adjustments').click()",
        `${count('list-count')} === '500 records'`,
      );
    },
    after: async () => page.getByRole('tab', { name: 'Stock Levels' }).click(),
  },
];

let performanceNote = '';
const results = [];
try {
  for (const scenario of scenarios) {
    const times = [];
    for (let i = 0; i < RUNS; i += 1) {
      times.push(await scenario.run());
      if (scenario.after) await scenario.after();
      await page.waitForTimeout(400);
    }
    times.sort((a, b) => a - b);
    results.push({ what: scenario.what, median: Math.round(times[Math.floor(times.length / 2)]), worst: Math.round(times.at(-1)) });
    console.log(`${scenario.what}: median ${results.at(-1).median} ms, worst ${results.at(-1).worst} ms${performanceNote}`);
    performanceNote = '';
  }
} finally {
  await page.close();
  await browser.close();
  proxy.stop();
  await server.stop();
}
console.log(`\n${PRODUCTS} products, ${RUNS} runs each, viewport 1366x768, headless Chromium`);
console.table(results);
