// The till by keyboard alone: two sales in a row from the code field to the receipt and
// back, one by a suggestion chosen with the arrow keys and one by a scan, each charged by
// F12 and paid and put away by keys, with no mouse or pointer event; the customer chosen
// from the matches of two letters by the arrow keys; the Tabs from the code field to
// Charge as many with one line as with three; the cart's line buttons and the product
// cards by the arrow keys, each handing the focus back to the code field once pressed,
// with the Tab stop kept on the button or card last used.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { commandValue, launchBrowser, provisionShop, shopRows, signedInPage, startServer } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'ravi', full_name: 'Ravi Kumar', password: 'till-keyboard-1' };

// Four products whose barcodes start alike: "890" suggests them all, in item code order.
const PRODUCTS = [
  { item_code: 'KB01', barcode: '8907000000011', name: 'Toor Dal 1kg', price: 150 },
  { item_code: 'KB02', barcode: '8907000000028', name: 'Moong Dal 1kg', price: 130 },
  { item_code: 'KB03', barcode: '8907000000035', name: 'Chana Dal 1kg', price: 90 },
  { item_code: 'KB04', barcode: '8907000000042', name: 'Urad Dal 1kg', price: 140 },
];

// Customers whose names begin alike: "Sh" finds both, by name.
const CUSTOMERS = [
  { name: 'Shah Traders', mobile: '9820011111', gstin: '27AABCS1429B1Z1', state_code: '27', type: 'customer' },
  { name: 'Shetty Stores', mobile: '9845022222', gstin: '29AABCS5555C1Z5', state_code: '29', type: 'both' },
];

let server;
let browser;
let page;
const ids = {};

