// Where the next scan lands: after every control of the till and every dialog it opens
// (closed by Escape, Cancel or its action) a barcode sent at a scanner's pace, keys 3 ms
// apart, adds one unit of its product and nothing else, also with the processor slowed
// four times. And the payment dialog: the method of the last sale kept, with the focus
// where that method's next key belongs, so a UPI sale after a UPI sale is F12 and Enter,
// and cash chosen by keys takes the amount typed next; a cash amount typed at once after
// F12 over a kept UPI or card is a cash sale of that tender.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chooseByKeys, commandValue, openSignedIn, shopRows, startShop } from './harness.mjs';

const WAIT = { timeout: 15000 };
// What a scan is given to land: its line, or the proof that it did not.
const LANDED = { timeout: 5000 };
const ADMIN = { username: 'farida', full_name: 'Farida Khan', password: 'till-focus-1' };

const PRODUCTS = {
  rice: { item_code: 'FR01', barcode: '8904000000011', name: 'Kolam Rice 5kg', price: 300, stock_quantity: 9999 },
  oil: { item_code: 'FR02', barcode: '8904000000028', name: 'Mustard Oil 1L', price: 180, stock_quantity: 9999 },
  soap: { item_code: 'FR03', barcode: '8904000000035', name: 'Neem Soap', price: 35, stock_quantity: 9999 },
};

let server;
let browser;
let page;
let cdp;
const ids = {};

before(async () => {
  const shop = await startShop({
    business: { business_name: 'Khan General Store', business_mode: 'retail' },
    admin: ADMIN,
    settings: { gst_enabled: 'false', auto_round_off: 'false' },
    products: PRODUCTS,
  });
  server = shop.server;
  Object.assign(ids, shop.ids);
  // A category of the rice alone, for its tab.
  const [category] = shopRows(server, "INSERT INTO categories (name) VALUES ('Grains') RETURNING id");
  shopRows(server, `UPDATE products SET category_id = ${category.id} WHERE id = ${ids.rice}`);
  await commandValue(server.url, 'parties_create', {
    data: { name: 'Shaikh Traders', mobile: '9820033333', type: 'customer' },
  });
  ({ browser, page } = await openSignedIn(server, ADMIN));
  cdp = await browser.context.newCDPSession(page);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const codeField = () => page.getByLabel('Item Code / Barcode');
const button = (name) => page.getByRole('button', { name, exact: true });
const dialog = (heading) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: heading }) });
const cartLine = (product) => page.locator(`[data-testid="cart-line"][data-product-id="${ids[product]}"]`);
const focusIn = (locator) => locator.and(page.locator(':focus')).waitFor(WAIT);

/** A scanner: the barcode and Enter, 3 ms a key. */
const scan = (product) => page.keyboard.type(`${PRODUCTS[product].barcode}\n`, { delay: 3 });

/** The cart as { product: quantity }. */
async function cartNow() {
  const lines = await page
    .getByTestId('cart-line')
    .evaluateAll((all) =>
      all.map((line) => [Number(line.dataset.productId), Number(line.querySelector('[data-testid="line-quantity"]').textContent)]),
    );
  const byId = Object.fromEntries(Object.entries(ids).map(([name, id]) => [id, name]));
  return Object.fromEntries(lines.map(([id, quantity]) => [byId[id], quantity]));
}

/** Waits until the cart is `want` ({ product: quantity }); false when it does not come. */
async function cartBecomes(want, wait = WAIT) {
  const wanted = Object.entries(want).map(([name, quantity]) => [ids[name], quantity]);
  return page
    .waitForFunction(
      (lines) => {
        const shown = [...document.querySelectorAll('[data-testid="cart-line"]')].map((line) => [
          Number(line.dataset.productId),
          Number(line.querySelector('[data-testid="line-quantity"]').textContent),
        ]);
        const sort = (all) => JSON.stringify([...all].sort((a, b) => a[0] - b[0]));
        return sort(shown) === sort(lines);
      },
      wanted,
      wait,
    )
    .then(
      () => true,
      () => false,
    );
}

