// Till timing at shop scale, run by hand (not a test): the billing screen in headless
// Chromium against ostrivel-web with 100,000 products.
//
//   cd tests/e2e && node ../../bench/billing_timing.mjs [products] [rounds]   (100000, 20)
//
// Measures, each over `rounds` runs (median and worst):
//   open      a click on "Billing" in the side bar → the first product card drawn
//   cards     how many cards the grid has in the page once open (only those in view)
//   scan      Enter in the code field → the cart line on screen, for a code whose
//             suggestions have arrived (Enter, Qty takes the focus, Enter)
//   scan-fast the same straight after the code is typed, before its suggestions come
//             back (the barcode lookup finds it)
//   lookup    the back-end part: products_get_by_barcode and products_search_by_code
//             over the bridge, from the page (fetch to reply)
//   complete  "Complete Sale" → the receipt on screen, for a 20-line bill (card), with
//             and without a customer
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { commandValue, launchBrowser, provisionShop, signInThroughPage, startServer } from '../tests/e2e/harness.mjs';

const PRODUCTS = Number(process.argv[2] ?? 100000);
const ROUNDS = Number(process.argv[3] ?? 20);
const ADMIN = { username: 'owner', full_name: 'Timing Owner', password: 'owner-pass-1' };

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);
const report = (name, xs, budget) =>
  console.log(
    `${name.padEnd(34)} median ${median(xs).toFixed(1).padStart(7)} ms   worst ${worst(xs).toFixed(1).padStart(7)} ms` +
      (budget ? `   budget ${budget} ms: ${median(xs) <= budget ? 'met' : 'NOT met'}` : ''),
  );

