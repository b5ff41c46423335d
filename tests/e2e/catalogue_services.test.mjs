// The services screen: adding, editing, finding and deleting services through the
// page, and the service categories with the refused delete of a category in use.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, choose, eventually, field, openShop } from './catalogue_harness.mjs';

let shop;
let page;
let repairs;
let installs;

before(async () => {
  shop = await openShop({ mode: 'service', settings: { currency_symbol: 'Rs.' } });
  page = shop.page;
  repairs = await shop.command('service_categories_create', { data: { name: 'Repairs', color: '#C62828', sort_order: 1 } });
  installs = await shop.command('service_categories_create', { data: { name: 'Installation', sort_order: 2 } });
  await shop.command('services_create', {
    data: { name: 'Compressor refill', category_id: repairs, sac_code: '998729', rate: 1800, unit: 'visit', status: 'discontinued' },
  });
  await shop.command('services_create', {
    data: { name: 'Fan repair', category_id: repairs, sac_code: '998714', rate: 350, description: 'Ceiling and table fans' },
  });
  await shop.command('services_create', { data: { name: 'Split AC install', category_id: installs, rate: 2500, status: 'inactive' } });
});
after(async () => {
  await shop?.close();
});

const screen = () => page.getByTestId('services-page');
const rows = () => screen().getByTestId('service-row');
const row = (name) => screen().locator(`[data-testid="service-row"][data-service="${name}"]`);
const dialog = () => page.getByRole('dialog');
const stored = (name) =>
  shop.sql(
    `SELECT name, category_id, sac_code, rate, unit, gst_rate, status, description, is_active FROM services WHERE name = '${name}'`,
  )[0];

async function shownNames() {
  return rows().evaluateAll((els) => els.map((el) => el.dataset.service));
}

async function openServices() {
  await shop.goto('/services');
  await screen().waitFor(WAIT);
  await rows().first().waitFor(WAIT);
}

test('the list shows every active service by name with its chips, and filters by search and category', async () => {
  await openServices();
  assert.deepEqual(await shownNames(), ['Compressor refill', 'Fan repair', 'Split AC install']);
  assert.equal(await screen().getByTestId('list-count').textContent(), '3 services');
  assert.equal(await screen().getByRole('columnheader', { name: 'Rate (Rs.)' }).count(), 1);

  const fan = row('Fan repair');
  assert.match(await fan.textContent(), /Ceiling and table fans/);
  assert.match(await fan.textContent(), /350\.00/);
  assert.match(await fan.textContent(), /18%/);
  const chipClass = (name) => row(name).getByTestId('status-chip').getAttribute('class');
  assert.match(await chipClass('Fan repair'), /MuiChip-filled.*MuiChip-colorSuccess|MuiChip-colorSuccess.*MuiChip-filled/);
  assert.match(await chipClass('Compressor refill'), /MuiChip-colorError/);
  assert.match(await chipClass('Compressor refill'), /MuiChip-outlined/);
  assert.match(await chipClass('Split AC install'), /MuiChip-colorWarning/);

  // The SAC code is searched as well as the name.
  await screen().getByPlaceholder('Search services...').fill('9987');
  await eventually(async () => (await shownNames()).length === 2, 'search by SAC code');
  assert.deepEqual(await shownNames(), ['Compressor refill', 'Fan repair']);
  await screen().getByPlaceholder('Search services...').fill('nothing like it');
  await screen().getByTestId('empty-row').waitFor(WAIT);
  assert.equal(await screen().getByTestId('empty-row').textContent(), 'No services found');
  await screen().getByLabel('Clear search', { exact: true }).click();

  await choose(page, screen(), 'Category', 'Installation');
  await eventually(async () => (await shownNames()).join() === 'Split AC install', 'category filter');
  assert.equal(await screen().getByTestId('list-count').textContent(), '1 service');
  await choose(page, screen(), 'Category', 'All Categories');
  await eventually(async () => (await shownNames()).length === 3, 'all categories again');
});

