// What grows with a shop's customers and its years of sales, written through SQL: the
// Parties list at 100,000 parties opens on its first rows, searches in the back end and
// draws only the rows in view; the ledger of one party among many sales shows its own
// entries and nobody else's, without fetching the shop's sales; Sales & Returns draws
// only the rows in view of both tabs and reaches every row's last button at 1024 px.
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { WAIT, eventually, openShop } from './catalogue_harness.mjs';
import { chooseByKeys } from './harness.mjs';

const PARTIES = 100000;
// Sales enough to bury one party's among others'; the sizes that would slow the suite
// belong to the screens bench.
const SALES = 5000;
const PAGE = 200;

let shop;
let page;
/** The replies of the page's calls since the last reset: command, arguments, rows and size. */
let replies = [];

before(async () => {
  shop = await openShop();
  page = shop.page;
  const user = shop.sql('SELECT id FROM users LIMIT 1')[0].id;
  // Parties by name in id order; every seventh a vendor, every thirteenth of type both.
  shop.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PARTIES}) ` +
      `INSERT INTO parties (name, mobile, type) SELECT printf('Party %06d', i), printf('98%08d', i), ` +
      `CASE WHEN i % 13 = 0 THEN 'both' WHEN i % 7 = 0 THEN 'vendor' ELSE 'customer' END FROM n`,
  );
  // A customers row for each of the first thousand parties (as the till makes them), and a
  // month of sales among them: every 50th sale is Party 000007's.
  shop.sql(
    `INSERT INTO customers (id, name, phone) SELECT id, name, mobile FROM parties WHERE id <= 1000;` +
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${SALES}) ` +
      `INSERT INTO sales (invoice_number, customer_id, user_id, subtotal, total, payment_method, created_at) ` +
      `SELECT printf('INV-%06d', i), CASE WHEN i % 50 = 0 THEN 7 ELSE 8 + i % 990 END, ${user}, 100, 100 + i % 50, 'cash', ` +
      `datetime('now', printf('-%d minutes', i * 8 + 30)) FROM n;` +
      // Five returns of the week against sales of other customers, and one of the party's.
      `INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, created_at) ` +
      `SELECT printf('CN-%04d', id), id, invoice_number, ${user}, 10, 0, 10, datetime(created_at, '+1 minute') FROM sales ` +
      `WHERE id IN (1, 2, 3, 4, 5, 100)`,
  );
  page.on('response', async (response) => {
    const url = response.url();
    if (!url.includes('/invoke/')) return;
    const command = decodeURIComponent(url.slice(url.indexOf('/invoke/') + 8));
    const into = replies;
    try {
      const text = await response.text();
      const body = JSON.parse(text);
      into.push({ command, args: response.request().postDataJSON(), rows: Array.isArray(body) ? body.length : -1, bytes: text.length });
    } catch {
      // a reply the page has let go of
    }
  });
});
after(async () => {
  await shop?.close();
});
beforeEach(() => {
  replies = [];
});

const partyRows = () => page.getByTestId('party-row');
const partyNames = () => partyRows().evaluateAll((els) => els.map((el) => el.dataset.party));

test('Parties at 100,000 parties shows its first rows, searches in the back end and draws only what is in view', async () => {
  await shop.goto('/parties');
  await page.locator('[data-testid="party-row"][data-party="Party 000001"]').waitFor(WAIT);
  const first = await partyNames();
  assert.deepEqual(first.slice(0, 3), ['Party 000001', 'Party 000002', 'Party 000003']);
  assert.ok(first.length < 100, `only the rows in view are drawn (${first.length})`);

  // Scrolled to the end, the last party is fetched and drawn, and still only a window of rows.
  const box = page.getByTestId('parties-scroll');
  await eventually(
    async () => {
      await box.evaluate((el) => el.scrollTo(0, el.scrollHeight));
      return page.locator(`[data-party="Party ${String(PARTIES).padStart(6, '0')}"]`).isVisible();
    },
    'the last party row',
    20000,
  );
  assert.ok((await partyRows().count()) < 100);

  // The search and the tab are asked of the back end.
  await page.getByPlaceholder('Search by name, phone, or GSTIN...').fill('9800099996');
  await eventually(async () => (await partyNames()).join() === 'Party 099996', 'the party found by its phone');
  await page.getByRole('tab', { name: 'Vendors', exact: true }).click();
  await eventually(async () => (await partyNames()).join() === 'Party 099996', 'a party of type both on the Vendors tab');
  await page.getByPlaceholder('Search by name, phone, or GSTIN...').fill('Party 09999');
  const vendors = shop
    .sql(`SELECT name FROM parties WHERE name LIKE 'Party 09999%' AND type IN ('vendor', 'both') ORDER BY name, id`)
    .map((r) => r.name);
  await eventually(async () => (await partyNames()).join() === vendors.join(), 'the vendors of the search');

  const lists = () => replies.filter((r) => r.command === 'parties_get_all');
  // A reply's body is read after the page has drawn it.
  await eventually(() => lists().some((r) => r.args.search === 'Party 09999' && r.args.partyType === 'vendor'), 'the searched page');
  for (const r of lists()) assert.ok(r.rows <= PAGE && r.args.limit <= PAGE, `a reply of ${r.rows} rows: ${JSON.stringify(r.args)}`);
  for (const r of replies) assert.ok(r.bytes < 1024 * 1024, `${r.command} answered ${r.bytes} bytes`);
});

