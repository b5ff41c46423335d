// What the screens show a person: quantities as people write them, a product dialog
// that says what is missing, long names that stay inside their columns, dates read
// day first, label copies that must be counted, a conversion that asks and reports,
// a wizard that starts on Enter, a category chip that reads on the dark theme, and the
// till on a small screen: a whole barcode in view at 1024 wide, Charge and the receipt
// in the mouse's reach at 1024 × 600.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, eventually, field, openShop } from './catalogue_harness.mjs';
import { commandValue, keepScreenshot, startServer } from './harness.mjs';

process.env.TZ = 'Asia/Kolkata';

const LONG_NAME = 'Basmati' + 'X'.repeat(293); // 300 characters, not one blank

let shop;
let page;
let ids;

before(async () => {
  shop = await openShop({ settings: { currency_symbol: '₹' } });
  page = shop.page;
  await page.setViewportSize({ width: 1366, height: 768 });
  const make = (data) => shop.command('products_create', { data: { price: 10, cost_price: 5, low_stock_threshold: 2, ...data } });
  const ghee = await make({ name: 'Ghee 1kg', sku: 'GH-1', barcode: 'GHEE1', stock_quantity: 1 });
  const long = await make({ name: LONG_NAME, item_code: 'L1', stock_quantity: 1 });
  // Stock written by sums of decimals carries binary noise.
  shop.sql(`UPDATE products SET stock_quantity = 18.800000000000004 WHERE id = ${ghee}`);
  const [{ id: user }] = shop.sql('SELECT id FROM users LIMIT 1');
  const party = await shop.command('parties_create', { data: { name: 'Acme Traders', type: 'vendor' } });
  ids = { ghee, long, user, party };
});
after(async () => {
  await shop?.close();
});

const dialog = () => page.getByRole('dialog');
// (`has` takes a locator relative to each form control, so it starts from the page.)
const helper = (scope, label) => scope.locator('.MuiFormControl-root', { has: field(page, label) }).locator('.MuiFormHelperText-root');

/** The element's box sticks out of its container's box by this many pixels (0 when inside). */
function overflowOf(locator) {
  return locator.evaluate((el) => Math.max(0, el.scrollWidth - el.clientWidth));
}

test('quantities show at most three decimals, on the cards and in the tables', async () => {
  await shop.goto('/inventory');
  const card = page.locator('[data-testid="level-card"][data-product="Ghee 1kg"]');
  await card.waitFor(WAIT);
  assert.equal(await card.getByTestId('level-quantity').textContent(), '18.8');

  await shop.goto('/products');
  const row = page.locator('[data-testid="product-row"][data-product="Ghee 1kg"]');
  await row.waitFor(WAIT);
  await row.getByText('18.8 pcs', { exact: true }).waitFor();

  await shop.goto(`/products/${ids.ghee}`);
  const stock = page.getByTestId('figure-stock');
  await stock.waitFor(WAIT);
  assert.equal(await stock.getByTestId('figure-value').textContent(), '18.8 pcs');
});

test('the product dialog marks what keeps Create disabled, on its field', async () => {
  await shop.goto('/products');
  await page.getByRole('button', { name: 'Add Product' }).click();
  const create = dialog().getByRole('button', { name: 'Create' });
  await create.waitFor(WAIT);
  assert.equal(await create.isDisabled(), true);
  // Nothing is marked on a form just opened; a press on the disabled button says why.
  assert.equal(await dialog().locator('.Mui-error').count(), 0);
  await dialog().getByTestId('product-save').click();
  assert.equal(await helper(dialog(), 'Product Name').textContent(), 'Product name is required');
  assert.equal(await helper(dialog(), 'Price').textContent(), 'Price is required');

  await field(dialog(), 'Product Name').fill('Jaggery');
  assert.equal(await helper(dialog(), 'Product Name').count(), 0);
  for (const [price, reason] of [
    ['-5', 'Price cannot be negative'],
    ['12abc', 'Price must be a number'],
  ]) {
    await field(dialog(), 'Price').fill(price);
    assert.equal(await helper(dialog(), 'Price').textContent(), reason, price);
    assert.equal(await create.isDisabled(), true, price);
  }
  // Enter does not get round it.
  await field(dialog(), 'Price').press('Enter');
  assert.deepEqual(shop.sql(`SELECT id FROM products WHERE name = 'Jaggery'`), []);

  await field(dialog(), 'Price').fill('45');
  assert.equal(await helper(dialog(), 'Price').count(), 0);
  await create.click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  assert.deepEqual(shop.sql(`SELECT price FROM products WHERE name = 'Jaggery'`), [{ price: 45 }]);
});