test('a service added with a name and a rate is stored fixed, GST 18, active; an edit that clears GST stores 0', async () => {
  await openServices();
  await screen().getByRole('button', { name: 'Add Service' }).click();
  await dialog().getByRole('heading', { name: 'Add Service' }).waitFor(WAIT);
  const create = dialog().getByRole('button', { name: 'Create' });
  await field(dialog(), 'Service Name').fill('Geyser check');
  assert.equal(await create.isDisabled(), true, 'no rate yet');
  await field(dialog(), 'Rate').fill('0');
  assert.equal(await create.isDisabled(), false, 'a rate of 0 is a rate');
  await field(dialog(), 'Rate').fill('450.5');
  await field(dialog(), 'Rate').press('Enter');
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await row('Geyser check').waitFor(WAIT);
  assert.deepEqual(stored('Geyser check'), {
    name: 'Geyser check',
    category_id: null,
    sac_code: null,
    rate: 450.5,
    unit: 'fixed',
    gst_rate: 18,
    status: 'active',
    description: null,
    is_active: 1,
  });

  await row('Geyser check').getByRole('button', { name: 'Edit' }).click();
  await dialog().getByRole('heading', { name: 'Edit Service' }).waitFor(WAIT);
  assert.equal(await field(dialog(), 'Rate').inputValue(), '450.5');
  await field(dialog(), 'GST Rate (%)').fill('');
  await field(dialog(), 'SAC Code').fill('998719');
  await choose(page, dialog(), 'Category', 'Repairs');
  await choose(page, dialog(), 'Unit', 'Visit');
  await choose(page, dialog(), 'Status', 'Discontinued');
  await field(dialog(), 'Description').fill('Yearly');
  await dialog().getByRole('button', { name: 'Update' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await eventually(() => stored('Geyser check').gst_rate === 0, 'GST cleared');
  assert.deepEqual(stored('Geyser check'), {
    name: 'Geyser check',
    category_id: repairs,
    sac_code: '998719',
    rate: 450.5,
    unit: 'visit',
    gst_rate: 0,
    status: 'discontinued',
    description: 'Yearly',
    is_active: 1,
  });
});

test('a refused service save keeps the dialog open and says why', async () => {
  shop.sql(
    "CREATE TRIGGER refuse_services BEFORE INSERT ON services WHEN NEW.name = 'Blocked' BEGIN SELECT RAISE(ABORT, 'services are closed today'); END;",
  );
  try {
    await openServices();
    shop.alerts.length = 0;
    await screen().getByRole('button', { name: 'Add Service' }).click();
    await field(dialog(), 'Service Name').fill('Blocked');
    await field(dialog(), 'Rate').fill('10');
    await dialog().getByRole('button', { name: 'Create' }).click();
    await eventually(() => shop.alerts.length === 1, 'the message box');
    assert.equal(shop.alerts[0], 'Error: services are closed today');
    await dialog().getByRole('heading', { name: 'Add Service' }).waitFor(WAIT);
    assert.equal(shop.sql("SELECT COUNT(*) AS n FROM services WHERE name = 'Blocked'")[0].n, 0);
    await dialog().getByRole('button', { name: 'Cancel' }).click();
  } finally {
    shop.sql('DROP TRIGGER refuse_services');
  }
});

test('deleting a service asks first and leaves the row inactive', async () => {
  await openServices();
  await row('Split AC install').getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog');
  assert.equal(await confirm.getByText('Are you sure you want to delete "Split AC install"?').count(), 1);
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await row('Split AC install').waitFor({ state: 'detached', ...WAIT });
  assert.equal(stored('Split AC install').is_active, 0);
});

test('service categories: counts on the cards, a new category, and a category in use that is not deleted', async () => {
  await openServices();
  await screen().getByRole('tab', { name: 'Categories' }).click();
  const manager = screen().getByTestId('category-manager');
  const card = (name) => manager.locator(`[data-testid="category-card"][data-category="${name}"]`);
  await card('Repairs').waitFor(WAIT);
  assert.equal(await manager.getByText('Service Categories', { exact: true }).count(), 1);
  assert.equal(await manager.getByText('2 total', { exact: true }).count(), 1);
  // Discontinued services count too; the deleted install does not.
  assert.equal(await card('Repairs').getByTestId('category-count').textContent(), '3 services');
  assert.equal(await card('Installation').getByTestId('category-count').textContent(), '0 services');

  shop.alerts.length = 0;
  await card('Repairs').getByRole('button', { name: 'Delete category' }).click();
  const confirm = page.getByRole('dialog');
  assert.equal(
    await confirm.getByText("Are you sure? Services in this category won't be deleted but will become uncategorized.").count(),
    1,
  );
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await eventually(() => shop.alerts.length === 1, 'the refusal');
  assert.equal(shop.alerts[0], 'Error: This category is used by 3 service(s). Move or remove them first.');
  await confirm.getByRole('heading', { name: 'Delete Category' }).waitFor(WAIT);
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(shop.sql(`SELECT is_active FROM service_categories WHERE id = ${repairs}`)[0].is_active, 1);

  await manager.getByRole('button', { name: 'Add Category' }).first().click();
  const form = page.getByRole('dialog');
  await form.getByRole('heading', { name: 'New Category' }).waitFor(WAIT);
  assert.equal(await field(form, 'Sort Order').inputValue(), '3');
  await field(form, 'Category Name').fill('Plumbing');
  await form.getByRole('radio', { name: '#00838F' }).click();
  await form.getByRole('button', { name: 'Create' }).click();
  await card('Plumbing').waitFor(WAIT);
  assert.deepEqual(shop.sql("SELECT description, color, sort_order, is_active FROM service_categories WHERE name = 'Plumbing'"), [
    { description: '', color: '#00838F', sort_order: 3, is_active: 1 },
  ]);

  await card('Installation').getByRole('button', { name: 'Delete category' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await card('Installation').waitFor({ state: 'detached', ...WAIT });
  assert.equal(shop.sql(`SELECT is_active FROM service_categories WHERE id = ${installs}`)[0].is_active, 0);
});
