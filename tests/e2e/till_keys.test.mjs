// The till under fast hands: a scanner typing code after code with Enter, also while the
// back end answers slowly; an unknown barcode among them named and cleared, its name
// gone with the next code, and two in one burst both named; a word several products
// match kept with their list on Enter, for the arrow keys; Escape
// emptying the code field; a long bill still taking scans; quantities out of bounds refused
// under "Qty"; Tab and Shift+Tab leaving the empty code field, and a sale from the code
// field to the receipt by keyboard alone; a sum of money off the bill above the bill refused.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { commandValue, openSignedIn, shopRows, startShop, textOf } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'meena', full_name: 'Meena Iyer', password: 'till-keys-pass-1' };

// Scanned by barcode; the rice also has an item code for typing by hand.
const PRODUCTS = {
  rice: { item_code: 'RCE1', barcode: '8901000000011', name: 'Sona Masoori 5kg', price: 100, gst_rate: 5, stock_quantity: 99999 },
  oil: { item_code: 'OIL1', barcode: '8901000000028', name: 'Groundnut Oil 1L', price: 200, gst_rate: 5, stock_quantity: 500 },
  soap: { item_code: 'SOP1', barcode: '8901000000035', name: 'Sandal Soap', price: 40, gst_rate: 18, stock_quantity: 500 },
  salt: { item_code: 'SLT1', barcode: '8901000000042', name: 'Iodised Salt 1kg', price: 25, gst_rate: 0, stock_quantity: 500 },
  // "OIL" alone finds both oils.
  bigOil: { item_code: 'OIL5', barcode: '8901000000059', name: 'Groundnut Oil 5L', price: 900, gst_rate: 5, stock_quantity: 500 },
};

let server;
let browser;
let page;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Meena Stores', business_mode: 'retail', business_state_code: '33' },
    admin: ADMIN,
    settings: { gst_enabled: 'true', price_includes_gst: 'false', auto_round_off: 'false' },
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

const codeField = () => page.getByLabel('Item Code / Barcode');
const qtyField = () => page.getByLabel('Qty', { exact: true });
const cartLines = () => page.getByTestId('cart-line');
const cartLine = (productId) => page.locator(`[data-testid="cart-line"][data-product-id="${productId}"]`);
const text = textOf;
const focused = (locator) => locator.evaluate((el) => el === document.activeElement);

/** The billing screen on a fresh page load: an empty cart, the code field focused. */
async function openBilling() {
  await page.unrouteAll();
  await page.goto(new URL('#/billing', server.url).href);
  await page.reload();
  await page.getByTestId('billing-page').waitFor(WAIT);
  await page.waitForFunction(() => document.activeElement?.closest('[data-testid="code-entry"]') !== null, null, WAIT);
}

/** Codes typed by a scanner: each code and Enter, 10 ms a key, nothing between them. */
const scan = (...codes) => page.keyboard.type(codes.map((code) => code + '\n').join(''), { delay: 10 });

/** The lines of the cart as [product id, quantity], in cart order. */
const linesNow = () =>
  cartLines().evaluateAll((lines) =>
    lines.map((line) => [Number(line.dataset.productId), Number(line.querySelector('[data-testid="line-quantity"]').textContent)]),
  );

async function waitForLines(count) {
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid="cart-line"]').length === n, count, WAIT);
}

// ---- the scanner ---------------------------------------------------------------------

/** Makes the code search and the barcode lookup answer `ms` later from now on (until openBilling). */
async function slowLookups(ms) {
  for (const name of ['products_search_by_code', 'products_get_by_barcode']) {
    await page.route(`**/invoke/${name}`, async (route) => {
      await new Promise((r) => setTimeout(r, ms));
      await route.continue();
    });
  }
}