/** Scans products into an empty cart (Clear first when it has lines), the focus put in the code field. */
async function cartOf(...products) {
  if ((await page.getByTestId('cart-line').count()) > 0) await button('Clear').click();
  if ((await page.getByTestId('chosen-customer').count()) > 0) await button('Remove customer').click();
  await cartBecomes({});
  await codeField().focus();
  const want = {};
  for (const product of products) {
    await scan(product);
    want[product] = (want[product] ?? 0) + 1;
    assert.ok(await cartBecomes(want), `the cart was filled with ${products.join(', ')}`);
  }
}

/** The number of held bills, as the badge of the strip counts them. */
const heldCount = () => page.evaluate(() => Number(document.querySelector('[data-testid="held-strip"] .MuiBadge-badge')?.textContent ?? 0));
const heldCountBecomes = (n) =>
  page.waitForFunction(
    (want) => Number(document.querySelector('[data-testid="held-strip"] .MuiBadge-badge')?.textContent ?? 0) === want,
    n,
    WAIT,
  );

/** Holds the cart by the hold dialog, Enter in its label; waits for the list to show it. */
async function holdByEnter() {
  const held = await heldCount();
  await button('Hold').press('Enter');
  await focusIn(dialog('Hold Bill').getByLabel('Bill Label'));
  await page.keyboard.press('Enter');
  await heldCountBecomes(held + 1);
}

const chooseCustomer = () => chooseByKeys(page, page.getByLabel('Customer search'), 'Sh', /^Shaikh Traders/);

