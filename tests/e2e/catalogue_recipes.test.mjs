// A restaurant's menu: a dish saved with its recipe, the editor's checks, cost and
// margin, and a dish whose recipe is refused after the dish itself was stored, which
// the dialog then goes on editing instead of storing a second dish.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, choose, eventually, field, openShop } from './catalogue_harness.mjs';

let shop;
let page;
let rice;
let ghee;

before(async () => {
  shop = await openShop({ mode: 'restaurant', settings: { bar_enabled: 'true' } });
  page = shop.page;
  rice = await shop.command('products_create', {
    data: { name: 'Basmati rice', unit: 'kg', price: 0, cost_price: 120, stock_quantity: 7, is_raw_material: true },
  });
  ghee = await shop.command('products_create', {
    data: { name: 'Ghee', unit: 'ltr', price: 0, cost_price: 500, stock_quantity: 1, is_raw_material: true },
  });
});
after(async () => {
  await shop?.close();
});

const screen = () => page.getByTestId('products-page');
const row = (name) => screen().locator(`[data-testid="product-row"][data-product="${name}"]`);
const dialog = () => page.getByRole('dialog');
const editor = () => dialog().getByTestId('recipe-editor');
const recipeOf = (id) => shop.sql(`SELECT ingredient_id, quantity FROM recipe_items WHERE product_id = ${id} ORDER BY ingredient_id`);

async function openAdd() {
  await shop.goto('/products');
  await row('Ghee').waitFor(WAIT);
  await screen().getByRole('button', { name: 'Add Product' }).click();
  await dialog().getByRole('heading', { name: 'Add Product' }).waitFor(WAIT);
  await editor().waitFor(WAIT);
}

async function addLine(ingredient, quantity) {
  const picker = editor().getByRole('combobox', { name: 'Ingredient' });
  await picker.click();
  await picker.fill(ingredient.slice(0, 3));
  await page.getByRole('option', { name: ingredient, exact: true }).click();
  await editor().getByRole('spinbutton').fill(quantity);
  await editor().getByRole('spinbutton').press('Enter');
}

