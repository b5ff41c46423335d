// The settings screen and its Numbering tab, driven by a signed-in administrator:
// every tab edits and saves its own keys, "Save Changes" leaves settings written
// elsewhere alone, and each numbering series saves on its own with the back end's
// refusals shown as they come.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { commandValue, launchBrowser, provisionShop, signInThroughPage, startServer } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'kiran', full_name: 'Kiran Patil', password: 'kirana-pass-1' };
const LIGHT = 'rgb(245, 245, 245)';
const DARK = 'rgb(18, 18, 18)';
const SWITCH_KEYS = ['gst_enabled', 'low_stock_alerts', 'daily_summary_email', 'amc_expiry_reminders'];

let server;
let browser;
let page;

before(async () => {
  server = await startServer();
  await provisionShop(server.url, {
    business: { business_name: 'Kiran Kirana', business_mode: 'retail' },
    admin: ADMIN,
  });
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.goto(server.url);
  await signInThroughPage(page, ADMIN.username, ADMIN.password);
});
after(async () => {
  await page?.close();
  await browser?.close();
  await server?.stop();
});

const setting = (key) => commandValue(server.url, 'settings_get', { key });
const setSetting = (key, value) => commandValue(server.url, 'settings_set', { key, value });
const screen = () => page.getByTestId('settings-page');
const field = (label) => screen().getByLabel(label, { exact: true });
const helper = (label) =>
  screen()
    .locator('.MuiFormControl-root', { has: page.getByLabel(label, { exact: true }) })
    .locator('.MuiFormHelperText-root');
const bodyBackground = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
const isCall = (name) => (r) => new URL(r.url()).pathname === `/invoke/${name}`;

/** A fresh page load at the settings screen (the settings context reads the store again). */
async function openSettings(tab = 'Account') {
  await page.goto(new URL('#/settings', server.url).href);
  await page.reload();
  await screen().waitFor(WAIT);
  await openTab(tab);
}

async function openTab(name) {
  await screen().getByRole('tab', { name, exact: true }).click();
  assert.equal(await screen().getByRole('tab', { name, exact: true }).getAttribute('aria-selected'), 'true');
}

/** Presses "Save Changes"; answers the settings map it sent, once the snack bar confirmed it. */
async function saveChanges() {
  const request = page.waitForRequest(isCall('settings_set_multiple'), WAIT);
  await screen().getByRole('button', { name: 'Save Changes' }).click();
  const sent = JSON.parse((await request).postData()).settings;
  const alert = page.locator('.MuiSnackbar-root [role="alert"]');
  await alert.waitFor(WAIT);
  assert.equal((await alert.textContent()).trim(), 'Settings saved');
  await alert.getByRole('button', { name: 'Close' }).click();
  await alert.waitFor({ state: 'detached', ...WAIT });
  return sent;
}