before(async () => {
  server = await startServer();
  await provisionShop(server.url, {
    business: { business_name: 'Kumar Kirana', business_mode: 'retail' },
    admin: ADMIN,
    settings: { gst_enabled: 'false', auto_round_off: 'false' },
  });
  for (const p of PRODUCTS) {
    const [row] = shopRows(
      server,
      `INSERT INTO products (item_code, barcode, name, price, stock_quantity)
       VALUES ('${p.item_code}', '${p.barcode}', '${p.name}', ${p.price}, 500) RETURNING id`,
    );
    ids[p.item_code] = row.id;
  }
  for (const party of CUSTOMERS) await commandValue(server.url, 'parties_create', { data: party });
  browser = await launchBrowser();
  // Every mouse or pointer event is counted, on every page load.
  await browser.context.addInitScript(() => {
    window.__mouse = 0;
    for (const type of ['mousedown', 'mouseup', 'click', 'pointerdown', 'pointerup']) {
      window.addEventListener(
        type,
        (event) => {
          // A key's click on a button comes with no pointer; only a real one counts.
          if (type === 'click' && event.detail === 0) return;
          window.__mouse += 1;
        },
        true,
      );
    }
  });
  page = await signedInPage(browser, server, ADMIN);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const codeField = () => page.getByLabel('Item Code / Barcode');
const qtyField = () => page.getByLabel('Qty', { exact: true });
const focusedNow = (locator) => locator.evaluate((el) => el === document.activeElement);
const waitFocused = (locator) => locator.and(page.locator(':focus')).waitFor(WAIT);
const lineCount = () => page.getByTestId('cart-line').count();
const waitForLines = (n) =>
  page.waitForFunction((count) => document.querySelectorAll('[data-testid="cart-line"]').length === count, n, WAIT);
const lineQuantity = (id) => page.locator(`[data-testid="cart-line"][data-product-id="${id}"] [data-testid="line-quantity"]`);

/** The billing screen on a fresh load: an empty cart, the code field focused, no mouse event yet. */
async function openBilling() {
  await page.goto(new URL('#/billing', server.url).href);
  await page.reload();
  await page.getByTestId('billing-page').waitFor(WAIT);
  await waitFocused(codeField());
  assert.equal(await page.evaluate(() => window.__mouse), 0);
}

/** Counts every key pressed. */
function keyCounter() {
  const counter = {
    keys: 0,
    async press(key) {
      counter.keys += 1;
      await page.keyboard.press(key);
    },
    async type(text) {
      for (const ch of text) await counter.press(ch);
    },
  };
  return counter;
}

test('two sales in a row by keyboard alone: a suggestion by the arrow keys, then a scan, each charged by F12', async () => {
  await openBilling();
  const sales = shopRows(server, 'SELECT COUNT(*) AS n FROM sales')[0].n;
  const receipt = page.getByTestId('receipt-title');
  const payment = page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: 'Payment', exact: true }) });

  // The first sale: "890" suggests all four; two Downs highlight the second, Enter takes it.
  const first = keyCounter();
  await first.type('890');
  const options = page.getByTestId('code-suggestions').getByRole('option');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="code-suggestions"] [role="option"]').length === 4, null, WAIT);
  await first.press('ArrowDown');
  await first.press('ArrowDown');
  assert.equal(await options.nth(1).getAttribute('aria-selected'), 'true');
  assert.equal(await options.nth(0).getAttribute('aria-selected'), 'false');
  const highlighted = await codeField().getAttribute('aria-activedescendant');
  assert.equal(highlighted, await options.nth(1).getAttribute('id'), 'the code field names the highlighted suggestion');
  await first.press('Enter');
  await waitFocused(qtyField());
  assert.equal(await codeField().inputValue(), 'KB02');
  await first.type('3');
  await first.press('Enter');
  await waitForLines(1);
  assert.equal(await lineQuantity(ids.KB02).innerText(), '3');
  await waitFocused(codeField());
  await first.press('F12');
  await payment.waitFor(WAIT);
  await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'number', null, WAIT);
  await first.type('500');
  await first.press('Enter');
  await receipt.waitFor(WAIT);
  assert.match(await page.getByTestId('receipt-box').innerText(), /110\.00/, 'the change on 500 for 390');
  await first.press('Escape');

  // The second sale starts at once: the scan typed right after Escape lands in the code field.
  const second = keyCounter();
  await second.type(PRODUCTS[0].barcode);
  await second.press('Enter');
  await waitForLines(1);
  await page.locator(`[data-testid="cart-line"][data-product-id="${ids.KB01}"]`).waitFor(WAIT);
  await receipt.waitFor({ state: 'detached', ...WAIT });
  await second.press('F12');
  await payment.waitFor(WAIT);
  // The exact amount: Enter on the empty amount (the first customer's 500 is not offered again).
  await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'number', null, WAIT);
  assert.equal(await payment.getByLabel('Amount Tendered').inputValue(), '');
  await second.press('Enter');
  await receipt.waitFor(WAIT);
  assert.doesNotMatch(await page.getByTestId('receipt-box').innerText(), /Tendered/);
  // Put away by "New Sale", reached by Tab.
  const newSale = page.getByRole('button', { name: 'New Sale', exact: true });
  for (let tabs = 0; !(await focusedNow(newSale)); tabs += 1) {
    assert.ok(tabs < 6, '"New Sale" is reached by Tab');
    await second.press('Tab');
  }
  await second.press('Enter');
  await receipt.waitFor({ state: 'detached', ...WAIT });
  await waitFocused(codeField());

  const rows = shopRows(server, `SELECT total, payment_method FROM sales ORDER BY id DESC LIMIT 2`);
  assert.equal(shopRows(server, 'SELECT COUNT(*) AS n FROM sales')[0].n, sales + 2);
  assert.deepEqual(rows, [
    { total: 150, payment_method: 'cash' },
    { total: 390, payment_method: 'cash' },
  ]);
  assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse or pointer event');
  const both = first.keys + second.keys;
  console.log(`# keys, code field to receipt and back: by suggestion ${first.keys}, by scan ${second.keys}, both ${both}`);
});

/** Tabs from the empty code field to Charge. */
async function tabsToCharge() {
  await codeField().focus();
  const charge = page.getByRole('button', { name: /^Charge / });
  let tabs = 0;
  while (!(await focusedNow(charge))) {
    assert.ok(tabs < 60, 'Charge is reached by Tab');
    await page.keyboard.press('Tab');
    tabs += 1;
  }
  return tabs;
}

