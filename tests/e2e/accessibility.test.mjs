// Every screen and the main dialogs checked by axe-core in both themes (any serious or
// critical violation fails) with no console error and no request but to the program, every
// screen scrolled to its last button at 1024 × 600, every listed row's actions in view at
// 1024 wide and every cell of the order book and of Sales & Returns readable beside them
// (and a long order's lines reached by keys), the tabs behind the screens and a sale's
// receipt and tax invoice checked too,
// and the keyboard between jobs: the skip link, the focus every screen opened from the side
// bar takes, the focus ring, a table taken and settled with the amount typed at once, and
// the setup wizard by keyboard alone.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import {
  callWhenReady,
  commandValue,
  keepScreenshot,
  launchBrowser,
  provisionShop,
  shopRows,
  signedInPage,
  startServer,
} from './harness.mjs';

const WAIT = { timeout: 15000 };
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const ADMIN = { username: 'asha', full_name: 'Asha Rao', password: 'admin-pass-1' };
const WCAG = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

const ROUTES = {
  retail: [
    '/',
    '/billing',
    '/products',
    '/products/:id',
    '/inventory',
    '/services',
    '/amc',
    '/parties',
    '/parties/:party',
    '/purchases',
    '/sales-history',
    '/reports',
    '/tasks',
    '/chats',
    '/apps',
    '/users',
    '/settings',
    '/profile',
    '/error',
  ],
  restaurant: ['/tables', '/orders', '/reports'],
};

let server;
let browser;
let page;
const ids = {};
const heard = { errors: [], requests: [] };

/** From now on: what the page logged as errors, and what it asked but the program or a window operation. */
function listen() {
  heard.errors.length = 0;
  heard.requests.length = 0;
  return () => ({
    errors: [...heard.errors],
    elsewhere: heard.requests.filter((url) => new URL(url).origin !== new URL(server.url).origin),
    windowOperations: heard.requests.filter((url) => decodeURIComponent(url).includes('/invoke/plugin:window|')),
  });
}

const call = (name, args) => commandValue(server.url, name, args);
const setSetting = (key, value) => call('settings_set', { key, value });