for (const [condition, replyDelayMs] of [
  ['answering at once', 0],
  // A loaded machine: the code search answers after the next scan has begun, the barcode
  // lookup only once the next scan's keys are in the field.
  ['answering slowly', 120],
]) {
  test(`three scans in a row, the back end ${condition}, give three lines of one unit each`, { timeout: 60000 }, async () => {
    await openBilling();
    if (replyDelayMs > 0) await slowLookups(replyDelayMs);
    await scan(PRODUCTS.rice.barcode, PRODUCTS.oil.barcode, PRODUCTS.soap.barcode);
    await waitForLines(3);
    assert.deepEqual(await linesNow(), [
      [ids.rice, 1],
      [ids.oil, 1],
      [ids.soap, 1],
    ]);
    assert.equal(await codeField().inputValue(), '');
    assert.equal(await focused(codeField()), true, 'the code field is ready for the next scan');
    assert.equal(await qtyField().inputValue(), '1');

    // The same code again adds to its line.
    await scan(PRODUCTS.oil.barcode);
    await page.waitForFunction(
      (id) => {
        const line = document.querySelector(`[data-testid="cart-line"][data-product-id="${id}"] [data-testid="line-quantity"]`);
        return line?.textContent === '2';
      },
      ids.oil,
      WAIT,
    );
    assert.equal(await text(page.getByTestId('cart-title')), 'Cart (4)');
  });
}

// A barcode the shop does not know, between known ones scanned at a cashier's pace: it is
// named beside the field and leaves it empty, so every scan after it lands whole, and the
// next code takes its name away; with the back end answering slowly the next scan begins
// while its lookup is still out.
for (const [condition, replyDelayMs] of [
  ['answering at once', 0],
  // The search and then the barcode lookup, each 600 ms: longer than the pause between scans.
  ['answering slowly', 600],
]) {
  test(`an unknown barcode among known ones scanned 700 ms apart, the back end ${condition}`, { timeout: 60000 }, async () => {
    await openBilling();
    if (replyDelayMs > 0) await slowLookups(replyDelayMs);
    const unknown = '8909999999999';
    const codes = [PRODUCTS.rice.barcode, unknown, PRODUCTS.oil.barcode, PRODUCTS.soap.barcode, PRODUCTS.salt.barcode];
    // Every message the code entry shows, however briefly.
    await page.evaluate(() => {
      window.__named = [];
      const entry = document.querySelector('[data-testid="code-entry"]');
      new MutationObserver(() => {
        for (const found of entry.innerText.match(/No product found for \S+/g) ?? []) {
          if (!window.__named.includes(found)) window.__named.push(found);
        }
      }).observe(entry, { childList: true, subtree: true, characterData: true });
    });
    for (const [index, code] of codes.entries()) {
      // The scanner's pace, not a wait for the page.
      if (index > 0) await new Promise((resolve) => setTimeout(resolve, 700));
      await scan(code);
    }
    await waitForLines(4);
    assert.deepEqual(await linesNow(), [
      [ids.rice, 1],
      [ids.oil, 1],
      [ids.soap, 1],
      [ids.salt, 1],
    ]);
    assert.deepEqual(await page.evaluate(() => window.__named), [`No product found for ${unknown}`]);
    // The scans after it took its name away: the field is no longer marked.
    await page
      .getByTestId('code-entry')
      .getByText(/No product found/)
      .waitFor({ state: 'detached', ...WAIT });
    assert.equal(await codeField().getAttribute('aria-invalid'), 'false');
    assert.equal(await codeField().inputValue(), '');
    assert.equal(await focused(codeField()), true, 'the code field is ready for the next scan');
    await page.getByRole('button', { name: 'Clear', exact: true }).click();
  });
}

test('the name of a code not found goes with the next code, typed or scanned; two in one burst are both named', async () => {
  await openBilling();
  const named = (code) => page.getByTestId('code-entry').getByText(`No product found for ${code}`, { exact: true });
  const cashiersPause = () => new Promise((resolve) => setTimeout(resolve, 300));

  await scan('8909999999991');
  await named('8909999999991').waitFor(WAIT);
  await cashiersPause();
  await scan(PRODUCTS.rice.barcode);
  await cartLine(ids.rice).waitFor(WAIT);
  await named('8909999999991').waitFor({ state: 'detached', ...WAIT });

  await scan('8909999999991');
  await named('8909999999991').waitFor(WAIT);
  await cashiersPause();
  await page.keyboard.type('S');
  await named('8909999999991').waitFor({ state: 'detached', ...WAIT });
  await page.keyboard.press('Escape');

  // Two unknown codes and a known one in one burst, 3 ms a key: both unknown ones named.
  await page.keyboard.type(`8909999999992\n8909999999993\n${PRODUCTS.soap.barcode}\n`, { delay: 3 });
  await cartLine(ids.soap).waitFor(WAIT);
  await named('8909999999992').waitFor(WAIT);
  await named('8909999999993').waitFor(WAIT);
  assert.equal(await codeField().getAttribute('aria-invalid'), 'true');
  // The next customer's first scan takes both away.
  await cashiersPause();
  await scan(PRODUCTS.salt.barcode);
  await cartLine(ids.salt).waitFor(WAIT);
  await page
    .getByTestId('code-entry')
    .getByText(/No product found/)
    .waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(await linesNow(), [
    [ids.rice, 1],
    [ids.soap, 1],
    [ids.salt, 1],
  ]);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});