// Each control: what is done first, the control itself (by its key, as a keyboard user
// does, or by the pointer), and the cart it leaves (which the test waits for, as a
// cashier waits to see it, before scanning at once).
const STEPS = [
  // The focus used to fall to the page.
  { name: 'Hold Bill, its dialog confirmed by Enter', arrange: ['rice'], act: holdByEnter, leaves: {} },
  {
    name: 'a held bill resumed from the Held Bills dialog',
    arrange: ['oil'],
    act: async () => {
      await holdByEnter();
      await button('Held Bills').press('Enter');
      await dialog(/^Held Bills/)
        .getByRole('button')
        .filter({ hasText: 'Bill #' })
        .first()
        .press('Enter');
    },
    leaves: { oil: 1 },
  },
  {
    name: 'a held bill resumed by its chip',
    arrange: ['soap'],
    act: async () => {
      await holdByEnter();
      await page.getByTestId('held-chip').first().press('Enter');
    },
    leaves: { soap: 1 },
  },
  { name: 'Clear', arrange: ['rice', 'oil'], act: () => button('Clear').press('Enter'), leaves: {} },
  {
    name: 'Remove customer',
    arrange: ['rice'],
    act: async () => {
      await chooseCustomer();
      await page.getByTestId('chosen-customer').waitFor(WAIT);
      await button('Remove customer').press('Enter');
    },
    leaves: { rice: 1 },
  },
  {
    name: 'New Customer, then Create & Select',
    arrange: ['rice'],
    act: async () => {
      await button('New Customer').press('Enter');
      await focusIn(dialog('New Customer').getByLabel('Name'));
      await page.keyboard.type(`Walk-in ${Date.now()}`);
      await page.keyboard.press('Enter');
      await page.getByTestId('chosen-customer').waitFor(WAIT);
    },
    leaves: { rice: 1 },
  },
  // The focus used to go back to the dialog's opener, whose key the scan's Enter pressed.
  ...[
    ['Escape', () => page.keyboard.press('Escape')],
    ['Cancel', () => dialog('Payment').getByRole('button', { name: 'Cancel' }).press('Enter')],
  ].map(([how, close]) => ({
    name: `the payment dialog opened by Charge, closed by ${how}`,
    arrange: ['rice'],
    act: async () => {
      await page.getByRole('button', { name: /^Charge / }).press('Enter');
      await dialog('Payment').waitFor(WAIT);
      await close();
    },
    leaves: { rice: 1 },
  })),
  ...[
    ['Escape', () => page.keyboard.press('Escape')],
    [
      'Close',
      () =>
        dialog(/^Held Bills/)
          .getByRole('button', { name: 'Close' })
          .press('Enter'),
    ],
  ].map(([how, close]) => ({
    name: `the Held Bills dialog closed by ${how}`,
    arrange: ['oil'],
    act: async () => {
      await button('Held Bills').press('Enter');
      await dialog(/^Held Bills/).waitFor(WAIT);
      await close();
    },
    leaves: { oil: 1 },
  })),
  ...[
    ['Escape', () => page.keyboard.press('Escape')],
    ['Cancel', () => dialog('New Customer').getByRole('button', { name: 'Cancel' }).press('Enter')],
  ].map(([how, close]) => ({
    name: `New Customer closed by ${how}`,
    arrange: ['rice'],
    act: async () => {
      await button('New Customer').press('Enter');
      await focusIn(dialog('New Customer').getByLabel('Name'));
      await close();
    },
    leaves: { rice: 1 },
  })),
  ...[
    ['Escape', () => page.keyboard.press('Escape')],
    ['Cancel', () => dialog('Hold Bill').getByRole('button', { name: 'Cancel' }).press('Enter')],
  ].map(([how, close]) => ({
    name: `the hold dialog closed by ${how}`,
    arrange: ['rice'],
    act: async () => {
      await button('Hold').press('Enter');
      await focusIn(dialog('Hold Bill').getByLabel('Bill Label'));
      await close();
    },
    leaves: { rice: 1 },
  })),
  // The focus used to stay on the line's button, whose key the scan's Enter pressed.
  {
    name: "a line's Remove line",
    arrange: ['rice', 'oil'],
    act: () => cartLine('rice').getByRole('button', { name: 'Remove line' }).press('Enter'),
    leaves: { oil: 1 },
  },
  {
    name: "a line's One more",
    arrange: ['rice', 'oil'],
    act: () => cartLine('rice').getByRole('button', { name: 'One more' }).press('Enter'),
    leaves: { rice: 2, oil: 1 },
  },
  {
    name: "a line's One less",
    arrange: ['rice', 'rice', 'oil'],
    act: () => cartLine('rice').getByRole('button', { name: 'One less' }).press('Enter'),
    leaves: { rice: 1, oil: 1 },
  },
  {
    name: "a line's One more, clicked",
    arrange: ['oil'],
    act: () => cartLine('oil').getByRole('button', { name: 'One more' }).click(),
    leaves: { oil: 2 },
  },
  // The till's other controls.
  {
    name: 'a product card clicked',
    arrange: [],
    act: () => page.locator(`[data-testid="product-card"][data-product-id="${ids.oil}"]`).click(),
    leaves: { oil: 1 },
  },
  {
    name: 'a category chosen',
    arrange: ['oil'],
    act: async () => {
      await page.getByRole('tab', { name: 'Grains' }).click();
      await page.locator('[data-testid="product-card"]').first().waitFor(WAIT);
    },
    after: () => page.getByRole('tab', { name: 'All' }).click(),
    leaves: { oil: 1 },
  },
  {
    name: 'the discount taken in percent',
    arrange: ['rice'],
    act: () => page.getByRole('button', { name: 'Discount in percent' }).click(),
    leaves: { rice: 1 },
  },
  {
    name: "a held bill's chip deleted",
    arrange: ['soap'],
    act: async () => {
      await holdByEnter();
      const held = await heldCount();
      await page.getByTestId('held-chip').first().locator('.MuiChip-deleteIcon').click();
      await heldCountBecomes(held - 1);
    },
    leaves: {},
  },
  // Held before: keep them.
  ...[
    ['Escape', () => page.keyboard.press('Escape')],
    ['Cancel', () => dialog('Payment').getByRole('button', { name: 'Cancel' }).press('Enter')],
  ].map(([how, close]) => ({
    name: `F12, then ${how}`,
    arrange: ['oil'],
    act: async () => {
      await page.keyboard.press('F12');
      await dialog('Payment').waitFor(WAIT);
      await close();
    },
    leaves: { oil: 1 },
  })),
  ...[
    ['New Sale', () => button('New Sale').press('Enter')],
    ['Escape', () => page.keyboard.press('Escape')],
  ].map(([how, close]) => ({
    name: `the receipt put away by ${how}`,
    arrange: ['soap'],
    act: async () => {
      await page.keyboard.press('F12');
      await dialog('Payment').waitFor(WAIT);
      await page.getByRole('button', { name: 'Complete Sale' }).press('Enter');
      await page.getByTestId('receipt-title').waitFor(WAIT);
      await close();
    },
    leaves: {},
  })),
  {
    name: 'a customer chosen from the list',
    arrange: ['rice'],
    act: async () => {
      await chooseCustomer();
      await page.getByTestId('chosen-customer').waitFor(WAIT);
    },
    leaves: { rice: 1 },
  },
  {
    name: 'a typed code with no product',
    arrange: ['rice'],
    act: async () => {
      await codeField().focus();
      await page.keyboard.type('NOSUCH7\n', { delay: 20 });
      await page.getByText('No product found for NOSUCH7').waitFor(WAIT);
    },
    leaves: { rice: 1 },
  },
];