before(async () => {
  server = await startServer();
  await provisionShop(server.url, {
    business: { business_name: 'Rao Provisions', business_mode: 'retail' },
    admin: ADMIN,
    // With a UPI address the receipt carries its payment code, and is taller than a small window.
    settings: { gst_enabled: 'false', service_charge_rate: '', kot_enabled: 'false', upi_id: 'raoprovisions@okaxis' },
  });
  ids.product = await call('products_create', {
    data: { item_code: 'TEA', name: 'Masala Tea', price: 50, gst_rate: 0, stock_quantity: 3, low_stock_threshold: 5 },
  });
  // Every stock state shows: plenty, low (the tea) and none.
  await call('products_create', {
    data: { item_code: 'RICE', name: 'Sona Rice', price: 60, gst_rate: 0, stock_quantity: 40, low_stock_threshold: 5 },
  });
  await call('products_create', {
    data: { item_code: 'SALT', name: 'Rock Salt', price: 20, gst_rate: 0, stock_quantity: 0, low_stock_threshold: 5 },
  });
  ids.party = shopRows(server, "INSERT INTO parties (name, mobile) VALUES ('Kiran Stores', '9800011111') RETURNING id")[0].id;
  // Tasks in every status and priority, and contracts running, expiring soon, expired and to come.
  shopRows(
    server,
    `INSERT INTO tasks (title, status, priority, created_by) VALUES
       ('Count the shelves', 'pending', 'medium', 1), ('Call the supplier', 'in-progress', 'high', 1),
       ('Clean the counter', 'completed', 'low', 1);
     INSERT INTO amc_contracts (party_id, product_service_name, start_date, end_date, amount, status, escalation_enabled, escalation_rate) VALUES
       (${ids.party}, 'Water purifier', date('now', '-300 days'), date('now', '+10 days'), 1200, 'active', 1, 5),
       (${ids.party}, 'Air conditioner', date('now', '-30 days'), date('now', '+335 days'), 3000, 'active', 0, 0),
       (${ids.party}, 'Inverter', date('now', '-400 days'), date('now', '-35 days'), 900, 'expired', 0, 0),
       (${ids.party}, 'Weighing scale', date('now', '+10 days'), date('now', '+375 days'), 700, 'upcoming', 0, 0)`,
  );
  ids.t1 = await call('tables_create', { data: { name: 'T1', capacity: 4, floor: 'Main' } });
  ids.t2 = await call('tables_create', { data: { name: 'T2', capacity: 2, floor: 'Main' } });
  const userId = shopRows(server, "SELECT id FROM users WHERE username = 'asha'")[0].id;
  // T2 runs a bill of two teas, so its card shows a tally.
  await call('table_orders_save', {
    tableId: ids.t2,
    userId,
    items: [
      { product_id: ids.product, name: 'Masala Tea', code: 'TEA', price: 50, quantity: 2, gst_rate: 0, tax_regime: 'gst', is_bar: false },
    ],
  });
  // A sale of two teas, to be returned by keyboard.
  await call('sales_create', {
    data: {
      user_id: userId,
      subtotal: 100,
      tax_amount: 0,
      total: 100,
      payment_method: 'cash',
      items: [
        {
          product_id: ids.product,
          product_name: 'Masala Tea',
          quantity: 2,
          unit_price: 50,
          discount: 0,
          gst_rate: 0,
          taxable_amount: 100,
          line_total: 100,
        },
      ],
    },
  });
  // Counts at the shelves: more movements than the ledger's box shows at once.
  shopRows(
    server,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
     INSERT INTO inventory_movements (product_id, type, quantity_change, reason, user_id)
     SELECT ${ids.product}, 'adjustment', 0, 'Shelf count', ${userId} FROM n`,
  );
  browser = await launchBrowser();
  // What the page logs as an error and every address it asks, for the tests that look.
  browser.context.on('console', (message) => {
    if (message.type() === 'error') heard.errors.push(`${message.text()} (${message.location().url})`);
  });
  browser.context.on('weberror', (error) => heard.errors.push(String(error.error())));
  browser.context.on('request', (request) => heard.requests.push(request.url()));
  // Any mouse event at all is counted (the keyboard flows assert none), and the
  // commands under way, so a screen is checked once its data is in.
  await browser.context.addInitScript(() => {
    window.__mouse = 0;
    for (const type of ['mousedown', 'mouseup', 'pointerdown', 'pointerup']) {
      window.addEventListener(type, () => (window.__mouse += 1), true);
    }
    window.__inflight = 0;
    const fetchNow = window.fetch.bind(window);
    window.fetch = (...args) => {
      window.__inflight += 1;
      return fetchNow(...args).finally(() => (window.__inflight -= 1));
    };
  });
  page = await signedInPage(browser, server, ADMIN);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

let shown = { mode: 'retail', theme: 'light' };

/**
 * Opens `hash` in `mode` and `theme` (a reload only when they change, or when asked
 * for a `fresh` page with nothing of the screen before), and waits for its content and
 * every command it sent.
 */
async function openScreen(hash, { mode, theme, fresh = false }) {
  const path = hash.replace(':id', ids.product).replace(':party', ids.party);
  if (fresh || mode !== shown.mode || theme !== shown.theme) {
    await setSetting('business_mode', mode);
    await setSetting('theme_mode', theme);
    shown = { mode, theme };
    await page.goto(new URL('#' + path, server.url).href);
    await page.reload();
  } else {
    await page.evaluate((h) => (location.hash = h), path);
  }
  await page.getByTestId('sidebar').waitFor(WAIT);
  await page.waitForFunction(
    (h) =>
      location.hash === '#' + h &&
      window.__inflight === 0 &&
      (document.querySelector('main')?.innerText.trim().length ?? 0) > 0 &&
      document.querySelectorAll('main [role="progressbar"]:not([aria-valuenow])').length === 0,
    path,
    WAIT,
  );
}

/** The serious and critical violations axe-core finds on the page as it stands, one line each. */
async function violations(where, on = page) {
  if (!(await on.evaluate(() => 'axe' in window))) await on.addScriptTag({ path: AXE });
  // Colours are read once they have settled: a button just enabled fades from its disabled
  // shade for a quarter of a second, and a shade caught halfway is no colour the page shows.
  await on.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a instanceof CSSTransition)
        .map((a) => a.finished.catch(() => {})),
    ),
  );
  const found = await on.evaluate(async (tags) => {
    const result = await window.axe.run(document, { runOnly: tags });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(' ')) }));
  }, WCAG);
  return found
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${where}: ${v.id} (${v.impact}) on ${v.targets.slice(0, 3).join(', ')}`);
}

test('every screen in both themes has no serious or critical violation, and logs no error', async () => {
  const failures = [];
  const heardSince = listen();
  for (const [mode, routes] of Object.entries(ROUTES)) {
    for (const theme of ['light', 'dark']) {
      for (const route of routes) {
        const before = heard.errors.length;
        await openScreen(route, { mode, theme });
        failures.push(...(await violations(`${mode} ${theme} ${route}`)));
        failures.push(...heard.errors.slice(before).map((error) => `${mode} ${theme} ${route}: console error ${error}`));
        if (route === '/tables' || route === '/products/:id' || route === '/inventory') {
          await keepScreenshot(page, `${theme}-${route.split('/')[1]}.png`);
        }
      }
    }
  }
  assert.deepEqual(failures, []);
  // Served to a browser the page has no window to size, and no cloud server is configured.
  const { errors, elsewhere, windowOperations } = heardSince();
  assert.deepEqual(errors, [], 'no error while the screens were reloaded and opened');
  assert.deepEqual(windowOperations, []);
  assert.deepEqual(elsewhere, []);
});

/**
 * Opens every screen afresh at `viewport` and gathers what `look()` finds wrong on each,
 * named by its screen; the page is back at its usual size after.
 */
async function onEveryScreenAt(viewport, look) {
  const found = [];
  try {
    await page.setViewportSize(viewport);
    for (const [mode, routes] of Object.entries(ROUTES)) {
      for (const route of routes) {
        // A screen still loading leaves the one before it in the page for a moment.
        await openScreen(route, { mode, theme: shown.theme, fresh: true });
        found.push(...(await look(route)).map((name) => `${mode} ${route}: ${name}`));
      }
    }
  } finally {
    await page.setViewportSize({ width: 1366, height: 768 });
  }
  return found;
}

test('at 1024 × 600 every screen scrolls to each of its buttons, which a pointer then meets', async () => {
  const unreachable = await onEveryScreenAt({ width: 1024, height: 600 }, async (route) => {
    const missed = await page.evaluate(async () => {
      const pointerMeets = (control) => {
        const box = control.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return hit !== null && control.contains(hit);
      };
      const all = document.querySelectorAll('button:not([disabled]), [role="button"]:not([aria-disabled="true"]), a[href], [role="tab"]');
      // The skip link stands above the page until the keyboard reaches it.
      const controls = [...all].filter((control) => control.getClientRects().length > 0 && control.dataset.testid !== 'skip-to-content');
      const out = [];
      for (const control of controls) {
        if (pointerMeets(control)) continue;
        control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        await new Promise((scrolled) => requestAnimationFrame(() => requestAnimationFrame(scrolled)));
        if (!pointerMeets(control)) out.push((control.textContent || control.getAttribute('aria-label') || control.tagName).trim());
      }
      return { count: controls.length, out };
    });
    assert.ok(missed.count > 0, `${route} has buttons`);
    return missed.out;
  });
  assert.deepEqual(unreachable, []);
});

test('at 1024 wide with the side menu open, every action of every listed row is in view without scrolling sideways', async () => {
  const cut = await onEveryScreenAt({ width: 1024, height: 768 }, async () => {
    const missed = await page.evaluate(() => {
      const main = document.querySelector('main').getBoundingClientRect();
      const out = [];
      for (const button of document.querySelectorAll('main tbody tr button')) {
        const box = button.getBoundingClientRect();
        if (box.width === 0 || box.top > innerHeight) continue;
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        const inView = box.left >= main.left && box.right <= innerWidth && hit !== null && button.contains(hit);
        if (!inView) out.push((button.getAttribute('aria-label') || button.textContent).trim());
      }
      return out;
    });
    return [...new Set(missed)];
  });
  assert.deepEqual(cut, []);
});

/**
 * The text of every cell of the tables in view that a person cannot read where it stands:
 * covered (by the actions pinned at the table's edge, or cut off by its box) or cut with
 * an ellipsis, each as "cell text: why".
 */
function unreadableCells() {
  return page.evaluate(() => {
    const out = [];
    for (const cell of document.querySelectorAll('main table th, main table td')) {
      const text = cell.innerText.trim();
      const box = cell.getBoundingClientRect();
      if (cell.colSpan > 1 || text === '' || box.width === 0 || box.top < 0 || box.bottom > innerHeight) continue;
      const cut = [cell, ...cell.querySelectorAll('*')].some(
        (el) => getComputedStyle(el).textOverflow === 'ellipsis' && el.scrollWidth > el.clientWidth,
      );
      if (cut) out.push(`${text}: cut with an ellipsis`);
      // Each piece of its text meets the pointer at both of its ends on the cell itself.
      const range = document.createRange();
      range.selectNodeContents(cell);
      const covered = [...range.getClientRects()]
        .filter((piece) => piece.width >= 2)
        .some((piece) =>
          [piece.left + 1, piece.right - 1].some((x) => {
            const hit = document.elementFromPoint(x, piece.top + piece.height / 2);
            return hit === null || !cell.contains(hit);
          }),
        );
      if (covered) out.push(`${text}: covered`);
    }
    return out;
  });
}

test('at 1024 × 600 with the side menu open, every cell of Orders and Sales & Returns reads beside the actions at the edge', async () => {
  const userId = shopRows(server, "SELECT id FROM users WHERE username = 'asha'")[0].id;
  // A second running table with more lines than its order view shows at once.
  const t3 = await call('tables_create', { data: { name: 'T3', capacity: 6, floor: 'Main' } });
  const items = Array.from({ length: 18 }, (_, i) => ({
    product_id: ids.product,
    name: `Masala Tea ${i + 1}`,
    code: 'TEA',
    price: 50,
    quantity: 1,
    gst_rate: 0,
    tax_regime: 'gst',
    is_bar: false,
  }));
  const orderId = await call('table_orders_save', { tableId: t3, userId, items });
  const found = [];
  await page.setViewportSize({ width: 1024, height: 600 });
  try {
    for (const [mode, route, tab] of [
      ['restaurant', '/orders', null],
      ['retail', '/sales-history', /^Sales \(/],
      ['retail', '/sales-history', /^Sales Returns/],
    ]) {
      await openScreen(route, { mode, theme: 'light', fresh: true });
      const menu = await page.getByTestId('sidebar').evaluate((el) => el.getBoundingClientRect().width);
      assert.ok(menu >= 200, `${route}: the side menu is open (${menu} px)`);
      if (tab) await page.getByRole('tab', { name: tab }).click();
      await page.locator('main tbody tr').first().waitFor(WAIT);
      found.push(...(await unreadableCells()).map((why) => `${route}${tab ? ' ' + tab.source : ''}: ${why}`));
    }
    // The running tables show every one of their actions.
    await openScreen('/orders', { mode: 'restaurant', theme: 'light', fresh: true });
    const t3Row = page.getByTestId('order-row').filter({ has: page.getByRole('cell', { name: 'T3', exact: true }) });
    assert.equal(await t3Row.getByRole('button').count(), 5);
    // What was on the long order: its lines scroll in a box the keyboard reaches.
    await t3Row.getByRole('button', { name: 'What was on this order' }).click();
    const view = page.getByRole('dialog');
    await view.getByText('Masala Tea 18').waitFor(WAIT);
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'), null, WAIT);
    const scrolls = await view.evaluate((dialog) =>
      [...dialog.querySelectorAll('*')].some(
        (el) => el.scrollHeight > el.clientHeight + 1 && ['auto', 'scroll'].includes(getComputedStyle(el).overflowY),
      ),
    );
    assert.ok(scrolls, 'the lines scroll at 600 px high');
    found.push(...(await violations('order view at 1024 × 600')));
    await page.keyboard.press('Escape');
    await view.waitFor({ state: 'detached', ...WAIT });
  } finally {
    await page.setViewportSize({ width: 1366, height: 768 });
    await call('table_orders_close', { orderId, status: 'cancelled', saleId: null, reason: null });
  }
  assert.deepEqual(found, []);
});

test('the sign-in card and its refusal in both themes have no serious or critical violation', async () => {
  const failures = [];
  const heardSince = listen();
  try {
    for (const theme of ['light', 'dark']) {
      await setSetting('theme_mode', theme);
      // A new tab keeps no session: it opens on the card.
      const card = await browser.context.newPage();
      await card.goto(new URL('#/login', server.url).href);
      await card.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
      failures.push(...(await violations(`sign-in ${theme}`, card)));
      await card.getByRole('button', { name: 'Sign In' }).click();
      await card.getByRole('alert').waitFor(WAIT);
      failures.push(...(await violations(`sign-in refused ${theme}`, card)));
      await card.close();
    }
  } finally {
    await setSetting('theme_mode', shown.theme);
  }
  assert.deepEqual(failures, []);
  // The card asks for no fitting of a window a browser does not have.
  assert.deepEqual(heardSince().windowOperations, []);
});

test('the main dialogs in both themes have no serious or critical violation', async () => {
  const failures = [];
  const dialog = () => page.getByRole('dialog');
  const check = async (where) => {
    await dialog().waitFor(WAIT);
    // The opening transitions over, colours are as they stay.
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'), null, WAIT);
    failures.push(...(await violations(where)));
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached', ...WAIT });
  };
  const dialogs = [
    ['retail', '/products', 'Add Product'],
    ['retail', '/parties', 'Add Party'],
    ['retail', '/users', 'Add User'],
    ['retail', '/purchases', 'New Purchase'],
  ];
  for (const theme of ['light', 'dark']) {
    for (const [mode, route, button] of dialogs) {
      await openScreen(route, { mode, theme });
      await page.getByRole('button', { name: button, exact: true }).press('Enter');
      await check(`${theme} ${button}`);
    }
    await openScreen('/sales-history', { mode: 'retail', theme });
    await page.getByRole('tab', { name: /^Sales Returns/ }).press('Enter');
    await page.getByRole('button', { name: 'New Sales Return' }).press('Enter');
    await check(`${theme} New Sales Return`);

    await openScreen('/tables', { mode: 'restaurant', theme });
    await page.keyboard.press('F2');
    await page.getByRole('dialog').getByLabel('Table', { exact: true }).and(page.locator(':focus')).waitFor(WAIT);
    await check(`${theme} order dialog`);
  }
  assert.deepEqual(failures, []);
});

test('the tabs behind the screens and the documents of a sale in both themes, at 1024 × 600, have no serious or critical violation', async () => {
  const failures = [];
  await page.setViewportSize({ width: 1024, height: 600 });
  try {
    const tabs = [
      ['retail', '/inventory', /^Low Stock/],
      ['retail', '/inventory', 'Adjustments'],
      ['restaurant', '/reports', 'Menu'],
      ['restaurant', '/reports', 'Tables'],
      ['restaurant', '/reports', 'Kitchen vs Billing'],
    ];
    for (const theme of ['light', 'dark']) {
      for (const [mode, route, name] of tabs) {
        await openScreen(route, { mode, theme });
        await page.getByRole('tab', { name }).press('Enter');
        await page.waitForFunction(() => window.__inflight === 0, null, WAIT);
        failures.push(...(await violations(`${mode} ${theme} ${route} tab ${name}`)));
      }

      // A sale of one rice: its receipt, then its tax invoice.
      await openScreen('/billing', { mode: 'retail', theme });
      const rice = page.getByTestId('product-card').filter({ hasText: 'Sona Rice' });
      await rice.click();
      await page.getByTestId('cart-line').waitFor(WAIT);
      await page.keyboard.press('F12');
      await page.getByRole('button', { name: 'Complete Sale' }).press('Enter');
      await page.getByTestId('receipt-title').waitFor(WAIT);
      failures.push(...(await violations(`${theme} receipt`)));
      await page.getByRole('button', { name: 'Print Invoice (A4/A5)' }).press('Enter');
      await page.getByTestId('receipt-title').waitFor({ state: 'detached', ...WAIT });
      await page.getByRole('dialog').waitFor(WAIT);
      failures.push(...(await violations(`${theme} invoice preview`)));
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached', ...WAIT });
    }
  } finally {
    await page.setViewportSize({ width: 1366, height: 768 });
  }
  assert.deepEqual(failures, []);
});

test('a table taken and settled by keyboard alone, the cash typed at once', async () => {
  await openScreen('/tables', { mode: 'restaurant', theme: 'light' });
  await page.getByTestId('table-card').first().waitFor(WAIT);
  await page.evaluate(() => (window.__mouse = 0));
  let keys = 0;
  const press = async (key) => {
    keys += 1;
    await page.keyboard.press(key);
  };
  const type = async (text) => {
    for (const ch of text) await press(ch);
  };
  const focused = (locator) => locator.and(page.locator(':focus'));
  const order = page.getByRole('dialog').filter({ has: page.getByTestId('order-title') });

  await press('F2');
  await focused(order.getByLabel('Table', { exact: true })).waitFor(WAIT);
  await type('T1');
  await page.getByRole('option', { name: 'T1', exact: true }).waitFor(WAIT);
  await press('Enter');
  const dish = order.getByLabel('Dish name or code');
  await focused(dish).waitFor(WAIT);
  await type('2 TEA');
  await page
    .getByRole('option', { name: /Masala Tea/ })
    .first()
    .waitFor(WAIT);
  await press('Enter');
  await order.getByText('Masala Tea').first().waitFor(WAIT);
  // Tab on to Settle, however many stops lie between.
  const settleButton = order.getByRole('button', { name: 'Settle', exact: true });
  for (let tabs = 0; !(await settleButton.evaluate((el) => el === document.activeElement)); tabs += 1) {
    assert.ok(tabs < 20, 'Settle is reached by Tab');
    await press('Tab');
  }
  // Enter, the amount and Enter again, all before the settle dialog has even opened.
  await press('Enter');
  await type('500');
  await press('Enter');

  const receipt = page.getByTestId('receipt-title');
  await receipt.waitFor(WAIT);
  const [sale] = shopRows(
    server,
    "SELECT total, payment_method, payment_status FROM sales WHERE order_type = 'dine_in' ORDER BY id DESC LIMIT 1",
  );
  assert.deepEqual(sale, { total: 100, payment_method: 'cash', payment_status: 'completed' });
  // The cash typed at once is on the receipt with its change, not the exact amount.
  const shown = await page.getByTestId('receipt-box').innerText();
  assert.match(shown, /500\.00/);
  assert.match(shown, /400\.00/);
  assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse event');
  console.log(`# keys from the tables page to the receipt: ${keys}`);
  await press('Escape');
  await receipt.waitFor({ state: 'detached', ...WAIT });
});

test('Skip to content leads the page, a screen opened from the side bar takes the focus, the focus ring shows', async () => {
  for (const theme of ['light', 'dark']) {
    await openScreen('/', { mode: 'retail', theme });
    await page.evaluate(() => {
      window.__mouse = 0;
      document.activeElement?.blur();
    });
    await page.keyboard.press('Tab');
    const skip = page.getByRole('link', { name: 'Skip to content' });
    assert.ok(await skip.evaluate((el) => el === document.activeElement), 'the first Tab reaches the skip link');
    assert.ok(await skip.isVisible(), 'the focused skip link shows');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('main').contains(document.activeElement));

    // Tab to the side bar's Products entry, open it with Enter: the focus goes into the screen.
    const entry = page.getByTestId('sidebar').getByRole('button', { name: 'Products' });
    await entry.focus();
    const ring = await entry.evaluate((el) => {
      const style = getComputedStyle(el);
      return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), colour: style.outlineColor };
    });
    assert.equal(ring.style, 'solid', `${theme}: the focused entry has a ring`);
    assert.ok(ring.width >= 2, `${theme}: the ring is at least 2 px wide`);
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'Products' }).waitFor(WAIT);
    await page.waitForFunction(() => document.querySelector('main').contains(document.activeElement), null, WAIT);
    const first = await page.evaluate(() => {
      const all = [...document.querySelectorAll('main input, main button, main [tabindex]:not([tabindex="-1"])')];
      return all.find((el) => el.getClientRects().length > 0) === document.activeElement;
    });
    assert.ok(first, `${theme}: the focus is on the screen's first control`);
    assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse event');
  }
});

