// The parties screens: the type tabs and search, the party dialog with its live GSTIN
// check and the state code it derives, deletion, and a party's own page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, choose, eventually, field, openShop } from './catalogue_harness.mjs';

const KARNATAKA = '29ABCDE1234F1ZW';

let shop;
let page;
let debtor;

before(async () => {
  shop = await openShop({ settings: { currency_symbol: 'Rs.' } });
  page = shop.page;
  await shop.command('parties_create', { data: { name: 'Ram Traders', mobile: '9845012345', type: 'vendor' } });
  await shop.command('parties_create', { data: { name: 'Shriram Stores', email: 'accounts@shriram.example', type: 'both' } });
  await shop.command('parties_create', { data: { name: 'Meera Textiles', gstin: '27AAACM1234A1Z9', type: 'customer' } });
  debtor = await shop.command('parties_create', {
    data: {
      name: 'Kaveri Mills',
      type: 'vendor',
      opening_balance: 200,
      gstin: KARNATAKA,
      pan: 'ABCDE1234F',
      billing_address: '4 Mill Road, Mysuru',
    },
  });
  // Nothing writes the running totals yet; the fixture sets one.
  shop.sql(`UPDATE parties SET total_purchases = 500 WHERE id = ${debtor}`);
});
after(async () => {
  await shop?.close();
});

const screen = () => page.getByTestId('parties-page');
const rows = () => screen().getByTestId('party-row');
const row = (name) => screen().locator(`[data-testid="party-row"][data-party="${name}"]`);
const dialog = () => page.getByRole('dialog');
const stored = (name) =>
  shop.sql(
    `SELECT name, mobile, email, gstin, pan, type, billing_address, shipping_address, state_code, opening_balance, notes, is_active FROM parties WHERE name = '${name}'`,
  )[0];
const shownNames = () => rows().evaluateAll((els) => els.map((el) => el.dataset.party));

async function openParties() {
  await shop.goto('/parties');
  await rows().first().waitFor(WAIT);
}

async function showTab(name, expected) {
  await screen().getByRole('tab', { name, exact: true }).click();
  await eventually(async () => (await shownNames()).join() === expected.join(), `${name} tab`);
}

test('the type tabs list parties of type both everywhere; the search covers name, phone and GSTIN', async () => {
  await openParties();
  await showTab('All', ['Kaveri Mills', 'Meera Textiles', 'Ram Traders', 'Shriram Stores']);
  await showTab('Customers', ['Meera Textiles', 'Shriram Stores']);
  await showTab('Vendors', ['Kaveri Mills', 'Ram Traders', 'Shriram Stores']);
  assert.equal(await row('Shriram Stores').getByTestId('type-chip').textContent(), 'Both');
  assert.match(await row('Shriram Stores').getByTestId('type-chip').getAttribute('class'), /MuiChip-colorSuccess/);
  assert.match(await row('Ram Traders').getByTestId('type-chip').getAttribute('class'), /MuiChip-colorSecondary/);

  const search = screen().getByPlaceholder('Search by name, phone, or GSTIN...');
  await search.fill('ram');
  await eventually(async () => (await shownNames()).join() === 'Ram Traders,Shriram Stores', 'search ram');
  await screen().getByRole('tab', { name: 'All', exact: true }).click();
  await search.fill('98450');
  await eventually(async () => (await shownNames()).join() === 'Ram Traders', 'search by phone');
  await search.fill('27AAAC');
  await eventually(async () => (await shownNames()).join() === 'Meera Textiles', 'search by GSTIN');
  await search.fill('shriram.example');
  await screen().getByTestId('empty-row').waitFor(WAIT);
  assert.equal(await screen().getByTestId('empty-row').textContent(), 'No parties found');

  // The balance column: sales - purchases + opening balance.
  await screen().getByLabel('Clear search').click();
  await row('Kaveri Mills').waitFor(WAIT);
  assert.equal(await screen().getByRole('columnheader', { name: 'Balance (Rs.)' }).count(), 1);
  assert.match(await row('Kaveri Mills').textContent(), /-300\.00/);
});