test('the ledger of one party among the shop\u2019s sales shows its entries and nobody else\u2019s', async () => {
  await shop.goto('/reports');
  await page.getByRole('tab', { name: 'Party Ledger' }).click();
  await chooseByKeys(page, page.getByRole('combobox', { name: 'Select Party' }), 'Party 000007', 'Party 000007 (vendor)');
  // Its sales of the last 30 local days, and the return of one of them.
  const own = shop.sql(
    `SELECT invoice_number AS ref FROM sales WHERE customer_id = 7 ` +
      `AND created_at >= datetime(date('now', 'localtime', '-30 days'), 'utc') ORDER BY created_at`,
  );
  assert.ok(own.length > 10, `the party has sales in the range (${own.length})`);
  const ledger = page.getByTestId('ledger');
  // The table draws only the rows in view: scrolled through, its rows are gathered by
  // their place, the opening row first.
  const seen = new Map();
  let mostDrawn = 0;
  await eventually(
    async () => {
      const drawn = await ledger
        .getByTestId('ledger-row')
        .evaluateAll((rows) => rows.map((row) => [Number(row.dataset.index ?? -1), row.querySelectorAll('td')[2].textContent]));
      mostDrawn = Math.max(mostDrawn, drawn.length);
      for (const [index, ref] of drawn) seen.set(index, ref);
      await page.getByTestId('ledger-scroll').evaluate((box) => (box.scrollTop += box.clientHeight / 2));
      return seen.size === own.length + 2;
    },
    'the opening row, the sales and the return',
    20000,
  );
  assert.ok(mostDrawn < own.length + 2, `only the rows in view are drawn (${mostDrawn})`);
  const refs = [...seen.entries()].sort((a, b) => a[0] - b[0]).map(([, ref]) => ref);
  assert.equal(refs[0], '-');
  assert.deepEqual(
    refs.slice(1).filter((ref) => ref.startsWith('INV-')),
    own.map((r) => r.ref),
  );
  assert.deepEqual(
    refs.filter((ref) => ref.startsWith('CN-')),
    ['CN-0100'],
  );
  assert.ok(!refs.includes('CN-0001'), 'no other customer\u2019s return');

  // The shop's documents stay in the back end.
  for (const command of ['sales_get_all', 'sales_returns_get_all', 'purchase_returns_get_all', 'customers_get_all'])
    assert.ok(
      !replies.some((r) => r.command === command && r.args.limit === undefined && r.args.invoiceNumber === undefined),
      `no whole ${command}`,
    );
  // One page holds the whole range here, and the summary gives its count.
  const asked = replies.filter((r) => r.command === 'parties_get_ledger');
  assert.ok(asked.length > 0 && asked.every((r) => r.rows === own.length + 1 && r.args.limit === PAGE));
  assert.ok(replies.some((r) => r.command === 'parties_get_ledger_summary'));
});