test('every screen opened from the side bar by Enter takes the focus', async () => {
  const left = [];
  for (const mode of ['retail', 'restaurant']) {
    await openScreen('/', { mode, theme: 'light' });
    const entries = page.getByTestId('sidebar-list').getByRole('button');
    const names = (await entries.allTextContents()).map((name) => name.trim());
    assert.ok(names.length >= 8, `${mode}: the side bar lists its screens (${names.join(', ')})`);
    for (const name of names) {
      const entry = page.getByTestId('sidebar').getByRole('button', { name, exact: true });
      await entry.focus();
      await entry.press('Enter');
      const moved = await page
        .waitForFunction(() => document.querySelector('main').contains(document.activeElement), null, WAIT)
        .then(
          () => true,
          () => false,
        );
      if (!moved) left.push(`${mode}: ${name}`);
    }
  }
  assert.deepEqual(left, [], 'screens that left the focus in the side bar');
});

test('a sales return by keyboard: each step starts in its first field and Enter goes on', async () => {
  const [{ invoice_number: invoice }] = shopRows(server, 'SELECT invoice_number FROM sales ORDER BY id LIMIT 1');
  await openScreen('/sales-history', { mode: 'retail', theme: 'light' });
  await page.evaluate(() => (window.__mouse = 0));
  const dialog = page.getByRole('dialog');
  const isFocused = (locator) => locator.evaluate((el) => el === document.activeElement);
  const focused = (locator) => locator.and(page.locator(':focus')).waitFor(WAIT);
  await page.getByRole('tab', { name: /^Sales Returns/ }).press('Enter');
  await page.getByRole('button', { name: 'New Sales Return' }).press('Enter');
  await focused(dialog.getByLabel('Search by invoice number or customer name'));
  await page.keyboard.type(invoice);
  await page.keyboard.press('Enter');
  const choose = dialog.getByRole('row').filter({ hasText: invoice }).getByRole('button', { name: 'Select', exact: true });
  await choose.waitFor(WAIT);
  for (let tabs = 0; !(await isFocused(choose)); tabs += 1) {
    assert.ok(tabs < 10, 'the sale is reached by Tab');
    await page.keyboard.press('Tab');
  }
  await page.keyboard.press('Enter');
  // Every returnable line comes chosen: Enter goes on with it.
  await focused(dialog.getByRole('checkbox', { name: 'Return Masala Tea' }));
  await page.keyboard.press('Enter');
  await focused(dialog.getByRole('combobox', { name: 'Reason for Return' }));
  await page.keyboard.press('Enter');
  await page.getByRole('option', { name: 'Defective' }).and(page.locator(':focus')).waitFor(WAIT);
  await page.keyboard.press('Enter');
  await page.getByRole('listbox').waitFor({ state: 'detached', ...WAIT });
  await focused(dialog.getByRole('combobox', { name: 'Reason for Return' }));
  await page.keyboard.press('Enter');
  await focused(dialog.getByRole('button', { name: 'Process Return' }));
  await page.keyboard.press('Enter');
  await dialog.filter({ hasText: 'New Sales Return' }).waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(shopRows(server, 'SELECT reason, total FROM sales_returns'), [{ reason: 'Defective', total: 100 }]);
  assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse event');
});