test('the GSTIN is checked once it has 15 characters and saves its state code', async () => {
  await openParties();
  await screen().getByRole('button', { name: 'Add Party' }).click();
  await dialog().getByRole('heading', { name: 'Add Party' }).waitFor(WAIT);
  const create = dialog().getByRole('button', { name: 'Create' });
  assert.equal(await create.isDisabled(), true);
  await field(dialog(), 'Name').fill('Nandi Agencies');
  await field(dialog(), 'Mobile Number').fill('9900112233');
  const gstin = field(dialog(), 'GSTIN (optional)');
  const message = dialog().getByTestId('gstin-message');
  assert.equal(await message.textContent(), 'For B2B invoices');

  await gstin.pressSequentially(KARNATAKA.slice(0, 14).toLowerCase());
  assert.equal(await gstin.inputValue(), KARNATAKA.slice(0, 14));
  assert.equal(await message.textContent(), 'For B2B invoices', 'no verdict at 14 characters');
  await gstin.press(KARNATAKA[14]);
  await eventually(async () => (await message.textContent()) === 'Karnataka (29)', 'the live verdict');

  // A state code that does not exist is named; the field still saves what was typed.
  await gstin.fill('25ABCDE1234F1Z5');
  await eventually(async () => (await message.textContent()) === 'Invalid state code: 25', 'the refused state');
  await gstin.fill(KARNATAKA);
  await eventually(async () => (await message.textContent()) === 'Karnataka (29)', 'valid again');

  await choose(page, dialog(), 'Type', 'Both');
  await field(dialog(), 'Opening Balance').fill('');
  await field(dialog(), 'Billing Address').fill('12 Temple Street\nHubballi');
  await create.click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await row('Nandi Agencies').waitFor(WAIT);
  assert.deepEqual(stored('Nandi Agencies'), {
    name: 'Nandi Agencies',
    mobile: '9900112233',
    email: '',
    gstin: KARNATAKA,
    pan: '',
    type: 'both',
    billing_address: '12 Temple Street\nHubballi',
    shipping_address: '',
    state_code: '29',
    opening_balance: 0,
    notes: '',
    is_active: 1,
  });

  // Editing the GSTIN into one that fails the check saves it as typed, without a state code.
  await row('Nandi Agencies').getByRole('button', { name: 'Edit' }).click();
  await dialog().getByRole('heading', { name: 'Edit Party' }).waitFor(WAIT);
  assert.equal(await dialog().getByTestId('gstin-message').textContent(), 'For B2B invoices');
  await field(dialog(), 'GSTIN (optional)').fill('25ABCDE1234F1Z5');
  await field(dialog(), 'Opening Balance').fill('150.5');
  await dialog().getByRole('button', { name: 'Update' }).click();
  await dialog().waitFor({ state: 'detached', ...WAIT });
  await eventually(() => stored('Nandi Agencies').gstin === '25ABCDE1234F1Z5', 'the edit stored');
  assert.equal(stored('Nandi Agencies').state_code, '');
  assert.equal(stored('Nandi Agencies').opening_balance, 150.5);
  assert.equal(stored('Nandi Agencies').type, 'both');
});

test('a refused party save keeps the dialog open and says why', async () => {
  shop.sql(
    "CREATE TRIGGER refuse_parties BEFORE INSERT ON parties WHEN NEW.name = 'Blocked' BEGIN SELECT RAISE(ABORT, 'the ledger is closed'); END;",
  );
  try {
    await openParties();
    shop.alerts.length = 0;
    await screen().getByRole('button', { name: 'Add Party' }).click();
    await field(dialog(), 'Name').fill('Blocked');
    await field(dialog(), 'Name').press('Enter');
    await eventually(() => shop.alerts.length === 1, 'the message box');
    assert.equal(shop.alerts[0], 'Error: the ledger is closed');
    await dialog().getByRole('heading', { name: 'Add Party' }).waitFor(WAIT);
    assert.equal(shop.sql("SELECT COUNT(*) AS n FROM parties WHERE name = 'Blocked'")[0].n, 0);
  } finally {
    shop.sql('DROP TRIGGER refuse_parties');
  }
});

test("a party's page shows its details and balance; the list's delete leaves it readable there", async () => {
  await openParties();
  await row('Kaveri Mills').click();
  await page.waitForFunction((id) => location.hash === `#/parties/${id}`, debtor, WAIT);
  const detail = page.getByTestId('party-detail');
  await detail.getByTestId('party-name').waitFor(WAIT);
  assert.equal(await detail.getByTestId('party-name').textContent(), 'Kaveri Mills');
  assert.equal(await detail.getByTestId('type-chip').textContent(), 'Vendor');
  const text = await detail.textContent();
  assert.match(text, /GSTIN: 29ABCDE1234F1ZW/);
  assert.match(text, /PAN: ABCDE1234F/);
  assert.match(text, /Address: 4 Mill Road, Mysuru/);
  assert.doesNotMatch(text, /Phone: |Email: /);
  const figure = detail.getByTestId('balance-figure');
  assert.equal(await figure.textContent(), 'Rs.-300.00');
  const red = await figure.evaluate((el) => getComputedStyle(el).color);
  assert.equal(red, 'rgb(198, 40, 40)', 'the error colour');
  assert.match(await detail.getByTestId('party-balance').textContent(), /Total Purchases: Rs\.500\.00.*Opening Balance: Rs\.200\.00/);

  assert.equal(await detail.getByTestId('empty-row').textContent(), 'No sales transactions yet');
  await detail.getByRole('tab', { name: 'Purchases' }).click();
  assert.equal(await detail.getByTestId('empty-row').textContent(), 'No purchase transactions yet');
  await detail.getByRole('tab', { name: 'Returns' }).click();
  assert.equal(await detail.getByTestId('empty-row').textContent(), 'No returns yet');

  await detail.getByRole('button', { name: 'Back to Parties' }).click();
  await row('Kaveri Mills').getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog');
  assert.equal(await confirm.getByText('Are you sure you want to delete "Kaveri Mills"?').count(), 1);
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await row('Kaveri Mills').waitFor({ state: 'detached', ...WAIT });
  assert.equal(stored('Kaveri Mills').is_active, 0);

  // A deleted party is still found by its address; one that does not exist stays loading.
  await shop.goto(`/parties/${debtor}`);
  await detail.getByTestId('party-name').waitFor(WAIT);
  await shop.goto('/parties/99999');
  await detail.getByText('Loading...').waitFor(WAIT);
  assert.equal(await detail.getByRole('button', { name: 'Back to Parties' }).count(), 1);
});