/** What the page shows when a scan went astray: where the focus is and which dialogs are open. */
const whereFocusIs = () =>
  page.evaluate(() => {
    const el = document.activeElement;
    const name = el ? el.getAttribute('aria-label') || el.textContent?.trim().slice(0, 30) || el.tagName : 'none';
    const dialogs = [...document.querySelectorAll('[role="dialog"] h2')].map((h) => h.textContent);
    return `focus on ${el?.tagName} "${name}"${dialogs.length ? `, dialogs open: ${dialogs.join(', ')}` : ''}`;
  });

/** Puts away whatever a scan that went astray left open. */
async function recover() {
  for (let i = 0; i < 3 && (await page.getByRole('dialog').count()) > 0; i += 1) {
    await page.keyboard.press('Escape');
    await page
      .getByRole('dialog')
      .last()
      .waitFor({ state: 'detached', timeout: 2000 })
      .catch(() => {});
  }
  await codeField().fill('');
}

// The walk's limit is for the whole walk of every step, not a wait for any key: four times
// slower on two cores that four other loops keep busy, it has taken up to 240 s.
for (const rate of [1, 4]) {
  test(`after every control and dialog of the till a scan adds one unit, the processor ${rate}× slower`, { timeout: 600000 }, async (t) => {
    await page.goto(new URL('#/billing', server.url).href);
    await page.reload();
    await page.getByTestId('billing-page').waitFor(WAIT);
    await focusIn(codeField());
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    const astray = [];
    try {
      for (const step of STEPS) {
        // A walk past its time stops here, rather than driving the page under the next test.
        if (t.signal.aborted) break;
        await cartOf(...step.arrange);
        await step.act();
        if (!(await cartBecomes(step.leaves, LANDED))) {
          astray.push(`${step.name}: left the cart ${JSON.stringify(await cartNow())}, ${await whereFocusIs()}`);
          await recover();
          await step.after?.();
          continue;
        }
        // The scan at once, a product not in the cart before.
        const scanned = step.leaves.soap === undefined ? 'soap' : 'rice';
        await scan(scanned);
        const want = { ...step.leaves, [scanned]: (step.leaves[scanned] ?? 0) + 1 };
        const landed = await cartBecomes(want, LANDED);
        // A dialog put away fades out; one the scan opened stays.
        const dialogs = await page
          .waitForFunction(() => !document.querySelector('[role="dialog"]'), null, { timeout: 2000 })
          .then(
            () => 0,
            () => 1,
          );
        if (!landed || dialogs > 0) {
          astray.push(`${step.name}: the cart is ${JSON.stringify(await cartNow())}, ${await whereFocusIs()}`);
          await recover();
        }
        await step.after?.();
      }
    } finally {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }
    assert.deepEqual(astray, []);
  });
}

