// First-run provisioning, the sample catalogue and the numbering series, reached from
// the page through the browser bridge with the argument objects the page's `api` sends
// (setup.provision, setup.hasUsers, setup.loadSampleData, numbering.getAll, numbering.update).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { invokeFromPage, launchBrowser, startServer } from './harness.mjs';

let server;
let browser;
let page;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.context.newPage();
  // The calls run from the served page's own origin, as the page's transport makes them.
  await page.goto(server.url);
});
after(async () => {
  await page?.close();
  await browser?.close();
  await server?.stop();
});

test('a new installation is provisioned once, then its administrator can sign in', async () => {
  assert.deepEqual(await invokeFromPage(page, 'setup_has_users'), { status: 200, body: false });

  const business = { business_name: '  Asha Provisions ', business_gstin: '27AABCU9603R1ZM' };
  const admin = { username: 'asha', full_name: 'Asha Rao', password: 'first-run-pass' };
  assert.deepEqual(await invokeFromPage(page, 'setup_provision', { business, admin }), { status: 200, body: null });
  assert.deepEqual(await invokeFromPage(page, 'setup_has_users'), { status: 200, body: true });
  assert.deepEqual(await invokeFromPage(page, 'settings_get', { key: 'business_name' }), {
    status: 200,
    body: 'Asha Provisions',
  });
  assert.deepEqual(await invokeFromPage(page, 'settings_get', { key: 'gst_enabled' }), { status: 200, body: 'true' });

  const login = await invokeFromPage(page, 'auth_login', { username: 'asha', password: 'first-run-pass' });
  assert.equal(login.status, 200);
  assert.equal(login.body.user.role, 'admin');

  // Once someone can sign in, setup hands out no administrator.
  const again = await invokeFromPage(page, 'setup_provision', {
    business: { business_name: 'Other' },
    admin: { username: 'asha', full_name: '', password: 'taken-over-now' },
  });
  assert.equal(again.status, 400);
  assert.match(again.body, /already has an active user/);
  assert.deepEqual(await invokeFromPage(page, 'settings_get', { key: 'business_name' }), {
    status: 200,
    body: 'Asha Provisions',
  });

  const short = await invokeFromPage(page, 'setup_provision', { business: { business_name: '   ' }, admin: null });
  assert.deepEqual(short, { status: 400, body: 'Business name is required' });
});

test('the sample catalogue loads once', async () => {
  assert.deepEqual(await invokeFromPage(page, 'setup_load_sample_data'), { status: 200, body: null });
  assert.deepEqual(await invokeFromPage(page, 'setup_load_sample_data'), {
    status: 400,
    body: 'Sample data has already been loaded on this computer.',
  });
  assert.deepEqual(await invokeFromPage(page, 'settings_get', { key: 'sample_data_loaded' }), {
    status: 200,
    body: 'true',
  });
});

test('the numbering series are listed and edited with their previews', async () => {
  const all = await invokeFromPage(page, 'numbering_get_all');
  assert.equal(all.status, 200);
  assert.deepEqual(
    all.body.map((s) => s.doc_type),
    ['sales', 'credit_note', 'purchase', 'table_order', 'kot'],
  );
  assert.match(all.body[0].preview, /^INV\/\d\d-\d\d\/0001$/);

  const update = {
    doc_type: 'credit_note',
    prefix: 'CRN',
    include_fy: false,
    separator: '-',
    padding: 5,
    reset_period: 'never',
    next_number: 12,
  };
  const saved = await invokeFromPage(page, 'numbering_update', { update });
  assert.equal(saved.status, 200);
  assert.equal(saved.body.preview, 'CRN-00012');
  assert.equal(saved.body.too_long, false);

  const back = await invokeFromPage(page, 'numbering_update', { update: { ...update, next_number: 3 } });
  assert.deepEqual(back, {
    status: 400,
    body: 'The next number cannot go back below 12: those numbers have already been issued.',
  });
  const repeating = await invokeFromPage(page, 'numbering_update', {
    update: { ...update, doc_type: 'sales', reset_period: 'monthly' },
  });
  assert.equal(repeating.status, 400);
  assert.match(repeating.body, /must never repeat/);
});
