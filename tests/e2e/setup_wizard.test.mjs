// The first-run wizard on a fresh data folder: it stands in for every address, walks
// through its four steps, provisions the installation before it stores any setting,
// optionally loads the sample catalogue, and hands over to the sign-in page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callCommand, commandValue, launchBrowser, startServer } from './harness.mjs';

const WAIT = { timeout: 15000 };

let server;
let browser;
let page;
/** The commands the page invoked, in order, with their argument objects. */
let calls = [];

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1100, height: 1000 });
  page.on('request', (request) => {
    const match = new URL(request.url()).pathname.match(/^\/invoke\/(.+)$/);
    if (match) calls.push({ name: decodeURIComponent(match[1]), args: JSON.parse(request.postData() ?? '{}') });
  });
});
after(async () => {
  await page?.close();
  await browser?.close();
  await server?.stop();
});

const setting = (key) => commandValue(server.url, 'settings_get', { key });
const wizard = () => page.getByTestId('setup-wizard');
const next = () => wizard().getByRole('button', { name: 'Next', exact: true });
const hint = (label) =>
  wizard()
    .locator('.MuiFormControl-root', { has: page.getByLabel(label, { exact: true }) })
    .locator('.MuiFormHelperText-root');

/** Loads the page afresh at an address and waits for the wizard. */
async function openWizard(hash) {
  await page.goto(new URL(hash, server.url).href);
  await page.reload();
  await wizard().waitFor(WAIT);
  assert.equal(new URL(page.url()).hash, hash);
}