test('the method of the last sale is kept with the focus where its next key belongs: UPI by F12 and Enter, cash chosen by keys', async () => {
  await page.goto(new URL('#/billing', server.url).href);
  await page.reload();
  await page.getByTestId('billing-page').waitFor(WAIT);
  await focusIn(codeField());
  const payment = dialog('Payment');
  const method = (name) => payment.getByRole('button', { name, exact: true });
  const receipt = page.getByTestId('receipt-title');
  const sales = shopRows(server, 'SELECT COUNT(*) AS n FROM sales')[0].n;
  const sell = async (product, pay) => {
    await scan(product);
    assert.ok(await cartBecomes({ [product]: 1 }));
    await page.keyboard.press('F12');
    await payment.waitFor(WAIT);
    await pay();
    await receipt.waitFor(WAIT);
    await page.keyboard.press('Escape');
    await receipt.waitFor({ state: 'detached', ...WAIT });
    await focusIn(codeField());
  };
  /** Shift+Tab into the methods, the arrow keys to the method's button, then Space. */
  const methodByKeys = async (name) => {
    const inMethods = () => payment.getByRole('group').evaluate((group) => group.contains(document.activeElement));
    for (let presses = 0; !(await inMethods()); presses += 1) {
      assert.ok(presses < 12, 'the methods are reached by Shift+Tab');
      await page.keyboard.press('Shift+Tab');
    }
    for (let presses = 0; !(await method(name).evaluate((el) => el === document.activeElement)); presses += 1) {
      assert.ok(presses < 8, `${name} is reached by the arrow keys`);
      await page.keyboard.press('ArrowRight');
    }
    await page.keyboard.press(' ');
  };

  // UPI chosen by keys, then Enter.
  await sell('rice', async () => {
    await focusIn(payment.getByLabel('Amount Tendered'));
    await methodByKeys('UPI');
    await focusIn(payment.getByRole('button', { name: 'Complete Sale' }));
    await page.keyboard.press('Enter');
  });
  // The next sale: the dialog opens on UPI, shown as chosen, its Complete Sale focused: F12 and Enter.
  await sell('oil', async () => {
    assert.equal(await method('UPI').getAttribute('aria-pressed'), 'true');
    await focusIn(payment.getByRole('button', { name: 'Complete Sale' }));
    // Shown plainly: filled, where the others are not.
    const fill = (name) => method(name).evaluate((el) => getComputedStyle(el).backgroundColor);
    assert.notEqual(await fill('UPI'), await fill('Cash'));
    await page.keyboard.press('Enter');
  });
  // Cash chosen by keys: the amount typed next goes into "Amount Tendered", Enter completes.
  await sell('soap', async () => {
    await focusIn(payment.getByRole('button', { name: 'Complete Sale' }));
    await methodByKeys('Cash');
    await focusIn(payment.getByLabel('Amount Tendered'));
    await page.keyboard.type('100');
    await payment.getByTestId('payment-change').waitFor(WAIT);
    await page.keyboard.press('Enter');
  });
  const made = shopRows(server, `SELECT payment_method, total FROM sales ORDER BY id DESC LIMIT 3`).reverse();
  assert.equal(shopRows(server, 'SELECT COUNT(*) AS n FROM sales')[0].n, sales + 3);
  assert.deepEqual(made, [
    { payment_method: 'upi', total: 300 },
    { payment_method: 'upi', total: 180 },
    { payment_method: 'cash', total: 35 },
  ]);
});