test('a 300-character name wraps in the tables and the receipt keeps its Qty and Amount', async () => {
  await shop.goto('/products');
  const row = page.locator('[data-testid="product-row"]').filter({ hasText: 'L1' });
  await row.waitFor(WAIT);
  // Every column after the name is still on the screen.
  const price = row.locator('td').nth(4);
  const box = await price.boundingBox();
  assert.ok(box && box.x + box.width <= 1366, `the price column ends at ${box?.x + box?.width}`);
  assert.equal(await overflowOf(page.locator('.MuiTableContainer-root').first()), 0);

  await shop.goto(`/products/${ids.long}`);
  await page.getByTestId('product-name').waitFor(WAIT);
  assert.equal(await overflowOf(page.getByTestId('product-detail')), 0);

  await shop.goto('/inventory');
  await page.getByRole('tab', { name: /^Low Stock/ }).click();
  const low = page.locator(`tr[data-product="${LONG_NAME}"]`);
  await low.waitFor(WAIT);
  assert.equal(await overflowOf(page.locator('.MuiTableContainer-root').first()), 0);

  await shop.command('sales_create', {
    data: {
      user_id: ids.user,
      subtotal: 20,
      tax_amount: 0,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 0,
      cess_amount: 0,
      discount_amount: 0,
      total: 20,
      payment_method: 'cash',
      items: [
        {
          product_id: ids.long,
          product_name: LONG_NAME,
          quantity: 2,
          unit_price: 10,
          discount: 0,
          gst_rate: 0,
          cgst_amount: 0,
          sgst_amount: 0,
          taxable_amount: 20,
          line_total: 20,
        },
      ],
    },
  });
  await shop.goto('/sales-history');
  await page.getByTestId('sale-row').first().getByRole('button', { name: 'Print Receipt' }).click();
  const receipt = page.getByTestId('receipt-box');
  await receipt.waitFor(WAIT);
  const paper = await receipt.boundingBox();
  const cells = receipt.getByTestId('receipt-items').locator('tbody tr').first().locator('td');
  for (const cell of [cells.nth(1), cells.last()]) {
    const edge = await cell.boundingBox();
    assert.ok(edge.x + edge.width <= paper.x + paper.width, `${await cell.textContent()} stays on the receipt`);
  }
  assert.equal(await cells.nth(1).textContent(), '2');
  await keepScreenshot(page, 'receipt-long-name.png');
  await page.keyboard.press('Escape');
  await receipt.waitFor({ state: 'detached', ...WAIT });
});

test('date fields show and read dd/mm/yyyy whatever the browser locale', async () => {
  const [{ id: user }] = shop.sql('SELECT id FROM users LIMIT 1');
  shop.sql(
    `INSERT INTO inventory_movements (product_id, type, quantity_change, reason, user_id, created_at) VALUES
      (${ids.ghee}, 'adjustment', 2, 'Counted in March', ${user}, '2024-03-04 06:00:00'),
      (${ids.ghee}, 'adjustment', 1, 'Counted in April', ${user}, '2024-04-03 06:00:00')`,
  );
  await shop.goto('/inventory');
  await page.getByRole('tab', { name: 'Adjustments' }).click();
  const from = field(page, 'From');
  const to = field(page, 'To');
  assert.equal(await from.getAttribute('placeholder'), 'dd/mm/yyyy');
  // Day first: 04/03 is the fourth of March, not the third of April.
  await from.fill('04/03/2024');
  await to.fill('04/03/2024');
  await page.getByText('Counted in March').waitFor(WAIT);
  await eventually(async () => (await page.getByText('Counted in April').count()) === 0, 'April is outside the range');
  await to.press('Tab');
  assert.equal(await to.inputValue(), '04/03/2024');

  // A text that is no date says so and keeps the range.
  await to.fill('31/02/2024');
  await to.press('Tab');
  assert.equal(await helper(page, 'To').textContent(), 'Enter the date as dd/mm/yyyy');
  await page.getByText('Counted in March').waitFor();
  assert.equal(await page.getByText('Counted in April').count(), 0);
});