test(
  'the Tabs from the code field to Charge do not grow with the lines, which take the arrow keys; after Charge by its button the focus comes back',
  {
    timeout: 60000,
  },
  async () => {
    await openBilling();
    const charge = page.getByRole('button', { name: /^Charge / });
    assert.equal(await charge.getAttribute('aria-keyshortcuts'), 'F12');
    assert.equal(await page.getByTestId('charge-shortcut').innerText(), 'F12');

    await page.keyboard.type(`${PRODUCTS[0].barcode}\n`);
    await waitForLines(1);
    const one = await tabsToCharge();
    await codeField().focus();
    await page.keyboard.type(`${PRODUCTS[1].barcode}\n${PRODUCTS[2].barcode}\n`);
    await waitForLines(3);
    const three = await tabsToCharge();
    assert.equal(three, one, `${one} Tabs with one line, ${three} with three`);
    console.log(`# Tabs from the code field to Charge: ${one} with one line, ${three} with three`);

    // The lines are one stop: Shift+Tab back from the discount lands on the first line's first button.
    const lines = page.getByTestId('cart-line');
    await page.getByLabel('Discount', { exact: true }).focus();
    await page.keyboard.press('Shift+Tab');
    await waitFocused(lines.nth(0).getByRole('button', { name: 'One less' }));
    await page.keyboard.press('ArrowRight');
    await waitFocused(lines.nth(0).getByRole('button', { name: 'One more' }));
    await page.keyboard.press('Enter');
    await page.waitForFunction(
      (id) =>
        document.querySelector(`[data-testid="cart-line"][data-product-id="${id}"] [data-testid="line-quantity"]`)?.textContent === '2',
      ids.KB01,
      WAIT,
    );
    // Pressed, the button hands the focus back to the code field, where a scan lands;
    // the lines' Tab stop stays on it.
    await waitFocused(codeField());
    await page.getByLabel('Discount', { exact: true }).focus();
    await page.keyboard.press('Shift+Tab');
    await waitFocused(lines.nth(0).getByRole('button', { name: 'One more' }));
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    await waitFocused(lines.nth(1).getByRole('button', { name: 'Remove line' }));
    await page.keyboard.press('Enter');
    await waitForLines(2);
    await waitFocused(codeField());
    assert.equal(await lines.nth(1).getAttribute('data-product-id'), String(ids.KB03));
    // The stop stays in the place last used: on the line now in the removed one's place.
    await page.getByLabel('Discount', { exact: true }).focus();
    await page.keyboard.press('Shift+Tab');
    await waitFocused(lines.nth(1).getByRole('button', { name: 'Remove line' }));

    // Charged by the button this time, which the sale leaves disabled: once the receipt is
    // put away the focus is back in the code field all the same, and a scan made at once lands.
    await tabsToCharge();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'number', null, WAIT);
    await page.keyboard.press('Enter');
    const receipt = page.getByTestId('receipt-title');
    await receipt.waitFor(WAIT);
    await page.keyboard.press('Escape');
    await page.keyboard.type(`${PRODUCTS[3].barcode}\n`);
    await page.locator(`[data-testid="cart-line"][data-product-id="${ids.KB04}"]`).waitFor(WAIT);
    await waitFocused(codeField());
    assert.equal(await lineCount(), 1);
    assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse or pointer event');
    // The last line removed by its key hands the focus back to the code field, not the page's body.
    await page.getByLabel('Discount', { exact: true }).focus();
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('End');
    await waitFocused(lines.nth(0).getByRole('button', { name: 'Remove line' }));
    await page.keyboard.press('Enter');
    await waitForLines(0);
    await waitFocused(codeField());
  },
);