test('a word several products match and Enter: the word and their list stay, no product is "not found", the arrows pick', async () => {
  await openBilling();
  await page.keyboard.type('oil', { delay: 10 });
  const options = page.getByTestId('code-suggestions').getByRole('option');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="code-suggestions"] [role="option"]').length === 2, null, WAIT);
  const lookedUp = page.waitForResponse((response) => response.url().endsWith('/invoke/products_get_by_barcode'), WAIT);
  await page.keyboard.press('Enter');
  await lookedUp;
  // The reply lands a moment after it arrives.
  await page.waitForFunction(
    (word) =>
      document.activeElement?.value === word && document.querySelectorAll('[data-testid="code-suggestions"] [role="option"]').length === 2,
    'OIL',
    WAIT,
  );
  assert.equal(await options.count(), 2);
  assert.equal(
    await page
      .getByTestId('code-entry')
      .getByText(/No product found/)
      .count(),
    0,
  );
  assert.equal(await focused(codeField()), true);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction((el) => el === document.activeElement, await qtyField().elementHandle(), WAIT);
  await page.keyboard.press('Enter');
  await cartLine(ids.oil).waitFor(WAIT);
  assert.deepEqual(await linesNow(), [[ids.oil, 1]]);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});

test('Escape empties a typed code and the message of a code not found; the next scan lands whole', async () => {
  await openBilling();
  await page.keyboard.type('rce', { delay: 10 });
  await page.getByTestId('code-suggestions').getByText(PRODUCTS.rice.name).waitFor(WAIT);
  await page.keyboard.press('Escape');
  assert.equal(await codeField().inputValue(), '');
  await page.getByTestId('code-suggestions').waitFor({ state: 'detached', ...WAIT });
  assert.equal(await focused(codeField()), true);

  await scan('XYZ9');
  const missed = page.getByTestId('code-entry').getByText('No product found for XYZ9', { exact: true });
  await missed.waitFor(WAIT);
  await page.keyboard.type('SOP', { delay: 10 });
  await page.keyboard.press('Escape');
  await missed.waitFor({ state: 'detached', ...WAIT });
  assert.equal(await codeField().inputValue(), '');
  await scan(PRODUCTS.soap.barcode);
  await waitForLines(1);
  assert.deepEqual(await linesNow(), [[ids.soap, 1]]);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});