// What the cashier types after F12 is what is booked, whatever the last sale was paid by:
// a cash amount typed at once over a kept UPI or card chooses Cash and is its tender (one
// below the total refused, as for cash); Enter alone keeps the kept method. The keys go
// at a scanner's pace from F12 on, without waiting for the dialog.
const PAYMENT_CASES = [
  { kept: 'UPI', product: 'rice', keys: '500\n', booked: 'cash', tendered: '500.00', change: '200.00' },
  { kept: 'Card', product: 'oil', keys: '200\n', booked: 'cash', tendered: '200.00', change: '20.00' },
  { kept: 'UPI', product: 'oil', keys: '180.50\n', booked: 'cash', tendered: '180.50', change: '0.50' },
  { kept: 'UPI', product: 'rice', keys: '\n', booked: 'upi' },
  { kept: 'Card', product: 'soap', keys: '\n', booked: 'card' },
  // Below the total: refused, nothing booked.
  { kept: 'Card', product: 'rice', keys: '100\n', booked: null },
];

for (const rate of [1, 4]) {
  test(`F12, a cash amount and Enter after a UPI or card sale books cash with that tender; F12 and Enter keep the method, the processor ${rate}× slower`, async () => {
    await page.goto(new URL('#/billing', server.url).href);
    await page.reload();
    await page.getByTestId('billing-page').waitFor(WAIT);
    await focusIn(codeField());
    const payment = dialog('Payment');
    const receipt = page.getByTestId('receipt-title');
    const salesNow = () => shopRows(server, 'SELECT COUNT(*) AS n FROM sales')[0].n;
    const putAwayReceipt = async () => {
      await page.keyboard.press('Escape');
      await receipt.waitFor({ state: 'detached', ...WAIT });
      await focusIn(codeField());
    };
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    const seen = [];
    try {
      for (const c of PAYMENT_CASES) {
        // The sale before, paid by the method the dialog then keeps.
        await cartOf('soap');
        await page.keyboard.press('F12');
        await payment.getByRole('button', { name: c.kept, exact: true }).click();
        await focusIn(payment.getByRole('button', { name: 'Complete Sale' }));
        await page.keyboard.press('Enter');
        await receipt.waitFor(WAIT);
        await putAwayReceipt();

        await cartOf(c.product);
        const before = salesNow();
        await page.keyboard.press('F12');
        await page.keyboard.type(c.keys, { delay: 3 });
        if (c.booked === null) {
          // Cash is chosen with the amount typed, and Complete Sale refuses it.
          await page.waitForFunction(
            (want) => [...document.querySelectorAll('[role="dialog"] input[type="number"]')].some((input) => input.value === want),
            '100',
            WAIT,
          );
          seen.push({
            case: c,
            cash: await payment.getByRole('button', { name: 'Cash', exact: true }).getAttribute('aria-pressed'),
            refused: await payment.getByRole('button', { name: 'Complete Sale' }).isDisabled(),
            sales: salesNow() - before,
          });
          await page.keyboard.press('Escape');
          await payment.waitFor({ state: 'detached', ...WAIT });
          continue;
        }
        await receipt.waitFor(WAIT);
        const text = await page.getByTestId('receipt-box').innerText();
        await putAwayReceipt();
        const [sale] = shopRows(
          server,
          'SELECT s.payment_method AS method, s.total, p.method AS paid_by, p.amount AS paid FROM sales s JOIN sale_payments p ON p.sale_id = s.id ORDER BY s.id DESC LIMIT 1',
        );
        seen.push({
          case: c,
          sales: salesNow() - before,
          method: sale.method,
          paid_by: sale.paid_by,
          paid: sale.paid === sale.total,
          tender: c.tendered
            ? new RegExp(`Tendered\\s*\\S*${c.tendered.replace('.', '\\.')}\\s+Change\\s*\\S*${c.change.replace('.', '\\.')}`).test(text)
            : !/Tendered/.test(text),
        });
      }
    } finally {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }
    assert.deepEqual(
      seen,
      PAYMENT_CASES.map((c) =>
        c.booked === null
          ? { case: c, cash: 'true', refused: true, sales: 0 }
          : { case: c, sales: 1, method: c.booked, paid_by: c.booked, paid: true, tender: true },
      ),
    );
  });
}