test('a dish is saved with its recipe; the editor checks each line and shows cost, plates and margin', async () => {
  await openAdd();
  // Restaurant controls: bar switch, tax regime, raw material.
  assert.equal(await dialog().getByRole('switch', { name: 'Bar item' }).count(), 1);
  await choose(page, dialog(), 'Taxed as', 'VAT (outside GST)');
  // The rate's label follows the choice once its list has gone, later on a slow machine.
  await field(dialog(), 'VAT Rate (%)').waitFor(WAIT);
  await choose(page, dialog(), 'Taxed as', 'GST');

  await field(dialog(), 'Product Name').fill('Ghee rice');
  await field(dialog(), 'Price').fill('100');
  await editor().getByRole('button', { name: 'Add' }).click();
  assert.equal(await editor().getByTestId('recipe-warning').textContent(), 'Pick an ingredient first.');

  const picker = editor().getByRole('combobox', { name: 'Ingredient' });
  await picker.fill('basm');
  await page.getByRole('option', { name: 'Basmati rice', exact: true }).click();
  assert.equal(await editor().getByTestId('recipe-warning').count(), 0, 'a change clears the warning');
  await editor().getByLabel('Qty (kg)').waitFor(WAIT);
  await editor().getByRole('button', { name: 'Add' }).click();
  assert.equal(await editor().getByTestId('recipe-warning').textContent(), 'How much of it does one plate use?');
  await editor().getByLabel('Qty (kg)').fill('2');
  await editor().getByLabel('Qty (kg)').press('Enter');
  await editor().getByTestId('recipe-line').first().waitFor(WAIT);
  assert.equal(await dialog().getByRole('heading', { name: 'Add Product' }).count(), 1, 'Enter adds the line, it does not save');

  await addLine('Ghee', '0.025');
  const line = (name) => editor().locator(`[data-testid="recipe-line"][data-ingredient="${name}"]`);
  assert.match(await line('Basmati rice').textContent(), /Basmati rice2 kg₹240\.007 kg3 plates/);
  assert.match(await line('Ghee').textContent(), /Ghee0\.025 ltr₹12\.501 ltr40 plates/);
  assert.equal(await editor().getByTestId('plate-cost').textContent(), 'Costs ₹252.50 a plate');
  assert.equal(await editor().getByTestId('plate-margin').textContent(), 'Sold below what it costs to make');
  await field(dialog(), 'Price').fill('400');
  assert.equal(await editor().getByTestId('plate-margin').textContent(), '37% margin');

  // Rice is used already: the search finds it, and it is not offered.
  await picker.fill('basm');
  await page.getByText('No matches', { exact: true }).waitFor(WAIT);
  assert.equal(await page.getByRole('option', { name: 'Basmati rice', exact: true }).count(), 0);
  await page.keyboard.press('Escape');

  await dialog().getByRole('button', { name: 'Create' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await row('Ghee rice').waitFor(WAIT);
  const [{ id, tax_regime: regime }] = shop.sql("SELECT id, tax_regime FROM products WHERE name = 'Ghee rice'");
  assert.equal(regime, 'gst');
  assert.deepEqual(recipeOf(id), [
    { ingredient_id: rice, quantity: 2 },
    { ingredient_id: ghee, quantity: 0.025 },
  ]);

  // Editing loads the recipe; removing every line and saving removes it.
  await row('Ghee rice').getByRole('button', { name: 'Edit' }).click();
  await dialog().getByRole('heading', { name: 'Edit Product' }).waitFor(WAIT);
  await line('Ghee').waitFor(WAIT);
  await editor().getByRole('button', { name: 'Remove Ghee' }).click();
  await editor().getByRole('button', { name: 'Remove Basmati rice' }).click();
  const save = page.waitForRequest((r) => new URL(r.url()).pathname === '/invoke/recipe_save', WAIT);
  await dialog().getByRole('button', { name: 'Update' }).click();
  assert.deepEqual(JSON.parse((await save).postData()), { productId: id, lines: [] });
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await eventually(() => recipeOf(id).length === 0, 'the recipe removed');
});

test('a raw material has no recipe and no regime; with none at all the editor says how to add them', async () => {
  await openAdd();
  await dialog().getByRole('switch', { name: 'Raw material' }).click();
  assert.equal(await dialog().getByTestId('recipe-editor').count(), 0);
  assert.equal(await dialog().getByRole('combobox', { name: 'Taxed as' }).count(), 0);
  await dialog().getByRole('button', { name: 'Cancel' }).click();

  shop.sql('UPDATE products SET is_raw_material = 0');
  try {
    await openAdd();
    assert.match(
      await editor().textContent(),
      /No raw materials yet\. Add the ingredients as products first and tick "Raw material" on each/,
    );
  } finally {
    shop.sql(`UPDATE products SET is_raw_material = 1 WHERE id IN (${rice}, ${ghee})`);
  }
});

test('a refused recipe after the dish was stored: the dialog edits that dish, and saving again stores no second one', async () => {
  shop.sql(
    "CREATE TRIGGER refuse_big_plates BEFORE INSERT ON recipe_items WHEN NEW.quantity > 100 BEGIN SELECT RAISE(ABORT, 'no plate uses that much'); END;",
  );
  try {
    await openAdd();
    await field(dialog(), 'Product Name').fill('Jeera rice');
    await field(dialog(), 'Price').fill('120');
    await addLine('Basmati rice', '500');
    shop.alerts.length = 0;
    await dialog().getByRole('button', { name: 'Create' }).click();
    await eventually(() => shop.alerts.length === 1, 'the refusal');
    assert.equal(shop.alerts[0], 'Error: no plate uses that much');
    await dialog().getByRole('heading', { name: 'Edit Product' }).waitFor(WAIT);
    assert.equal(await dialog().getByRole('button', { name: 'Update' }).count(), 1);
    const [{ id }] = shop.sql("SELECT id FROM products WHERE name = 'Jeera rice'");
    assert.deepEqual(recipeOf(id), []);
    // The list behind the dialog already shows the stored dish.
    await row('Jeera rice').waitFor({ state: 'attached', ...WAIT });

    await editor().getByRole('button', { name: 'Remove Basmati rice' }).click();
    await addLine('Basmati rice', '0.2');
    await field(dialog(), 'Price').fill('130');
    await dialog().getByRole('button', { name: 'Update' }).click();
    await dialog().waitFor({ state: 'detached', ...WAIT });
    assert.deepEqual(shop.sql("SELECT id, price FROM products WHERE name = 'Jeera rice'"), [{ id, price: 130 }]);
    assert.deepEqual(recipeOf(id), [{ ingredient_id: rice, quantity: 0.2 }]);
  } finally {
    shop.sql('DROP TRIGGER refuse_big_plates');
  }
});