async function chooseOption(label, option) {
  await wizard().getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

async function switchTo(label, on) {
  const box = wizard().getByRole('switch', { name: label });
  if ((await box.isChecked()) !== on) await box.click();
  assert.equal(await box.isChecked(), on, label);
}

/** The answer of the next call of `name`. */
function answerOf(name) {
  return page.waitForResponse((r) => new URL(r.url()).pathname === `/invoke/${name}`, WAIT);
}

async function summary() {
  const lines = await wizard().getByTestId('setup-summary').locator('p').allTextContents();
  return lines.map((line) => line.trim());
}

test('a fresh installation: the wizard at every address, its four steps, then sign-in as the new administrator', async () => {
  for (const hash of ['#/users', '#/no-such-screen', '#/settings', '#/']) {
    await openWizard(hash);
    assert.equal(await page.getByTestId('sidebar').count(), 0, `${hash} shows no layout`);
    assert.equal(await page.getByRole('button', { name: 'Sign In' }).count(), 0);
  }
  assert.equal(await wizard().getByRole('heading', { level: 1 }).textContent(), 'Welcome to Ostrivel');
  await wizard().getByText("Let's set up your business", { exact: true }).waitFor();
  assert.deepEqual(
    (await wizard().locator('.MuiStepLabel-label').allTextContents()).map((t) => t.trim()),
    ['Business Type', 'Business Details', 'GST Registration', 'Done'],
  );

  // Step 0: four cards, retail chosen at first.
  await wizard().getByRole('heading', { name: 'What type of business are you?' }).waitFor();
  const cards = [
    ['retail', 'Retail Store', 'Grocery, Electronics, General Store'],
    ['restaurant', 'Restaurant', 'Cafe, Restaurant, Food Court'],
    ['service', 'Service Business', 'Consulting, Repairs, IT Services'],
    ['retail_amc', 'Retail + AMC', 'AC, Fridge, Battery stores with service contracts'],
  ];
  for (const [value, label, description] of cards) {
    const card = wizard().getByTestId(`business-type-${value}`);
    assert.equal((await card.innerText()).replace(/\s+/g, ' ').trim(), `${label} ${description}`);
    assert.equal(await card.getAttribute('data-selected'), value === 'retail' ? 'true' : 'false');
  }
  await wizard().getByTestId('business-type-restaurant').click();
  assert.equal(await wizard().getByTestId('business-type-restaurant').getAttribute('data-selected'), 'true');
  assert.equal(await wizard().getByTestId('business-type-retail').getAttribute('data-selected'), 'false');
  await next().click();

  // Step 1: the details.
  await wizard().getByRole('heading', { name: 'Business Details' }).waitFor();
  const name = wizard().getByLabel('Business Name', { exact: true });
  assert.equal(await name.getAttribute('placeholder'), 'Enter your business name');
  assert.equal(await wizard().getByLabel('Currency', { exact: true }).inputValue(), '₹');
  await name.fill('Annapurna Mess');
  await wizard().getByLabel('Address', { exact: true }).fill('12 Station Road\nPune');
  await wizard().getByLabel('Phone', { exact: true }).fill('9822012345');
  // Back and forth keeps what was typed.
  await wizard().getByRole('button', { name: 'Back' }).click();
  await next().click();
  assert.equal(await name.inputValue(), 'Annapurna Mess');
  await next().click();

  // Step 2: Next waits for an answer.
  await wizard().getByRole('heading', { name: 'GST Registration' }).waitFor();
  await wizard().getByText('Is your business GST registered?', { exact: true }).waitFor();
  assert.equal(await next().isDisabled(), true);
  assert.equal((await wizard().getByTestId('gst-yes').innerText()).replace(/\s+/g, ' ').trim(), 'Yes I have a GSTIN');
  assert.equal((await wizard().getByTestId('gst-no').innerText()).replace(/\s+/g, ' ').trim(), 'No Not GST registered');
  await wizard().getByTestId('gst-yes').click();
  assert.equal(await next().isDisabled(), false);

  const gstin = wizard().getByLabel('GSTIN (15 digits)', { exact: true });
  assert.equal(await gstin.getAttribute('placeholder'), 'e.g. 27AABCU9603R1ZN');
  assert.equal(await gstin.getAttribute('maxlength'), '15');
  await gstin.fill('27aabcu9603r1z');
  assert.equal(await gstin.inputValue(), '27AABCU9603R1Z');
  assert.equal(await hint('GSTIN (15 digits)').textContent(), 'Format: 2-digit state code + 13 characters');
  await gstin.fill('27aabcu9603r1am');
  assert.equal(await hint('GSTIN (15 digits)').textContent(), 'Invalid GSTIN format');
  assert.equal(await gstin.getAttribute('aria-invalid'), 'true');
  // One character off: the form holds, the check character does not.
  await gstin.fill('27aabcu9603r1zm');
  assert.equal(await hint('GSTIN (15 digits)').textContent(), 'Invalid check digit');
  await gstin.fill('27aabcu9603r1zn');
  assert.equal(await gstin.inputValue(), '27AABCU9603R1ZN');
  assert.equal(await gstin.getAttribute('aria-invalid'), 'false');
  assert.equal(await hint('GSTIN (15 digits)').textContent(), 'State: Maharashtra (27)');
  assert.equal(
    (await wizard().getByRole('alert').filter({ hasText: 'GSTIN validated' }).innerText()).replace(/\s+/g, ' ').trim(),
    'GSTIN validated. Place of supply: Maharashtra (27). Tax on local sales: CGST + SGST. Tax on interstate sales: IGST.',
  );
  assert.equal(await wizard().getByLabel('Tax Registration Number').getAttribute('placeholder'), 'Optional');
  await wizard().getByLabel('Tax Registration Number').fill('MH-TRN-77');
  assert.equal(await wizard().getByRole('combobox', { name: 'Default Tax Rate' }).textContent(), '18%');
  await wizard().getByRole('combobox', { name: 'Default Tax Rate' }).click();
  assert.deepEqual(
    (await page.getByRole('option').allTextContents()).map((t) => t.trim()),
    ['0% (Exempt)', '5%', '12%', '18%', '28%'],
  );
  await page.getByRole('option', { name: '5%', exact: true }).click();
  await wizard().getByText('Treat product prices as GST-inclusive (MRP)', { exact: true }).waitFor();
  await wizard().getByText('Round totals to nearest rupee', { exact: true }).waitFor();
  await switchTo('Price Includes GST', true);

  // No clears the GSTIN; Yes again starts from an empty field.
  await wizard().getByTestId('gst-no').click();
  await wizard().getByText('GST will be disabled. You can enable it later from Settings > GST & Tax.', { exact: true }).waitFor();
  assert.equal(await gstin.count(), 0);
  await wizard().getByTestId('gst-yes').click();
  assert.equal(await gstin.inputValue(), '');
  await gstin.fill('27AABCU9603R1ZN');
  await next().click();

  // Step 3: the summary, the administrator and the sample switch.
  await wizard().getByRole('heading', { name: "You're all set!" }).waitFor();
  assert.deepEqual(await summary(), [
    'Mode: Restaurant',
    'Business: Annapurna Mess',
    'Phone: 9822012345',
    'Currency: ₹',
    'GST: Enabled',
    'GSTIN: 27AABCU9603R1ZN',
    'State: Maharashtra (27)',
    'Default Tax Rate: 5%',
    'Price Includes GST: Yes',
    'Auto Round-off: Yes',
  ]);
  await wizard().getByText('For trying the app out. Leave this off for a real business.', { exact: true }).waitFor();
  assert.equal(await wizard().getByRole('switch', { name: 'Load sample products and customers' }).isChecked(), false);
  // The password: hidden, with its rule said before the first try, and an eye to check it.
  const password = wizard().getByLabel('Password', { exact: true });
  assert.equal(await password.getAttribute('type'), 'password');
  assert.equal(await hint('Password').textContent(), 'At least 8 characters');
  await wizard().getByLabel('Username', { exact: true }).fill('annapurna');
  await wizard().getByLabel('Full Name', { exact: true }).fill('Savita Kulkarni');
  await password.fill('short');
  await wizard().getByRole('button', { name: 'Show password' }).click();
  assert.equal(await password.getAttribute('type'), 'text');
  assert.equal(await password.inputValue(), 'short');
  await wizard().getByRole('button', { name: 'Hide password' }).click();
  assert.equal(await password.getAttribute('type'), 'password');
  await switchTo('Load sample products and customers', true);

  // A refused provisioning: its own text, nothing stored, still on the last step.
  calls = [];
  await wizard().getByRole('button', { name: 'Get Started' }).click();
  const warning = wizard().getByTestId('setup-warning');
  await warning.waitFor(WAIT);
  assert.equal((await warning.textContent()).trim(), 'Password must be at least 8 characters');
  // (The window fitting's own operations may come and go in between.)
  assert.deepEqual(
    calls.map((c) => c.name).filter((n) => !n.startsWith('plugin:')),
    ['setup_provision'],
  );
  assert.equal(await setting('setup_completed'), 'false');
  assert.equal(await setting('business_name'), '');
  assert.equal(await commandValue(server.url, 'setup_has_users'), false);

  // Accepted: provisioning first, then the 13 settings, then the sample data; then sign-in.
  await wizard().getByLabel('Password', { exact: true }).fill('mess-pass-2024');
  calls = [];
  const sampleLoaded = answerOf('setup_load_sample_data');
  await wizard().getByRole('button', { name: 'Get Started' }).click();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  await page.waitForFunction(() => location.hash === '#/login', null, WAIT);
  assert.equal((await sampleLoaded).status(), 200);
  const order = calls.map((c) => c.name).filter((n) => n.startsWith('setup_') || n === 'settings_set_multiple');
  assert.deepEqual(order, ['setup_provision', 'settings_set_multiple', 'setup_load_sample_data']);

  const provision = calls.find((c) => c.name === 'setup_provision').args;
  assert.deepEqual(provision, {
    business: {
      business_name: 'Annapurna Mess',
      business_address: '12 Station Road\nPune',
      business_phone: '9822012345',
      business_gstin: '27AABCU9603R1ZN',
      business_state_code: '27',
      business_mode: 'restaurant',
    },
    admin: { username: 'annapurna', full_name: 'Savita Kulkarni', password: 'mess-pass-2024' },
  });
  const expected = {
    business_mode: 'restaurant',
    business_name: 'Annapurna Mess',
    business_address: '12 Station Road\nPune',
    business_phone: '9822012345',
    currency_symbol: '₹',
    business_gstin: '27AABCU9603R1ZN',
    business_state_code: '27',
    business_tax_number: 'MH-TRN-77',
    gst_enabled: 'true',
    default_tax_rate: '5',
    price_includes_gst: 'true',
    auto_round_off: 'true',
    setup_completed: 'true',
  };
  assert.deepEqual(calls.find((c) => c.name === 'settings_set_multiple').args, { settings: expected });
  const stored = await commandValue(server.url, 'settings_get_all');
  for (const [key, value] of Object.entries(expected)) assert.equal(stored[key], value, key);
  assert.equal(stored.sample_data_loaded, 'true');

  // The new administrator signs in.
  await page.getByLabel('Username', { exact: true }).fill('annapurna');
  await page.getByLabel('Password', { exact: true }).fill('mess-pass-2024');
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.getByTestId('sidebar').waitFor(WAIT);
  const users = await commandValue(server.url, 'users_get_all');
  assert.deepEqual(
    users.map((u) => [u.username, u.full_name, u.role]),
    [['annapurna', 'Savita Kulkarni', 'admin']],
  );
  await page.evaluate(() => sessionStorage.clear());
});

test('setup run again with a user in place: no administrator fields, an empty name, GST answered No, and a refused sample load shown on the sign-in page', async () => {
  assert.deepEqual(await callCommand(server.url, 'settings_set', { key: 'setup_completed', value: 'false' }), {
    status: 200,
    body: null,
  });
  // A new page load reads the settings afresh.
  await openWizard('#/');
  // The stored details fill the empty fields.
  await next().click();
  const name = wizard().getByLabel('Business Name', { exact: true });
  assert.equal(await name.inputValue(), 'Annapurna Mess');
  assert.equal(await wizard().getByLabel('Phone', { exact: true }).inputValue(), '9822012345');
  await name.fill('');
  await next().click();

  // Yes, round-off off, then No: the stored GST settings are those of No.
  await wizard().getByTestId('gst-yes').click();
  await wizard().getByLabel('GSTIN (15 digits)', { exact: true }).fill('29AABCU9603R1ZJ');
  await switchTo('Auto Round-off', false);
  await switchTo('Price Includes GST', true);
  await wizard().getByTestId('gst-no').click();
  await next().click();

  await wizard().getByRole('heading', { name: "You're all set!" }).waitFor();
  assert.deepEqual(await summary(), [
    'Mode: Retail Store',
    'Business: My Business',
    'Phone: 9822012345',
    'Currency: ₹',
    'GST: Disabled',
    'Auto Round-off: No',
  ]);
  for (const label of ['Username', 'Full Name', 'Password']) {
    assert.equal(await wizard().getByLabel(label, { exact: true }).count(), 0, `${label} is not asked for`);
  }
  await switchTo('Load sample products and customers', true);

  calls = [];
  await wizard().getByRole('button', { name: 'Get Started' }).click();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  const notice = page.getByTestId('sample-data-notice');
  await notice.waitFor(WAIT);
  assert.equal((await notice.textContent()).trim(), 'Sample data has already been loaded on this computer.');
  await notice.getByRole('button', { name: 'Close' }).click();
  await notice.waitFor({ state: 'detached', ...WAIT });

  assert.equal(calls.find((c) => c.name === 'setup_provision').args.admin, null);
  const stored = await commandValue(server.url, 'settings_get_all');
  assert.deepEqual(
    Object.fromEntries(
      [
        'business_name',
        'business_mode',
        'gst_enabled',
        'business_gstin',
        'business_state_code',
        'default_tax_rate',
        'price_includes_gst',
        'auto_round_off',
        'setup_completed',
      ].map((k) => [k, stored[k]]),
    ),
    {
      business_name: 'My Business',
      business_mode: 'retail',
      gst_enabled: 'false',
      business_gstin: '',
      business_state_code: '',
      default_tax_rate: '0',
      price_includes_gst: 'false',
      auto_round_off: 'false',
      setup_completed: 'true',
    },
  );
  // The administrator made by the first run still signs in.
  const login = await callCommand(server.url, 'auth_login', { username: 'annapurna', password: 'mess-pass-2024' });
  assert.equal(login.body.success, true);
});