const server = await startServer();
const browser = await launchBrowser();
try {
  await provisionShop(server.url, {
    business: { business_name: 'Timing Store', business_mode: 'retail', business_gstin: '29AAACR5055K1Z5', business_state_code: '29' },
    admin: ADMIN,
    settings: { gst_enabled: 'true', upi_id: 'timing@okaxis' },
  });
  await commandValue(server.url, 'parties_create', {
    data: { name: 'Timing Traders', mobile: '9800000001', gstin: '27AABCU9603R1ZM', state_code: '27' },
  });

  // The catalogue: 50 categories and the products, written straight into the database.
  const db = join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
  const started = Date.now();
  execFileSync('sqlite3', [
    '-cmd',
    '.timeout 10000',
    db,
    `BEGIN;
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
       INSERT INTO categories (name, sort_order) SELECT 'Category ' || i, i FROM n;
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS})
       INSERT INTO products (item_code, name, barcode, hsn_code, category_id, price, gst_rate, stock_quantity, track_inventory)
       SELECT printf('P%06d', i), printf('Product %06d %s', i, substr('RiceDalOilTeaSoapSaltMilk', 1 + (i % 7) * 3, 4)),
              printf('890%010d', i), printf('%04d', 1000 + i % 97), 1 + i % 50, 10 + (i % 500) * 1.25,
              CASE i % 4 WHEN 0 THEN 0 WHEN 1 THEN 5 WHEN 2 THEN 12 ELSE 18 END, 1000, 1
       FROM n;
     COMMIT;`,
  ]);
  console.log(`${PRODUCTS} products written in ${Date.now() - started} ms`);

  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  // In the page: runs `start`, then answers how long until `shown()` holds in the document
  // (dom) and until the frame that draws it has been painted (paint).
  await page.addInitScript(() => {
    window.__timeUntil = (start, shown) =>
      new Promise((done) => {
        let t0 = 0;
        const finish = () => {
          const dom = performance.now() - t0;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => done({ dom, paint: performance.now() - t0 })));
        };
        const observer = new MutationObserver(() => {
          if (shown()) finish();
        });
        observer.observe(document.body, { childList: true, subtree: true });
        t0 = performance.now();
        start();
      });
  });
  await page.goto(server.url);
  await signInThroughPage(page, ADMIN.username, ADMIN.password);

  // ---- opening the screen
  const opens = [];
  let cards = 0;
  for (let r = 0; r < Math.min(ROUNDS, 10); r++) {
    await page.goto(new URL('#/profile', server.url).href);
    await page.getByTestId('sidebar').waitFor();
    const ms = await page.evaluate(() => {
      const link = [...document.querySelectorAll('[data-testid="sidebar"] [role="button"]')].find(
        (el) => el.textContent.trim() === 'Billing',
      );
      return window.__timeUntil(
        () => link.click(),
        () => document.querySelector('[data-testid="product-card"]') !== null,
      );
    });
    opens.push(ms.paint);
    cards = await page.getByTestId('product-card').count();
  }
  report('open (side bar → first card)', opens, 1500);
  console.log(`cards in the page once open: ${cards} of ${PRODUCTS}`);

  // ---- scanning
  const codeInput = page.getByLabel('Item Code / Barcode');
  const scan = async (code, waitForSuggestions) => {
    await page
      .getByRole('button', { name: 'Clear', exact: true })
      .click()
      .catch(() => {});
    await codeInput.click();
    await codeInput.fill(code);
    if (waitForSuggestions) await page.getByTestId('code-selection').getByText('—').waitFor();
    return page.evaluate(() => {
      const input = document.activeElement;
      const qty = [...document.querySelectorAll('input')].find((el) => el.labels?.[0]?.textContent.startsWith('Qty'));
      const lines = () => document.querySelectorAll('[data-testid="cart-line"]').length;
      const before = lines();
      const enter = (el) => el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      // Enter in the code field; Enter in "Qty" as soon as it has the focus.
      qty.addEventListener('focus', () => enter(qty), { once: true });
      return window.__timeUntil(
        () => enter(input),
        () => lines() > before,
      );
    });
  };
  const scans = [];
  const fastScans = [];
  const scanDom = [];
  for (let r = 0; r < ROUNDS; r++) {
    const i = 1 + Math.floor(((r + 1) * 7919) % PRODUCTS);
    const timed = await scan(`P${String(i).padStart(6, '0')}`, true);
    scans.push(timed.paint);
    scanDom.push(timed.dom);
    fastScans.push((await scan(`890${String((i * 31) % PRODUCTS || 1).padStart(10, '0')}`, false)).paint);
  }
  report('scan (Enter → line in the page)', scanDom);
  report('scan (Enter → line shown)', scans, 50);
  report('scan-fast (barcode, no suggestions)', fastScans, 50);

  const lookups = await page.evaluate(async (count) => {
    const time = async (name, args) => {
      const t0 = performance.now();
      const res = await fetch('/invoke/' + name, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      await res.json();
      return performance.now() - t0;
    };
    const barcode = [];
    const prefix = [];
    for (let r = 0; r < 50; r++) {
      const i = 1 + ((r * 104729) % count);
      barcode.push(await time('products_get_by_barcode', { barcode: '890' + String(i).padStart(10, '0') }));
      prefix.push(await time('products_search_by_code', { code: 'P' + String(i).padStart(6, '0') }));
    }
    return { barcode, prefix };
  }, PRODUCTS);
  report('lookup products_get_by_barcode', lookups.barcode, 5);
  report('lookup products_search_by_code', lookups.prefix, 5);

  // ---- completing a 20-line bill
  const complete = async (withCustomer) => {
    await page.goto(new URL('#/billing', server.url).href);
    await page.reload();
    await page.getByTestId('product-card').first().waitFor();
    const cardsInView = page.getByTestId('product-card');
    for (let k = 0; k < 20; k++) await cardsInView.nth(k).click();
    if (withCustomer) {
      await page.getByLabel('Customer search').fill('Timing');
      await page.getByTestId('customer-suggestions').getByText('Timing Traders').click();
    }
    await page.getByRole('button', { name: /^Charge / }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Card', exact: true }).click();
    return page.evaluate(() => {
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Complete Sale');
      return window.__timeUntil(
        () => button.click(),
        () => document.querySelector('[data-testid="receipt-box"]') !== null,
      );
    });
  };
  const plain = [];
  const named = [];
  for (let r = 0; r < Math.min(ROUNDS, 10); r++) {
    plain.push((await complete(false)).paint);
    named.push((await complete(true)).paint);
  }
  report('complete, 20 lines (no customer)', plain, 300);
  report('complete, 20 lines (with customer)', named, 300);
} finally {
  await browser.close();
  await server.stop();
}