// The first code typed the moment the screen opens, before any suggestion has come: a
// barcode is a scan and goes into the bill at once; an item code goes on to "Qty"; a
// prefix of several codes finds no product on Enter and stays in the field with their
// list, unnamed. Typed into the focused field, and by a typer that focuses the field
// itself first.
const TYPERS = {
  'the keyboard': (keys) => page.keyboard.type(keys, { delay: 10 }),
  'a typer that focuses the field': (keys) => codeField().pressSequentially(keys, { delay: 10 }),
};
for (const [typer, replyDelayMs] of [
  ['the keyboard', 0],
  ['the keyboard', 150],
  ['a typer that focuses the field', 0],
  ['a typer that focuses the field', 150],
]) {
  const speed = replyDelayMs > 0 ? 'slowly' : 'at once';
  test(`codes by ${typer} right after the screen opens, the back end answering ${speed}`, { timeout: 60000 }, async () => {
    const type = TYPERS[typer];
    const opened = async () => {
      await openBilling();
      if (replyDelayMs > 0) await slowLookups(replyDelayMs);
    };

    await opened();
    await type(`${PRODUCTS.oil.barcode}\n`);
    await waitForLines(1);
    assert.deepEqual(await linesNow(), [[ids.oil, 1]], 'the scan adds one unit at once');
    assert.equal(await codeField().inputValue(), '');
    assert.equal(await focused(codeField()), true, 'the code field is ready for the next scan');

    await opened();
    await type(`${PRODUCTS.rice.item_code}\n`);
    await page.waitForFunction((el) => el === document.activeElement, await qtyField().elementHandle(), WAIT);
    assert.equal(await codeField().inputValue(), PRODUCTS.rice.item_code);
    assert.equal(await text(page.getByTestId('code-selection')), `${PRODUCTS.rice.name} — ₹100.00`);
    assert.equal(await cartLines().count(), 0, 'an item code waits for its quantity');

    // Every barcode of the shop begins so; none is it.
    const prefix = PRODUCTS.rice.barcode.slice(0, 7);
    await opened();
    const lookedUp = page.waitForResponse((response) => response.url().endsWith('/invoke/products_get_by_barcode'), WAIT);
    await type(`${prefix}\n`);
    await lookedUp;
    await page.waitForFunction(
      (count) => document.querySelectorAll('[data-testid="code-suggestions"] [role="option"]').length === count,
      Object.keys(PRODUCTS).length,
      WAIT,
    );
    assert.equal(await codeField().inputValue(), prefix);
    assert.equal(
      await page
        .getByTestId('code-entry')
        .getByText(/No product found/)
        .count(),
      0,
    );
    assert.equal(await cartLines().count(), 0, 'a prefix of several codes adds nothing');
    assert.equal(await focused(codeField()), true);
  });
}

test('a scan into a bill of 50 lines still lands', { timeout: 60000 }, async (t) => {
  // The long bill is a held bill, resumed.
  const items = Array.from({ length: 50 }, (_, i) => ({
    product_id: 10000 + i,
    item_code: `LONG${i}`,
    product_name: `Loose item ${i}`,
    hsn_code: '',
    unit_price: 10,
    gst_rate: 5,
    cess_rate: 0,
    quantity: 1,
    discount: 0,
    notes: '',
  }));
  const [user] = shopRows(server, `SELECT id FROM users WHERE username = '${ADMIN.username}'`);
  await commandValue(server.url, 'held_bills_create', {
    data: {
      label: 'Long bill',
      user_id: user.id,
      items_json: JSON.stringify({ items, discountAmount: 0, discountType: 'flat', notes: '' }),
    },
  });
  await openBilling();
  await page.getByTestId('held-chip').getByText('Long bill').click();
  await waitForLines(50);
  await codeField().focus();

  // How long from the scan's Enter to its line on screen, measured in the page.
  await page.evaluate((id) => {
    window.__scan = {};
    const enter = (e) => {
      if (e.key !== 'Enter') return;
      window.__scan.enter = performance.now();
      document.removeEventListener('keydown', enter, true);
    };
    document.addEventListener('keydown', enter, true);
    const seen = new MutationObserver(() => {
      if (document.querySelector(`[data-testid="cart-line"][data-product-id="${id}"]`)) {
        window.__scan.line = performance.now();
        seen.disconnect();
      }
    });
    seen.observe(document.body, { childList: true, subtree: true });
  }, ids.salt);
  await scan(PRODUCTS.salt.barcode);
  await waitForLines(51);
  assert.deepEqual((await linesNow()).at(-1), [ids.salt, 1]);
  assert.equal(await codeField().inputValue(), '');
  const { enter, line } = await page.evaluate(() => window.__scan);
  t.diagnostic(`scan to line on a bill of 50 lines: ${(line - enter).toFixed(1)} ms`);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});

// ---- quantities ----------------------------------------------------------------------