test('the product cards are one Tab stop: the arrow keys move among them, Enter and Space add and hand the focus back', async () => {
  await openBilling();
  const cards = page.getByTestId('product-card');
  await cards.first().waitFor(WAIT);
  assert.equal(await page.locator('[data-testid="product-card"][tabindex="0"]').count(), 1, 'one card in the Tab order');
  /** Tab from the code field until a card has the focus: the card that holds the stop. */
  const tabToCards = async (card) => {
    for (let tabs = 0; !(await focusedNow(card)); tabs += 1) {
      assert.ok(tabs < 20, 'the card is reached by Tab');
      await page.keyboard.press('Tab');
    }
  };
  await tabToCards(cards.nth(0));
  const cardIds = await cards.evaluateAll((all) => all.map((card) => Number(card.dataset.productId)));
  await page.keyboard.press('Enter');
  await waitForLines(1);
  // A card added hands the focus back to the code field; Tab comes back to the card.
  await waitFocused(codeField());
  await tabToCards(cards.nth(0));
  await page.keyboard.press('ArrowRight');
  await waitFocused(cards.nth(1));
  await page.keyboard.press(' ');
  await waitForLines(2);
  await waitFocused(codeField());
  await tabToCards(cards.nth(1));
  await page.keyboard.press('End');
  await waitFocused(cards.nth(3));
  await page.keyboard.press('Enter');
  await waitForLines(3);
  await waitFocused(codeField());
  assert.deepEqual(await page.getByTestId('cart-line').evaluateAll((rows) => rows.map((row) => Number(row.dataset.productId))), [
    cardIds[0],
    cardIds[1],
    cardIds[3],
  ]);
  // One Tab leaves the cards.
  await tabToCards(cards.nth(3));
  await page.keyboard.press('Tab');
  const inGrid = await page.evaluate(() => (document.activeElement?.closest('[data-testid="product-grid"]') ?? null) !== null);
  assert.equal(inGrid, false, 'the focus left the cards');
  assert.equal(await lineCount(), 3);
  assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse or pointer event');
  await page.getByRole('button', { name: 'Clear', exact: true }).press('Enter');
  await waitForLines(0);
});

test('the customer is chosen by two letters, ArrowDown and Enter; Escape closes the list; the next scan lands', async () => {
  await openBilling();
  const search = page.getByLabel('Customer search');
  const reachSearch = async () => {
    for (let tabs = 0; !(await focusedNow(search)); tabs += 1) {
      assert.ok(tabs < 30, 'the customer search is reached by Tab');
      await page.keyboard.press('Tab');
    }
  };
  const listbox = page.getByRole('listbox');
  const options = listbox.getByRole('option');
  const optionNames = async () => (await options.allInnerTexts()).map((row) => row.split('\n')[0]);
  /** The name of the option the search field names as highlighted. */
  const highlighted = () =>
    page.evaluate(() => {
      const id = document.activeElement?.getAttribute('aria-activedescendant');
      return id ? (document.getElementById(id)?.innerText.split('\n')[0] ?? null) : null;
    });

  await reachSearch();
  await page.keyboard.type('Sh');
  await page.waitForFunction(() => document.querySelectorAll('[role="listbox"] [role="option"]').length === 2, null, WAIT);
  assert.deepEqual(await optionNames(), ['Shah Traders', 'Shetty Stores']);
  assert.equal(await highlighted(), null, 'nothing is highlighted before an arrow key');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.activeElement?.hasAttribute('aria-activedescendant'), null, WAIT);
  assert.equal(await highlighted(), 'Shah Traders');
  await page.keyboard.press('ArrowDown');
  assert.equal(await highlighted(), 'Shetty Stores');
  await page.keyboard.press('Enter');
  const chosen = page.getByTestId('chosen-customer');
  await chosen.getByText('Shetty Stores', { exact: true }).waitFor(WAIT);
  await chosen.getByText(`GSTIN: ${CUSTOMERS[1].gstin}`).waitFor(WAIT);

  // The focus is back where the next scan lands.
  await waitFocused(codeField());
  await page.keyboard.type(`${PRODUCTS[0].barcode}\n`);
  await page.locator(`[data-testid="cart-line"][data-product-id="${ids.KB01}"]`).waitFor(WAIT);

  // Escape closes the list and keeps the text.
  await page.getByRole('button', { name: 'Remove customer' }).press('Enter');
  await chosen.waitFor({ state: 'detached', ...WAIT });
  await reachSearch();
  await page.keyboard.type('Sha');
  await page.waitForFunction(() => document.querySelectorAll('[role="listbox"] [role="option"]').length === 1, null, WAIT);
  await page.keyboard.press('Escape');
  await listbox.waitFor({ state: 'detached', ...WAIT });
  assert.equal(await search.inputValue(), 'Sha');
  assert.equal(await page.getByTestId('chosen-customer').count(), 0);
  assert.equal(await page.evaluate(() => window.__mouse), 0, 'no mouse or pointer event');
  await page.getByRole('button', { name: 'Clear', exact: true }).press('Enter');
  await waitForLines(0);
});