async function chooseOption(scope, label, option) {
  await scope.getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

async function setSwitch(scope, label, on) {
  const box = scope.getByRole('switch', { name: label });
  if ((await box.isChecked()) !== on) await box.click();
  assert.equal(await box.isChecked(), on, label);
}

async function expectStored(expected) {
  const stored = await commandValue(server.url, 'settings_get_all');
  for (const [key, value] of Object.entries(expected)) assert.equal(stored[key], value, key);
}

test('Account: the business and invoice fields are saved, and only the keys edited here are written', async () => {
  await openSettings('Account');
  // The tabs read as they are written (innerText is what is drawn, capitals included).
  assert.deepEqual(await screen().getByRole('tab').allInnerTexts(), [
    'Account',
    'GST & Tax',
    'Numbering',
    'Printing',
    'Notifications',
    'Appearance',
  ]);
  assert.equal(await field('Business Name').inputValue(), 'Kiran Kirana');
  assert.equal(
    await field('Terms & Conditions (printed on invoice)').getAttribute('placeholder'),
    'Goods once sold will not be taken back.\nSubject to local jurisdiction.',
  );
  assert.equal(await field('Invoice Footer Note').getAttribute('placeholder'), 'Thank you for your business!');

  const values = {
    business_name: 'Kiran Kirana & Sons',
    business_address: '7 Market Yard\nKolhapur',
    business_phone: '9890011223',
    business_email: 'shop@kiran.example',
    invoice_terms: 'No returns after 7 days.\nSubject to Kolhapur jurisdiction.',
    invoice_footer_note: '  Visit again!  ',
  };
  await field('Business Name').fill(values.business_name);
  await field('Address').fill(values.business_address);
  await field('Phone').fill(values.business_phone);
  await field('Email').fill(values.business_email);
  await field('Terms & Conditions (printed on invoice)').fill(values.invoice_terms);
  await field('Invoice Footer Note').fill(values.invoice_footer_note);

  const sent = await saveChanges();
  assert.deepEqual(Object.keys(sent).sort(), [...Object.keys(values), ...SWITCH_KEYS].sort());
  await expectStored(values); // as typed, blanks included
  // The top bar shows the new name at once.
  await page.getByText(values.business_name, { exact: true }).first().waitFor(WAIT);
});

test('GST & Tax: the switch hides the fields, the GSTIN is checked as typed, and every key is saved', async () => {
  await openSettings('GST & Tax');
  const note = 'GST is not enabled for this business. Enable GST to configure tax settings.';
  await screen().getByText(note, { exact: true }).waitFor();
  assert.equal(await field('GSTIN').count(), 0);
  await screen().getByText('Turn on GST tax calculations for billing and invoicing', { exact: true }).waitFor();
  await setSwitch(screen(), 'Enable GST', true);
  assert.equal(await screen().getByText(note, { exact: true }).count(), 0);

  const gstin = field('GSTIN');
  assert.equal(await gstin.getAttribute('maxlength'), '15');
  assert.match(await gstin.evaluate((el) => getComputedStyle(el).fontFamily), /Roboto Mono/);
  assert.equal(await helper('GSTIN').textContent(), 'State: Not set');
  await gstin.fill('27aabcu9603r1zn');
  assert.equal(await gstin.inputValue(), '27AABCU9603R1ZN');
  assert.equal(await helper('GSTIN').textContent(), 'Maharashtra (27)');
  // 14 characters: the state code found before stays.
  await gstin.fill('29aabcu9603r1z');
  assert.equal(await gstin.inputValue(), '29AABCU9603R1Z');
  assert.equal(await helper('GSTIN').textContent(), 'State: 27');
  // Not valid: the check's text, not an error mark, and still saved as typed.
  await gstin.fill('29AABCU9603R1AM');
  assert.equal(await helper('GSTIN').textContent(), 'Invalid GSTIN format');
  assert.equal(await gstin.getAttribute('aria-invalid'), 'false');

  await field('Tax Reg Number').fill('TRN 55');
  const pressed = (name) => screen().getByRole('button', { name, exact: true }).getAttribute('aria-pressed');
  assert.equal(await pressed('Excl. GST'), 'true');
  assert.equal(await pressed('Round Off (nearest rupee)'), 'true');
  await screen().getByRole('button', { name: 'Incl. GST (MRP)' }).click();
  await screen().getByRole('button', { name: 'Incl. GST (MRP)' }).click(); // pressing it again keeps it
  assert.equal(await pressed('Incl. GST (MRP)'), 'true');
  assert.equal(await pressed('Excl. GST'), 'false');
  await screen().getByRole('button', { name: 'No Rounding' }).click();
  assert.equal(await field('Currency').inputValue(), '₹');
  await field('Currency').fill('Rs.');
  await field('Default Tax %').fill('12');

  const sent = await saveChanges();
  const expected = {
    gst_enabled: 'true',
    business_gstin: '29AABCU9603R1AM',
    business_state_code: '27',
    business_tax_number: 'TRN 55',
    price_includes_gst: 'true',
    auto_round_off: 'false',
    currency_symbol: 'Rs.',
    default_tax_rate: '12',
  };
  assert.deepEqual(Object.keys(sent).sort(), [...new Set([...Object.keys(expected), ...SWITCH_KEYS])].sort());
  await expectStored(expected);

  // Off again: only the switch changes; the hidden values stay as they were.
  await setSwitch(screen(), 'Enable GST', false);
  await screen().getByText(note, { exact: true }).waitFor();
  await saveChanges();
  await expectStored({ ...expected, gst_enabled: 'false' });

  // A new visit shows the stored values.
  await openSettings('GST & Tax');
  assert.equal(await screen().getByRole('switch', { name: 'Enable GST' }).isChecked(), false);
  await setSwitch(screen(), 'Enable GST', true);
  assert.equal(await field('GSTIN').inputValue(), '29AABCU9603R1AM');
  assert.equal(await helper('GSTIN').textContent(), 'State: 27');
});

test('Printing: payments, printers and paper; the restaurant card and KOT printer only in a restaurant', async () => {
  await openSettings('Printing');
  assert.equal(await screen().getByText('Restaurant', { exact: true }).count(), 0);
  assert.equal(await field('KOT Printer').count(), 0);
  assert.equal(await field('Service charge %').inputValue(), '0');
  assert.equal(await helper('Service charge %').textContent(), '0 for none');
  assert.equal(await field('GST on service %').inputValue(), '5');
  assert.equal(await helper('GST on service %').textContent(), 'Part of the supply');
  assert.equal(await field('Thermal Printer').getAttribute('placeholder'), 'POS-80');
  assert.equal(await field('Bill Printer').getAttribute('placeholder'), 'HP LaserJet');
  assert.match(await field('UPI ID').getAttribute('placeholder'), /^[a-z]+@[a-z]+$/);
  assert.equal(await helper('UPI ID').textContent(), 'Printed on receipts as a QR. The customer sees your business name while paying.');

  await field('Service charge %').fill('10');
  await field('GST on service %').fill('18');
  await setSwitch(screen(), 'Charge service on non-GST items too', true);
  await field('UPI ID').fill('kirankirana@okbank');
  await field('Thermal Printer').fill('TVS-RP3160');
  await field('Bill Printer').fill('Office Laser');
  await chooseOption(screen(), 'Receipt Paper Size', '58mm');
  await chooseOption(screen(), 'Bill Paper Size', 'A5');
  const values = {
    service_charge_rate: '10',
    service_charge_gst_rate: '18',
    service_charge_on_liquor: 'true',
    upi_id: 'kirankirana@okbank',
    thermal_printer_name: 'TVS-RP3160',
    bill_printer_name: 'Office Laser',
    receipt_paper_size: '58mm',
    bill_paper_size: 'A5',
  };
  const sent = await saveChanges();
  assert.deepEqual(Object.keys(sent).sort(), [...Object.keys(values), ...SWITCH_KEYS].sort());
  await expectStored(values);

  // A restaurant: the card shows; the KOT printer only once kitchen tickets are on, before saving.
  await setSetting('business_mode', 'restaurant');
  try {
    await openSettings('Printing');
    await screen().getByText('Restaurant', { exact: true }).waitFor();
    await screen()
      .getByText('Counts drinks apart from food on the floor plan, and adds a Bar item switch to products.', { exact: true })
      .waitFor();
    await screen()
      .getByText('Send each round to the kitchen as a numbered ticket. Sent lines can no longer be edited.', { exact: true })
      .waitFor();
    assert.equal(await field('KOT Printer').count(), 0);
    await setSwitch(screen(), 'Kitchen tickets (KOT)', true);
    await field('KOT Printer').fill('Kitchen-58');
    await setSwitch(screen(), 'Bar', true);
    await saveChanges();
    await expectStored({ bar_enabled: 'true', kot_enabled: 'true', kot_printer_name: 'Kitchen-58', business_mode: 'restaurant' });
    await setSwitch(screen(), 'Kitchen tickets (KOT)', false);
    assert.equal(await field('KOT Printer').count(), 0);
  } finally {
    await setSetting('business_mode', 'retail');
  }
});

test('Notifications: the three switches; an empty stored flag shows on and is saved as "true"', async () => {
  await setSetting('low_stock_alerts', '');
  await openSettings('Notifications');
  await screen().getByText('Notification Preferences', { exact: true }).waitFor();
  for (const caption of [
    'Get notified when products fall below their low stock threshold',
    'Receive a daily summary of sales and orders',
    'Get reminded when AMC contracts are about to expire',
  ]) {
    await screen().getByText(caption, { exact: true }).waitFor();
  }
  const state = async () =>
    Promise.all(
      ['Low Stock Alerts', 'Daily Summary', 'AMC Expiry Reminders'].map((l) => screen().getByRole('switch', { name: l }).isChecked()),
    );
  assert.deepEqual(await state(), [true, false, true]);
  await setSwitch(screen(), 'Daily Summary', true);
  await setSwitch(screen(), 'AMC Expiry Reminders', false);
  await saveChanges();
  await expectStored({ low_stock_alerts: 'true', daily_summary_email: 'true', amc_expiry_reminders: 'false' });
});

test('Appearance: the theme is saved with the rest; the business mode is shown and locked', async () => {
  await openSettings('Appearance');
  assert.equal(await bodyBackground(), LIGHT);
  const current = screen().locator('[data-testid^="mode-tile-"][aria-current="true"]');
  assert.equal(await current.getAttribute('data-testid'), 'mode-tile-retail');
  assert.deepEqual(
    (await screen().locator('[data-testid^="mode-tile-"]').allInnerTexts()).map((t) => t.trim()),
    ['Retail', 'Restaurant', 'Service', 'Retail+AMC'],
  );
  await screen().getByText('Locked', { exact: true }).waitFor();
  await screen().getByText('Ostrivel Desktop v1.0.0', { exact: true }).waitFor();

  await screen().getByRole('button', { name: 'Dark', exact: true }).click();
  assert.equal(await bodyBackground(), LIGHT, 'nothing changes before saving');
  const sent = await saveChanges();
  assert.equal(sent.theme_mode, 'dark');
  assert.equal(sent.business_mode, undefined);
  await page.waitForFunction((want) => getComputedStyle(document.body).backgroundColor === want, DARK, WAIT);
  await expectStored({ theme_mode: 'dark', business_mode: 'retail' });

  await screen().getByRole('button', { name: 'Light', exact: true }).click();
  await saveChanges();
  await page.waitForFunction((want) => getComputedStyle(document.body).backgroundColor === want, LIGHT, WAIT);
  assert.equal(await setting('theme_mode'), 'light');
});

test('saving never writes back settings changed elsewhere while the screen is open', async () => {
  await openSettings('Account');
  await field('Business Name').fill('Kiran Kirana Mart');

  // Meanwhile: the top bar's theme toggle, the error recorder, another writer of the mode.
  await page.getByTestId('theme-toggle').click();
  await page.waitForFunction((want) => getComputedStyle(document.body).backgroundColor === want, DARK, WAIT);
  assert.equal(await setting('theme_mode'), 'dark');
  await setSetting('last_frontend_error', '[error] kept');
  await setSetting('business_mode', 'service');
  await setSetting('sample_data_loaded', 'true');

  // The theme pair follows the live theme.
  await openTab('Appearance');
  assert.equal(await screen().getByRole('button', { name: 'Dark', exact: true }).getAttribute('aria-pressed'), 'true');

  const sent = await saveChanges();
  for (const key of ['theme_mode', 'setup_completed', 'business_mode', 'last_frontend_error', 'sample_data_loaded']) {
    assert.equal(Object.hasOwn(sent, key), false, `${key} is not written`);
  }
  assert.equal(await bodyBackground(), DARK, 'the theme stays');
  await expectStored({
    business_name: 'Kiran Kirana Mart',
    theme_mode: 'dark',
    last_frontend_error: '[error] kept',
    business_mode: 'service',
    sample_data_loaded: 'true',
    setup_completed: 'true',
  });
  await page.getByTestId('theme-toggle').click();
  await page.waitForFunction((want) => getComputedStyle(document.body).backgroundColor === want, LIGHT, WAIT);
  await setSetting('business_mode', 'retail');
});

// ---- the Numbering tab ---------------------------------------------------------------

const card = (docType) => screen().getByTestId(`series-${docType}`);
const preview = (docType) => card(docType).getByTestId('series-preview');
const numberingError = () => screen().getByTestId('numbering-error');
const series = async (docType) => (await commandValue(server.url, 'numbering_get_all')).find((s) => s.doc_type === docType);

/** Presses a series' Save; answers the update it sent and the reply (status, body). */
async function saveSeries(docType) {
  const request = page.waitForRequest(isCall('numbering_update'), WAIT);
  const response = page.waitForResponse(isCall('numbering_update'), WAIT);
  await card(docType).getByRole('button', { name: 'Save', exact: true }).click();
  const sent = JSON.parse((await request).postData()).update;
  const answer = await response;
  return { sent, status: answer.status(), body: await answer.json() };
}

/** Whether the element is wholly inside the window. */
const inView = (locator) =>
  locator.evaluate((el) => {
    const r = el.getBoundingClientRect();
    return r.top >= 0 && r.left >= 0 && r.bottom <= window.innerHeight && r.right <= window.innerWidth;
  });

/**
 * Saves a series that the back end refuses; the tab shows the refusal exactly, on that
 * series' card and in view where Save was pressed, and nowhere else.
 */
async function expectRefusal(docType, text) {
  const { status, body } = await saveSeries(docType);
  assert.equal(status, 400);
  assert.equal(body, text);
  await numberingError().waitFor(WAIT);
  assert.equal(await numberingError().count(), 1);
  const note = card(docType).getByTestId('numbering-error');
  assert.equal((await note.locator('.MuiAlert-message').textContent()).trim(), body);
  assert.ok(await inView(note), `the refusal of ${docType} is in view`);
  assert.ok(await inView(card(docType).getByRole('button', { name: 'Save', exact: true })));
}

async function closeError() {
  await numberingError().getByRole('button', { name: 'Close' }).click();
  await numberingError().waitFor({ state: 'detached', ...WAIT });
}

test('Numbering: every series with its next number, edited and saved one at a time', async () => {
  await openSettings('Numbering');
  await screen()
    .getByText(
      'A tax invoice number may be at most 16 characters, using letters, digits, / and - only, and must run consecutively through the financial year. The preview is what the next document will be called.',
      { exact: true },
    )
    .waitFor(WAIT);
  await card('sales').waitFor(WAIT);
  const stored = await commandValue(server.url, 'numbering_get_all');
  assert.deepEqual(
    await screen()
      .locator('[data-series]')
      .evaluateAll((els) => els.map((el) => el.getAttribute('data-series'))),
    stored.map((s) => s.doc_type),
  );
  for (const s of stored) {
    assert.equal((await card(s.doc_type).locator('p').first().textContent()).trim(), s.label);
    assert.equal(await preview(s.doc_type).textContent(), s.preview);
  }
  const fy = stored[0].preview.split('/')[1];
  assert.match(fy, /^\d\d-\d\d$/);

  // Spoken numbers: only when they restart and the next number.
  for (const docType of ['table_order', 'kot']) {
    for (const label of ['Prefix', 'Separator', 'Digits']) {
      assert.equal(await card(docType).getByLabel(label, { exact: true }).count(), 0, `${docType} ${label}`);
    }
    assert.equal(await card(docType).getByRole('switch').count(), 0);
    await card(docType).getByText('Called out loud, so it stays a plain number.', { exact: true }).waitFor();
    await card(docType).getByLabel('Next number', { exact: true }).waitFor();
  }
  await card('kot').getByRole('combobox', { name: 'Restarts' }).click();
  assert.deepEqual(
    (await page.getByRole('option').allTextContents()).map((t) => t.trim()),
    ['Every financial year (Apr-Mar)', 'Every calendar year', 'Every month', 'Every day', 'Never'],
  );
  await page.getByRole('option', { name: 'Every month', exact: true }).click();
  await card('kot').getByLabel('Next number', { exact: true }).fill('5');
  let saved = await saveSeries('kot');
  const kotBefore = stored.find((s) => s.doc_type === 'kot');
  assert.deepEqual(saved.sent, { ...pick(kotBefore), reset_period: 'monthly', next_number: 5 });
  assert.equal(saved.body.preview, '5');
  await preview('kot').filter({ hasText: /^5$/ }).waitFor(WAIT);

  // A lower-case prefix is shown and sent in capitals; the preview is the reply's.
  await card('sales').getByLabel('Prefix', { exact: true }).fill('bill');
  assert.equal(await card('sales').getByLabel('Prefix', { exact: true }).inputValue(), 'BILL');
  saved = await saveSeries('sales');
  assert.equal(saved.status, 200);
  assert.deepEqual(saved.sent, {
    doc_type: 'sales',
    prefix: 'BILL',
    include_fy: true,
    separator: '/',
    padding: 4,
    reset_period: 'fy',
    next_number: 1,
  });
  const savedChip = card('sales').getByText('Saved', { exact: true });
  await savedChip.waitFor(WAIT);
  assert.equal(await preview('sales').textContent(), `BILL/${fy}/0001`);
  assert.equal((await series('sales')).prefix, 'BILL');
  await savedChip.waitFor({ state: 'detached', timeout: 10000 });

  // Separator, label, digits, reset and next number together.
  const cn = card('credit_note');
  await chooseOption(cn, 'Separator', '-');
  await setSwitch(cn, 'Financial year', false);
  await cn.getByLabel('Digits', { exact: true }).fill('6');
  await chooseOption(cn, 'Restarts', 'Never');
  await cn.getByLabel('Next number', { exact: true }).fill('12');
  saved = await saveSeries('credit_note');
  assert.equal(saved.status, 200);
  assert.equal(await preview('credit_note').textContent(), 'CN-000012');
  // The empty separator.
  await chooseOption(cn, 'Separator', 'none');
  saved = await saveSeries('credit_note');
  assert.equal(saved.sent.separator, '');
  assert.equal(await preview('credit_note').textContent(), 'CN000012');

  // Leaving the tab drops what was not saved.
  await card('table_order').getByLabel('Next number', { exact: true }).fill('9');
  await openTab('Account');
  await openTab('Numbering');
  await card('table_order').waitFor(WAIT);
  assert.equal(await card('table_order').getByLabel('Next number', { exact: true }).inputValue(), '1');
});

function pick(s) {
  const { doc_type, prefix, include_fy, separator, padding, reset_period, next_number } = s;
  return { doc_type, prefix, include_fy, separator, padding, reset_period, next_number };
}

test("Numbering: refusals are the back end's own texts, edits survive them, and an over-long number is flagged", async () => {
  await openSettings('Numbering');
  await card('credit_note').waitFor(WAIT);
  const cn = card('credit_note');

  // An emptied next number is sent as 0 and refused with the stored number named.
  const next = cn.getByLabel('Next number', { exact: true });
  await next.fill('');
  await expectRefusal('credit_note', 'The next number cannot go back below 12: those numbers have already been issued.');
  assert.equal(await next.inputValue(), '', 'the edit stays');
  await closeError();
  await next.fill('12');

  await cn.getByLabel('Prefix', { exact: true }).fill('c.n');
  await expectRefusal('credit_note', 'A prefix may use letters, digits, / and - only.');
  await cn.getByLabel('Prefix', { exact: true }).fill('CN');

  await cn.getByLabel('Digits', { exact: true }).fill('11');
  await expectRefusal('credit_note', 'Padding runs from 0 to 10 digits.');
  await cn.getByLabel('Digits', { exact: true }).fill('6');

  await chooseOption(card('purchase'), 'Restarts', 'Every month');
  await expectRefusal(
    'purchase',
    'These numbers must never repeat: restart them every financial year with the financial year in the number, or never restart them.',
  );
  assert.equal(await card('purchase').getByRole('combobox', { name: 'Restarts' }).textContent(), 'Every month');

  // The lowest card, on a 1366×768 window: the refusal shows on it, not at the top of the tab.
  await page.setViewportSize({ width: 1366, height: 768 });
  try {
    const kot = card('kot');
    await kot.getByLabel('Next number', { exact: true }).fill('');
    await expectRefusal('kot', 'The next number cannot go back below 5: those numbers have already been issued.');
    assert.equal(await card('purchase').getByTestId('numbering-error').count(), 0, 'the earlier refusal is gone');
    await kot.getByLabel('Next number', { exact: true }).fill('5');
  } finally {
    await page.setViewportSize({ width: 1400, height: 1000 });
  }
  // A later save clears the error.
  const ok = await saveSeries('credit_note');
  assert.equal(ok.status, 200);
  await numberingError().waitFor({ state: 'detached', ...WAIT });

  // Too long: flagged, not refused.
  const sales = card('sales');
  await sales.getByLabel('Prefix', { exact: true }).fill('INVOICE');
  await chooseOption(sales, 'Separator', '/');
  await sales.getByLabel('Digits', { exact: true }).fill('10');
  const saved = await saveSeries('sales');
  assert.equal(saved.status, 200);
  assert.equal(saved.body.too_long, true);
  const chip = preview('sales');
  assert.match(await chip.textContent(), /^INVOICE\/\d\d-\d\d\/0000000001$/);
  assert.match(await chip.getAttribute('class'), /MuiChip-filled/);
  assert.match(await chip.getAttribute('class'), /MuiChip-colorError/);
  assert.equal(await sales.getByTestId('series-too-long').textContent(), '24 characters — over the 16 GST allows');
  assert.equal(await card('credit_note').getByTestId('series-too-long').count(), 0);
  assert.match(await preview('credit_note').getAttribute('class'), /MuiChip-outlined/);

  // Back within the limit, the flag goes.
  await sales.getByLabel('Prefix', { exact: true }).fill('INV');
  await sales.getByLabel('Digits', { exact: true }).fill('4');
  assert.equal((await saveSeries('sales')).body.too_long, false);
  await sales.getByTestId('series-too-long').waitFor({ state: 'detached', ...WAIT });
});

test('"Save Changes" on the Numbering tab saves the settings, not the series being edited', async () => {
  await openSettings('Account');
  await field('Phone').fill('9890099999');
  await openTab('Numbering');
  await card('purchase').waitFor(WAIT);
  await card('purchase').getByLabel('Prefix', { exact: true }).fill('PUR');
  const before = await series('purchase');
  let numberingCalls = 0;
  const count = (r) => {
    if (isCall('numbering_update')(r)) numberingCalls += 1;
  };
  page.on('request', count);
  try {
    const sent = await saveChanges();
    assert.equal(sent.business_phone, '9890099999');
  } finally {
    page.off('request', count);
  }
  assert.equal(numberingCalls, 0);
  assert.deepEqual(await series('purchase'), before);
  assert.equal(await card('purchase').getByLabel('Prefix', { exact: true }).inputValue(), 'PUR');
  assert.equal(await setting('business_phone'), '9890099999');
});