test('a quantity above 9,999 or below 0 is refused under "Qty" with the entry kept; one within adds in one step', async () => {
  await openBilling();
  await codeField().pressSequentially('rce1');
  await page.getByTestId('code-selection').getByText(PRODUCTS.rice.name).waitFor(WAIT);
  await codeField().press('Enter');
  await page.waitForFunction((el) => el === document.activeElement, await qtyField().elementHandle(), WAIT);

  for (const [typed, message] of [
    ['10000', 'Quantity too large'],
    ['-3', 'Quantity must be more than 0'],
  ]) {
    await qtyField().fill(typed);
    await qtyField().press('Enter');
    await page.getByTestId('code-entry').getByText(message, { exact: true }).waitFor(WAIT);
    assert.equal(await qtyField().inputValue(), typed, 'the entry is kept');
    assert.equal(await codeField().inputValue(), 'RCE1');
    assert.equal(await cartLines().count(), 0);
  }

  await qtyField().fill('9999');
  assert.equal(await page.getByTestId('code-entry').getByText('Quantity must be more than 0').count(), 0, 'typing clears the message');
  await qtyField().press('Enter');
  await cartLine(ids.rice).waitFor(WAIT);
  assert.equal(await text(cartLine(ids.rice).getByTestId('line-quantity')), '9999');
  assert.equal(await focused(codeField()), true);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});

// ---- the keyboard --------------------------------------------------------------------

/** Presses `key` until `target` has the focus; fails after `limit` presses. */
async function pressUntilFocused(key, target, limit = 250) {
  for (let i = 0; i < limit; i++) {
    if (await focused(target)) return;
    await page.keyboard.press(key);
  }
  assert.fail(`${key} never reached ${target}`);
}

test('Tab and Shift+Tab leave the empty code field, and a sale goes from the code field to the receipt by keyboard alone', async () => {
  await openBilling();
  for (const key of ['Tab', 'Shift+Tab']) {
    await codeField().focus();
    await page.keyboard.press(key);
    assert.equal(await focused(codeField()), false, `${key} leaves the empty code field`);
  }

  await codeField().focus();
  await scan(PRODUCTS.oil.barcode, PRODUCTS.soap.barcode);
  await waitForLines(2);
  // 200 at 5 % and 40 at 18 %: 240 + 10.00 + 7.20 = 257.20.
  assert.equal(await text(page.getByTestId('cart-total')), '₹257.20');

  const discount = page.getByLabel('Discount', { exact: true });
  await pressUntilFocused('Tab', discount);
  await page.keyboard.type('7.2');
  await page.getByTestId('cart-discount').waitFor(WAIT);
  const charge = page.getByRole('button', { name: 'Charge ₹250.00' });
  await pressUntilFocused('Tab', charge);
  await page.keyboard.press('Enter');
  const pay = page.getByRole('dialog');
  await pay.getByRole('heading', { name: 'Payment', exact: true }).waitFor(WAIT);
  await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'number', null, WAIT);
  await page.keyboard.type('300');
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: /^Receipt — / }).waitFor(WAIT);
  const [sale] = shopRows(server, `SELECT total, discount_amount, payment_method FROM sales ORDER BY id DESC LIMIT 1`);
  assert.deepEqual(sale, { total: 250, discount_amount: 7.2, payment_method: 'cash' });
  await page.keyboard.press('Escape');
});

// ---- the bill discount ---------------------------------------------------------------

test('a sum of money off the bill above the bill is refused, kept as typed and not charged, also when a line goes after it was entered', async () => {
  await openBilling();
  await codeField().focus();
  await scan(PRODUCTS.rice.barcode, PRODUCTS.oil.barcode);
  await waitForLines(2);
  assert.equal(await text(page.getByTestId('cart-total')), '₹315.00');
  const discount = page.getByLabel('Discount', { exact: true });
  const refused = page.getByText('A discount cannot be more than the bill.', { exact: true });

  await discount.fill('315.01');
  await refused.waitFor(WAIT);
  assert.equal(await page.getByTestId('cart-discount').count(), 0);
  assert.equal(await text(page.getByTestId('cart-total')), '₹315.00');

  await discount.fill('150');
  await refused.waitFor({ state: 'detached', ...WAIT });
  assert.equal(await text(page.getByTestId('cart-total')), '₹165.00');

  // Without the oil the bill is 105.00, less than the 150 entered: kept, said, and not charged.
  await cartLine(ids.oil).getByRole('button', { name: 'Remove line' }).click();
  await refused.waitFor(WAIT);
  assert.equal(await discount.inputValue(), '150');
  assert.equal(await page.getByTestId('cart-discount').count(), 0);
  assert.equal(await text(page.getByTestId('cart-total')), '₹105.00');
  assert.equal(await page.getByRole('button', { name: /^Charge / }).isDisabled(), true);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
});