test('the label dialog refuses copies of 0 or less', async () => {
  await shop.goto('/inventory');
  const card = page.locator('[data-testid="level-card"][data-product="Ghee 1kg"]');
  await card.waitFor(WAIT);
  await card.getByRole('button', { name: 'Print Barcode' }).click();
  const copies = field(dialog(), 'Copies');
  await copies.waitFor(WAIT);
  for (const count of ['0', '-2']) {
    await copies.fill(count);
    assert.equal(await helper(dialog(), 'Copies').textContent(), 'Copies must be 1 or more', count);
    assert.equal(
      await dialog()
        .getByRole('button', { name: /^Print \d+ Label/ })
        .isDisabled(),
      true,
      count,
    );
  }
  await copies.fill('2');
  assert.equal(await dialog().getByRole('button', { name: 'Print 2 Labels' }).isDisabled(), false);
  await dialog().getByRole('button', { name: 'Close' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
});

test('"Convert to Purchase" asks first and says when it is done', async () => {
  const order = await shop.command('purchase_orders_create', {
    data: {
      party_id: ids.party,
      user_id: ids.user,
      subtotal: 50,
      tax_amount: 0,
      total: 50,
      status: 'confirmed',
      items: [{ product_id: ids.ghee, product_name: 'Ghee 1kg', quantity: 5, unit_price: 10, gst_rate: 0, gst_amount: 0, line_total: 50 }],
    },
  });
  const [{ po_number: poNumber }] = shop.sql(`SELECT po_number FROM purchase_orders WHERE id = ${order}`);
  const status = () => shop.sql(`SELECT status FROM purchase_orders WHERE id = ${order}`)[0].status;

  await shop.goto('/purchases');
  await page.getByRole('tab', { name: /^Purchase Orders/ }).click();
  const row = page.locator(`tr[data-po="${poNumber}"]`);
  await row.getByRole('button', { name: 'View Detail' }).click();
  const view = page.getByRole('dialog').filter({ hasText: `Purchase Order — ${poNumber}` });
  const question = page.getByRole('dialog').filter({ hasText: 'This cannot be undone.' });

  await view.getByRole('button', { name: 'Convert to Purchase' }).click();
  await question.waitFor(WAIT);
  assert.equal(status(), 'confirmed', 'nothing is received before the answer');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await question.waitFor({ state: 'detached', ...WAIT });
  assert.equal(status(), 'confirmed');

  await view.getByRole('button', { name: 'Convert to Purchase' }).click();
  await question.getByRole('button', { name: 'Convert', exact: true }).click();
  const notice = page.getByTestId('purchases-notice');
  await notice.waitFor(WAIT);
  assert.equal((await notice.textContent()).trim(), `${poNumber} was converted into a purchase; its goods are in stock.`);
  assert.equal(status(), 'received');
  await view.waitFor({ state: 'detached', ...WAIT });
});

test('the dark theme: the "Communication" chip reads at 4.5:1 at least', async () => {
  await shop.command('settings_set', { key: 'theme_mode', value: 'dark' });
  try {
    await shop.goto('/apps');
    const chip = page.locator('[data-app="whatsapp"]').getByText('Communication', { exact: true });
    await chip.waitFor(WAIT);
    const ratio = await chip.evaluate((label) => {
      const rgb = (text) =>
        text
          .match(/[\d.]+/g)
          .slice(0, 3)
          .map(Number);
      const luminance = ([r, g, b]) => {
        const lin = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
        return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
      };
      let ground = label;
      while (ground && getComputedStyle(ground).backgroundColor.match(/[\d.]+/g)?.[3] === '0') ground = ground.parentElement;
      const a = luminance(rgb(getComputedStyle(label).color));
      const b = luminance(rgb(getComputedStyle(ground).backgroundColor));
      return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    });
    assert.ok(ratio >= 4.5, `contrast ${ratio.toFixed(2)}:1`);
  } finally {
    await shop.command('settings_set', { key: 'theme_mode', value: 'light' });
  }
});

/** Once every transition of the page has run: a box caught moving, or a shade caught fading, is not where it stays. */
const settled = () => page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'), null, WAIT);

/** Scrolls `locator` into view and clicks its middle with the mouse, once nothing stands over it there. */
async function clickWhereItStands(locator, what) {
  await locator.scrollIntoViewIfNeeded();
  await settled();
  const box = await locator.boundingBox();
  const viewport = page.viewportSize();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  assert.ok(x >= 0 && y >= 0 && x < viewport.width && y < viewport.height, `${what}'s middle ${x},${y} is in the window`);
  const topmost = await locator.evaluate((element, [px, py]) => element.contains(document.elementFromPoint(px, py)), [x, y]);
  assert.ok(topmost, `nothing stands over ${what}`);
  await page.mouse.click(x, y);
}

test('the till at 1024 wide reads a whole 13-digit code; at 1024 × 600 Charge and the receipt are in reach', async () => {
  try {
    await page.setViewportSize({ width: 1024, height: 768 });
    await shop.goto('/billing');
    const code = field(page, 'Item Code / Barcode');
    await code.waitFor(WAIT);
    await code.fill('8901234567890');
    const room = await code.evaluate((input) => {
      const style = getComputedStyle(input);
      const pen = document.createElement('canvas').getContext('2d');
      pen.font = style.font;
      return {
        text: pen.measureText(input.value).width,
        inside: input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      };
    });
    assert.ok(room.inside >= room.text, `the code takes ${room.text.toFixed(1)} px, the field holds ${room.inside} px`);
    await settled();
    await keepScreenshot(page, 'till-1024x768.png');
    await code.fill('');

    await page.setViewportSize({ width: 1024, height: 600 });
    await page.locator(`[data-testid="product-card"][data-product-id="${ids.ghee}"]`).click();
    await page.getByTestId('cart-line').waitFor(WAIT);
    await settled();
    await keepScreenshot(page, 'till-1024x600.png');
    await clickWhereItStands(page.getByRole('button', { name: /^Charge / }), 'Charge');
    const payment = page.getByRole('dialog').filter({ has: page.getByTestId('payment-total') });
    await clickWhereItStands(payment.getByRole('button', { name: 'Complete Sale' }), 'Complete Sale');
    const receipt = page.getByRole('dialog').filter({ has: page.getByTestId('receipt-title') });
    await receipt.waitFor(WAIT);
    for (const button of await receipt.locator('.MuiDialogActions-root button').all()) {
      const name = (await button.textContent()).trim();
      await button.scrollIntoViewIfNeeded();
      const box = await button.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= 600, `the receipt's "${name}" is in the window`);
    }
    await clickWhereItStands(receipt.getByRole('button', { name: 'New Sale' }), 'New Sale');
    await receipt.waitFor({ state: 'detached', ...WAIT });
  } finally {
    await page.setViewportSize({ width: 1366, height: 768 });
  }
});

test("the wizard's last step gets started on Enter", async () => {
  const fresh = await startServer();
  const wizardPage = await shop.browser.context.newPage();
  try {
    await wizardPage.setViewportSize({ width: 1366, height: 768 });
    await wizardPage.goto(fresh.url);
    const wizard = wizardPage.getByTestId('setup-wizard');
    const next = wizard.getByRole('button', { name: 'Next', exact: true });
    await next.click({ timeout: WAIT.timeout });
    await next.click();
    await wizard.getByTestId('gst-no').click();
    await next.click();
    await wizard.getByRole('heading', { name: "You're all set!" }).waitFor(WAIT);
    // The first field has the focus: typing alone fills the form.
    await wizardPage.keyboard.type('meena');
    await wizard.getByLabel('Full Name', { exact: true }).fill('Meena Iyer');
    await wizard.getByLabel('Password', { exact: true }).fill('meena-pass-1');
    await wizard.getByLabel('Password', { exact: true }).press('Enter');
    await wizardPage.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
    const users = await commandValue(fresh.url, 'users_get_all');
    assert.deepEqual(
      users.map((u) => u.username),
      ['meena'],
    );
  } finally {
    await wizardPage.close();
    await fresh.stop();
  }
});