test('Sales & Returns draws only the rows in view of both tabs and reaches every last button at 1024 px', async () => {
  await page.setViewportSize({ width: 1024, height: 700 });
  try {
    await shop.goto('/sales-history');
    const sales = page.getByTestId('sale-row');
    await sales.first().waitFor(WAIT);
    await eventually(async () => (await page.getByRole('tab', { name: /^Sales \(/ }).textContent()) === 'Sales (500)', 'the 500 newest');
    const drawn = await sales.count();
    assert.ok(drawn < 100, `only the sales in view are drawn (${drawn})`);
    // The last button of the first row is on screen once scrolled to, not cut off.
    const lastButton = sales.first().getByRole('button', { name: 'Sales Return' });
    await lastButton.scrollIntoViewIfNeeded();
    const box = await lastButton.boundingBox();
    assert.ok(box && box.x + box.width <= 1024, `the button ends at ${box && box.x + box.width}`);
    const hit = await lastButton.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return el.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
    });
    assert.ok(hit, 'nothing covers the button');

    await page.getByRole('tab', { name: /^Sales Returns \(/ }).click();
    await page.getByTestId('return-row').first().waitFor(WAIT);
    // The returns of the range, not every return ever made.
    assert.equal(await page.getByRole('tab', { name: /^Sales Returns \(/ }).textContent(), 'Sales Returns (6)');
    const returnsCall = replies.find((r) => r.command === 'sales_returns_get_all');
    assert.ok(returnsCall && returnsCall.args.from && returnsCall.args.limit === 500, JSON.stringify(returnsCall?.args));
    for (const r of replies) assert.ok(r.bytes < 1024 * 1024, `${r.command} answered ${r.bytes} bytes`);
  } finally {
    await page.setViewportSize({ width: 1400, height: 1000 });
  }
});

test('the Returns chip adds up every return of the range, beyond the 500 listed', async () => {
  const user = shop.sql('SELECT id FROM users LIMIT 1')[0].id;
  shop.sql(
    `INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, created_at) ` +
      `SELECT printf('CX-%04d', id), id, invoice_number, ${user}, 10, 0, 2.5 + id % 7, datetime('now', '-1 hour') FROM sales ` +
      `WHERE id BETWEEN 1000 AND 1699`,
  );
  const [{ count, total }] = shop.sql(
    `SELECT COUNT(*) AS count, printf('%.2f', SUM(total)) AS total FROM sales_returns ` +
      `WHERE created_at >= datetime(date('now', 'localtime', '-7 days'), 'utc')`,
  );
  assert.ok(count > 500, `more returns in the range than the list shows (${count})`);
  await shop.goto('/');
  await shop.goto('/sales-history');
  await page.getByTestId('chip-returns').waitFor(WAIT);
  await eventually(async () => (await page.getByTestId('chip-returns').textContent()) === `Returns: ₹${total}`, `the range's ${total}`);
  assert.equal(await page.getByRole('tab', { name: /^Sales Returns \(/ }).textContent(), 'Sales Returns (500)');
});

test('a ledger of 5,000 entries: End once shows its last entry, Home once its first, and the box is reached by keys', async () => {
  const user = shop.sql('SELECT id FROM users LIMIT 1')[0].id;
  // Party 000011's week of sales, a few minutes apart, among the month it already has.
  shop.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) ` +
      `INSERT INTO sales (invoice_number, customer_id, user_id, subtotal, total, payment_method, created_at) ` +
      `SELECT printf('BUSY-%05d', i), 11, ${user}, 100, 100, 'cash', datetime('now', printf('-%d minutes', i * 2 + 5)) FROM n`,
  );
  const own = shop.sql(
    `SELECT invoice_number AS ref FROM sales WHERE customer_id = 11 ` +
      `AND created_at >= datetime(date('now', 'localtime', '-30 days'), 'utc') ORDER BY created_at, id`,
  );
  assert.ok(own.length >= 5000, `the party's entries in the range (${own.length})`);
  await shop.goto('/reports');
  await page.getByRole('tab', { name: 'Party Ledger' }).click();
  await chooseByKeys(page, page.getByRole('combobox', { name: 'Select Party' }), 'Party 000011', 'Party 000011 (customer)');
  const box = page.getByRole('region', { name: 'Ledger entries' });
  await box.getByText(own[0].ref, { exact: true }).waitFor(WAIT);

  /** Whether the row of `ref` is drawn and wholly inside the box's view. */
  const inView = (ref) =>
    box.evaluate((scroller, wanted) => {
      const row = [...scroller.querySelectorAll('[data-testid="ledger-row"]')].find(
        (r) => r.querySelectorAll('td')[2]?.textContent === wanted,
      );
      if (!row) return false;
      const shown = scroller.getBoundingClientRect();
      const place = row.getBoundingClientRect();
      return place.top >= shown.top - 1 && place.bottom <= shown.bottom + 1;
    }, ref);

  // The box takes the focus from the keyboard, and one End reaches the last entry however
  // few pages are fetched yet; one Home the opening row and the first entry.
  await box.focus();
  await page.keyboard.press('End');
  await eventually(() => inView(own[own.length - 1].ref), `the last entry ${own[own.length - 1].ref} in view after one End`, 15000);
  await page.keyboard.press('Home');
  await eventually(() => inView(own[0].ref), `the first entry ${own[0].ref} in view after one Home`, 15000);
  assert.equal(await box.getByText('Opening Balance', { exact: true }).isVisible(), true);

  // Nothing serious for a reader of the ledger: the scrolling box included.
  await page.addScriptTag({ path: createRequire(import.meta.url).resolve('axe-core/axe.min.js') });
  const serious = await page.evaluate(async () => {
    const result = await window.axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical').map((v) => `${v.id} on ${v.nodes[0].target}`);
  });
  assert.deepEqual(serious, []);
});