test('the setup wizard by keyboard: each step starts in its first field and Enter goes on', async () => {
  const fresh = await startServer();
  const wizardPage = await browser.context.newPage();
  try {
    await callWhenReady(fresh.url, 'settings_get', { key: 'setup_completed' });
    await wizardPage.goto(fresh.url);
    const wizard = wizardPage.getByTestId('setup-wizard');
    const focused = (locator) => locator.and(wizardPage.locator(':focus')).waitFor(WAIT);
    await focused(wizard.getByTestId('business-type-retail').getByRole('button'));
    await wizardPage.keyboard.press('Tab');
    await focused(wizard.getByTestId('business-type-restaurant').getByRole('button'));
    await wizardPage.keyboard.press('Enter');
    await focused(wizard.getByLabel('Business Name', { exact: true }));
    await wizardPage.keyboard.type('Annapurna Mess');
    await wizardPage.keyboard.press('Enter');
    await focused(wizard.getByTestId('gst-yes').getByRole('button'));
    await wizardPage.keyboard.press('Tab');
    await wizardPage.keyboard.press('Enter');
    await focused(wizard.getByLabel('Username', { exact: true }));
    await wizardPage.keyboard.type('meera');
    await wizardPage.keyboard.press('Tab');
    await wizardPage.keyboard.type('Meera Shetty');
    await wizardPage.keyboard.press('Tab');
    await wizardPage.keyboard.type('mess-pass-1');
    await wizardPage.keyboard.press('Enter');
    await wizardPage.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
    assert.equal(await wizardPage.evaluate(() => window.__mouse), 0, 'no mouse event');
    const stored = shopRows(
      fresh,
      "SELECT key, value FROM settings WHERE key IN ('business_name', 'business_mode', 'gst_enabled') ORDER BY key",
    );
    assert.deepEqual(stored, [
      { key: 'business_mode', value: 'restaurant' },
      { key: 'business_name', value: 'Annapurna Mess' },
      { key: 'gst_enabled', value: 'false' },
    ]);
  } finally {
    await wizardPage.close();
    await fresh.stop();
  }
});
