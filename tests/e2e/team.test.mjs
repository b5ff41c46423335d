// The team tools through the page: a task created, assigned and completed; a chat between
// two signed-in users in two browsers with unread counts and the offline chip; a
// maintenance contract with its escalation breakdown and expiry warning; and apps
// connected and disconnected with their counts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import {
  callCommand,
  callsOf,
  chooseByKeys,
  commandValue,
  launchBrowser,
  provisionShop,
  signInThroughPage,
  startServer,
} from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'kiran', full_name: 'Kiran Patil', password: 'kirana-pass-1' };
const CASHIER = { username: 'ravi', full_name: 'Ravi Kumar', password: 'ravi-pass-1', role: 'cashier' };
const PARTY = { name: 'Sri Balaji Traders', mobile: '9845012345' };
const SERVICE = { name: 'Annual RO service' };

let server;
let browser;
let page;
let fixtures;
// The page's calls of the parties list.
let partyCalls;

const two = (n) => String(n).padStart(2, '0');
const ymd = (d) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
// How a date field shows a date.
const dmy = (d) => `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`;
const daysFromToday = (days) => {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return d;
};
const open = async (target, hash, ready) => {
  await target.goto(new URL(hash, server.url).href);
  await ready.waitFor(WAIT);
};
/** Opens the screen afresh, as a person coming back to it would. */
const reopen = async (target, hash, ready) => {
  await target.goto(new URL(hash, server.url).href);
  await target.reload();
  await ready.waitFor(WAIT);
};

/**
 * Parties and services as rows of the shop's database. While this build has no commands
 * for them yet, the page's calls for their lists are answered with these rows.
 */
function insertFixtures() {
  const file = join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
  const sql =
    `INSERT INTO parties (name, mobile) VALUES ('${PARTY.name}', '${PARTY.mobile}');` +
    `INSERT INTO services (name) VALUES ('${SERVICE.name}');` +
    `SELECT (SELECT id FROM parties WHERE name = '${PARTY.name}'), (SELECT id FROM services WHERE name = '${SERVICE.name}');`;
  const [partyId, serviceId] = execFileSync('sqlite3', ['-cmd', '.timeout 5000', file, sql], { encoding: 'utf8' })
    .trim()
    .split('|')
    .map(Number);
  return { partyId, serviceId };
}

async function answerMissingLists(target) {
  const missing = async (name) => {
    const reply = await callCommand(server.url, name, {});
    return reply.status === 400 && reply.body === `Command ${name} not found`;
  };
  if (await missing('parties_get_all')) {
    const party = {
      id: fixtures.partyId,
      name: PARTY.name,
      mobile: PARTY.mobile,
      email: '',
      gstin: '',
      billing_address: '',
      state_code: '',
      type: 'customer',
      is_active: true,
    };
    await target.route('**/invoke/parties_get_all', (route) => route.fulfill({ json: [party] }));
  }
  if (await missing('services_get_all')) {
    await target.route('**/invoke/services_get_all', (route) => route.fulfill({ json: [{ id: fixtures.serviceId, name: SERVICE.name }] }));
  }
}

before(async () => {
  server = await startServer();
  await provisionShop(server.url, {
    business: { business_name: 'Kiran Kirana', business_mode: 'retail_amc' },
    admin: ADMIN,
    users: [CASHIER],
  });
  fixtures = insertFixtures();
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await answerMissingLists(page);
  partyCalls = callsOf(page, 'parties_get_all');
  await page.goto(server.url);
  await signInThroughPage(page, ADMIN.username, ADMIN.password);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// ---- tasks ------------------------------------------------------------------------------

const card = (label) => page.getByTestId(`summary-${label}`).getByTestId('summary-value');
const taskRow = (title) => page.locator(`tr[data-task-title="${title}"]`);

async function choose(label, option) {
  await page.getByRole('dialog').getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

test('a task is created, assigned, turns overdue, is completed and deleted', async () => {
  await open(page, '#/tasks', page.getByRole('heading', { name: 'Tasks' }));
  await page.getByText('No tasks found').waitFor(WAIT);
  assert.equal(await page.getByTestId('tasks-caption').textContent(), '0 tasks');

  await page.getByRole('button', { name: 'Add Task' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Add Task' }).waitFor(WAIT);
  const create = dialog.getByRole('button', { name: 'Create' });
  assert.equal(await create.isDisabled(), true);
  // The title field has the focus.
  await page.keyboard.type('Count the till');
  await dialog.getByLabel('Description').fill('Before closing');
  await choose('Priority', 'High');
  await choose('Assignee', CASHIER.full_name);
  await dialog.getByLabel('Due Date').fill(ymd(daysFromToday(-1)));
  await create.click();
  await dialog.waitFor({ state: 'detached', ...WAIT });

  const row = taskRow('Count the till');
  await row.waitFor(WAIT);
  assert.equal(await row.getAttribute('data-overdue'), 'true');
  await row.getByText('Overdue', { exact: true }).waitFor();
  await row.getByText(CASHIER.full_name, { exact: true }).waitFor();
  await row.getByText(ADMIN.full_name, { exact: true }).waitFor();
  assert.equal(await card('Overdue').textContent(), '1');
  assert.equal(await card('Pending').textContent(), '1');
  assert.equal(await page.getByTestId('tasks-caption').textContent(), '1 task');

  const [stored] = await commandValue(server.url, 'tasks_get_all', {});
  assert.equal(stored.priority, 'high');
  assert.equal(stored.assignee_name, CASHIER.full_name);
  assert.equal(stored.created_by_name, ADMIN.full_name);
  assert.equal(stored.description, 'Before closing');

  // Completed: no longer overdue.
  await row.getByRole('button', { name: 'Edit' }).click();
  await dialog.getByRole('heading', { name: 'Edit Task' }).waitFor(WAIT);
  assert.equal(await dialog.getByLabel('Title').inputValue(), 'Count the till');
  await choose('Status', 'Completed');
  await dialog.getByRole('button', { name: 'Update' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
  await page.waitForFunction(
    () => document.querySelector('tr[data-task-title="Count the till"]')?.getAttribute('data-overdue') === 'false',
    null,
    WAIT,
  );
  assert.equal(await card('Overdue').textContent(), '0');
  assert.equal(await card('Completed').textContent(), '1');
  await page.getByRole('button', { name: 'Pending (0)' }).click();
  await page.getByText('No tasks found').waitFor(WAIT);
  await page.getByRole('button', { name: 'Completed (1)' }).click();
  await row.waitFor(WAIT);

  await row.getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog');
  await confirm.getByText('Are you sure you want to delete "Count the till"?').waitFor(WAIT);
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await page.getByText('No tasks found').waitFor(WAIT);
  assert.deepEqual(await commandValue(server.url, 'tasks_get_all', {}), []);
});

// ---- chats ------------------------------------------------------------------------------

test('two signed-in users chat: online dots, unread counts, day chip and the offline chip', async () => {
  const other = await launchBrowser();
  let offline = false;
  try {
    const ravi = await other.context.newPage();
    await ravi.setViewportSize({ width: 1366, height: 768 });
    const person = (target, username) => target.locator(`[data-person="${username}"]`);
    const dot = (target, username) => person(target, username).getByTestId('online-dot');

    // Ravi has not signed in yet.
    await open(page, '#/chats', page.getByRole('heading', { name: 'Chats' }));
    await person(page, CASHIER.username).waitFor(WAIT);
    assert.equal(await dot(page, CASHIER.username).getAttribute('data-online'), 'false');
    await page.getByText('Select a conversation to start chatting').waitFor();

    await ravi.goto(server.url);
    await signInThroughPage(ravi, CASHIER.username, CASHIER.password);
    await reopen(page, '#/chats', person(page, CASHIER.username));
    await page.waitForFunction(
      () => document.querySelector('[data-person="ravi"] [data-testid="online-dot"]')?.getAttribute('data-online') === 'true',
      null,
      WAIT,
    );

    // Kiran writes; Enter sends, blanks do not.
    await person(page, CASHIER.username).click();
    await page.getByText('No messages yet. Start the conversation!').waitFor(WAIT);
    assert.equal(await page.getByTestId('conversation-presence').textContent(), 'Online');
    const input = page.getByLabel('Type a message...');
    await input.fill('   ');
    await input.press('Enter');
    assert.equal(await page.getByRole('button', { name: 'Send' }).isDisabled(), true);
    await input.fill('  Stock arrived  ');
    await input.press('Enter');
    await page.getByTestId('own-message').getByText('Stock arrived', { exact: true }).waitFor(WAIT);
    assert.equal(await input.inputValue(), '');
    assert.deepEqual(await page.getByTestId('day-chip').allTextContents(), ['Today']);

    // Ravi sees the unread message in bold with its count; opening it leaves the chip.
    await open(ravi, '#/chats', person(ravi, ADMIN.username));
    const kiran = person(ravi, ADMIN.username);
    assert.equal(await kiran.getByTestId('unread-count').textContent(), '1');
    assert.equal(await kiran.getByTestId('last-message').textContent(), 'Stock arrived');
    await kiran.click();
    await ravi.getByTestId('their-message').getByText('Stock arrived').waitFor(WAIT);
    await ravi.getByTestId('their-message').getByText(ADMIN.full_name).waitFor();
    assert.equal(await kiran.getByTestId('unread-count').count(), 1);
    await ravi.getByLabel('Type a message...').fill('Thanks, will shelve it');
    await ravi.getByRole('button', { name: 'Send' }).click();
    await ravi.getByTestId('own-message').getByText('Thanks, will shelve it').waitFor(WAIT);
    await kiran.getByTestId('unread-count').waitFor({ state: 'detached', ...WAIT });
    assert.equal(await kiran.getByTestId('last-message').textContent(), 'Thanks, will shelve it');

    // Kiran learns of the reply on opening the page again.
    await reopen(page, '#/chats', person(page, CASHIER.username));
    await person(page, CASHIER.username).getByTestId('unread-count').waitFor(WAIT);
    assert.equal(await person(page, CASHIER.username).getByTestId('unread-count').textContent(), '1');

    // Without a network the chip shows and writing stops; it comes back without a reload.
    await person(page, CASHIER.username).click();
    await page.getByTestId('their-message').waitFor(WAIT);
    await page.getByLabel('Type a message...').fill('See you');
    await browser.context.setOffline(true);
    offline = true;
    await page
      .getByRole('main')
      .locator('.MuiChip-root', { hasText: /^Offline$/ })
      .waitFor(WAIT);
    assert.equal(await page.getByLabel('Type a message...').isDisabled(), true);
    assert.equal(await page.getByRole('button', { name: 'Send' }).isDisabled(), true);
    await browser.context.setOffline(false);
    offline = false;
    await page.waitForFunction(() => !document.querySelector('textarea[aria-label="Type a message..."]')?.disabled, null, WAIT);
    assert.equal(await page.getByRole('button', { name: 'Send' }).isDisabled(), false);

    const ids = Object.fromEntries((await commandValue(server.url, 'users_get_all')).map((u) => [u.username, u.id]));
    const messages = await commandValue(server.url, 'chats_get_messages', {
      userId: ids[CASHIER.username],
      currentUserId: ids[ADMIN.username],
    });
    assert.deepEqual(
      messages.map((m) => [m.sender_name, m.message, m.is_read]),
      [
        [ADMIN.full_name, 'Stock arrived', true],
        [CASHIER.full_name, 'Thanks, will shelve it', true],
      ],
    );
  } finally {
    if (offline) await browser.context.setOffline(false);
    await other.close();
  }
});

// ---- maintenance contracts -----------------------------------------------------------------

test('a contract with yearly escalation shows its breakdown, preview and expiry warning', async () => {
  await open(page, '#/amc', page.getByRole('heading', { name: 'AMC - Annual Maintenance Contracts' }));
  await page.getByText('No contracts found').waitFor(WAIT);

  await page.getByRole('button', { name: 'Add AMC' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Add AMC' }).waitFor(WAIT);
  // The party is searched for by what is typed and chosen by keys.
  const searchedFrom = partyCalls.length;
  const partyField = dialog.getByRole('combobox', { name: 'Party *' });
  await chooseByKeys(page, partyField, 'Ba', PARTY.name);
  assert.equal(await partyField.inputValue(), PARTY.name);
  assert.ok(partyCalls.length > searchedFrom, 'the parties are searched');
  for (const args of partyCalls.slice(searchedFrom)) {
    assert.ok(['B', 'Ba'].includes(args.search), `a search of what was typed in ${JSON.stringify(args)}`);
    assert.deepEqual([args.partyType, args.limit], [null, 50]);
  }
  assert.equal(partyCalls.at(-1).search, 'Ba');
  // No call since the page first opened, the dialog's own loading included, lists every party.
  for (const args of partyCalls) assert.ok(args.search && args.limit, `a search and a limit in ${JSON.stringify(args)}`);
  assert.equal(await dialog.getByLabel('Contact Number').inputValue(), PARTY.mobile);
  await dialog.getByLabel('Product / Service Name').fill('RO purifier');
  await choose('Service (optional)', SERVICE.name);
  await dialog.getByLabel('Amount').fill('10000');

  // Ends in ten days, after three contract years.
  const start = daysFromToday(10);
  start.setFullYear(start.getFullYear() - 3);
  const end = daysFromToday(10);
  await dialog.getByLabel('Start Date').fill(ymd(start));
  await dialog.getByLabel('End Date').fill(ymd(start));
  let alerted = null;
  page.once('dialog', async (shown) => {
    alerted = shown.message();
    await shown.accept();
  });
  await dialog.getByRole('button', { name: 'Create' }).click();
  assert.equal(alerted, 'End date must be after start date.');
  assert.deepEqual(await commandValue(server.url, 'amc_get_all', {}), []);

  await dialog.getByRole('switch', { name: 'Enable Annual Escalation' }).click();
  await dialog.getByLabel('Contract Duration').fill('3');
  assert.equal(await dialog.getByLabel('End Date').inputValue(), dmy(end));
  const preview = dialog.getByTestId('amc-preview');
  await preview.waitFor(WAIT);
  assert.deepEqual(
    await preview.getByTestId('breakdown-row').evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent))),
    [
      ['1', await period(start, 0), '10,000.00', '10,000.00'],
      ['2', await period(start, 1), '11,000.00', '21,000.00'],
      ['3', await period(start, 2), '12,100.00', '33,100.00'],
    ],
  );
  assert.match(await preview.getByTestId('breakdown-total').textContent(), /Total Contract Value33,100\.00$/);
  await preview.getByText('Amount (₹)').waitFor();
  await dialog.getByRole('button', { name: 'Create' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });

  const row = page.locator('tr[data-contract="RO purifier"]');
  await row.waitFor(WAIT);
  assert.equal(await row.getAttribute('data-expiring'), 'true');
  await row.getByText('Expiring soon').waitFor();
  await row.getByText('10% / yr').waitFor();
  await row.getByText('active', { exact: true }).waitFor();
  assert.equal(await row.getByTestId('total-value').textContent(), '33,100.00');
  assert.equal(await card('Expiring Soon').textContent(), '1');
  assert.equal(await card('Total Contract Value').textContent(), '₹ 33,100.00');
  await page.getByRole('columnheader', { name: 'Total Value (₹)' }).waitFor();

  await row.getByRole('button', { name: 'Show breakdown' }).click();
  const breakdown = page.getByTestId('contract-breakdown');
  await breakdown.getByText('Yearly Breakdown — 10% annual escalation over 3 years').waitFor(WAIT);
  assert.equal(await breakdown.getByTestId('breakdown-row').count(), 3);
  assert.match(await breakdown.getByTestId('breakdown-total').textContent(), /33,100\.00$/);

  const [stored] = await commandValue(server.url, 'amc_get_all', {});
  assert.deepEqual(
    [stored.party_id, stored.party_name, stored.service_id, stored.contact_number, stored.status],
    [fixtures.partyId, PARTY.name, fixtures.serviceId, PARTY.mobile, 'active'],
  );
  assert.deepEqual([stored.amount, stored.escalation_enabled, stored.escalation_rate, stored.contract_years], [10000, true, 10, 3]);
  assert.deepEqual(
    (await commandValue(server.url, 'amc_get_expiring', { days: 30 })).map((c) => c.id),
    [stored.id],
  );

  // Editing the stored contract shows its party.
  await row.getByRole('button', { name: 'Edit' }).click();
  const editing = page.getByRole('dialog');
  await editing.getByRole('heading', { name: 'Edit AMC' }).waitFor(WAIT);
  assert.equal(await editing.getByRole('combobox', { name: 'Party *' }).inputValue(), PARTY.name);
  await editing.getByRole('button', { name: 'Cancel' }).click();
  await editing.waitFor({ state: 'detached', ...WAIT });
});

/**
 * Contract year `s` as the breakdown writes it: "01 Apr 2026 – 31 Mar 2027", formatted by
 * the browser the page runs in. (The start is never a 29 February here.)
 */
function period(start, s) {
  const from = [start.getFullYear() + s, start.getMonth(), start.getDate()];
  const to = [start.getFullYear() + s + 1, start.getMonth(), start.getDate() - 1];
  return page.evaluate(
    ([a, b]) => {
      const f = new Intl.DateTimeFormat('en-IN', { day: '2-digit', month: 'short', year: 'numeric', timeZone: 'UTC' });
      return `${f.format(new Date(Date.UTC(...a)))} – ${f.format(new Date(Date.UTC(...b)))}`;
    },
    [from, to],
  );
}

// ---- apps ---------------------------------------------------------------------------------

test('apps are connected and disconnected with their counts', async () => {
  await open(page, '#/apps', page.getByRole('heading', { name: 'Apps & Integrations' }));
  const sentence = page.getByTestId('apps-sentence');
  await page.getByRole('button', { name: 'All (15)' }).waitFor(WAIT);
  assert.match(await sentence.textContent(), / 0 apps connected\.$/);
  await page.getByRole('button', { name: 'Connected (0)' }).waitFor();
  await page.getByRole('button', { name: 'Not Connected (15)' }).waitFor();
  const names = () => page.locator('[data-app]').evaluateAll((cards) => cards.map((c) => c.getAttribute('data-app')));
  assert.deepEqual(await names(), [
    'bluedart',
    'delhivery',
    'email-smtp',
    'google-analytics',
    'mixpanel',
    'payu',
    'phonepe',
    'quickbooks',
    'razorpay',
    'shiprocket',
    'sms-gateway',
    'stripe',
    'tally',
    'whatsapp',
    'zoho-books',
  ]);

  const tally = page.locator('[data-app="tally"]');
  await tally.getByRole('button', { name: 'Connect' }).click();
  await tally.getByRole('button', { name: 'Disconnect' }).waitFor(WAIT);
  await tally.getByText('Connected', { exact: true }).waitFor();
  assert.match(await sentence.textContent(), / 1 app connected\.$/);
  await page.getByRole('button', { name: 'Connected (1)' }).click();
  assert.deepEqual(await names(), ['tally']);
  assert.equal(await page.getByTestId('apps-caption').textContent(), '1 app');
  await page.getByRole('button', { name: 'Shipping' }).click();
  await page.getByText('No apps found matching your criteria').waitFor(WAIT);
  assert.equal(await page.getByTestId('apps-caption').textContent(), '0 apps');

  const categoryAll = page.getByRole('group', { name: 'Category filter' }).getByRole('button', { name: 'All', exact: true });
  await categoryAll.click();
  await tally.waitFor(WAIT);
  // Pressing the selected button again leaves it selected.
  await page.getByRole('button', { name: 'Connected (1)' }).click();
  assert.equal(await page.getByRole('button', { name: 'Connected (1)' }).getAttribute('aria-pressed'), 'true');
  await tally.getByRole('button', { name: 'Disconnect' }).click();
  await page.getByText('No apps found matching your criteria').waitFor(WAIT);
  assert.match(await sentence.textContent(), / 0 apps connected\.$/);
  const [stored] = (await commandValue(server.url, 'apps_get_all')).filter((a) => a.id === 'tally');
  assert.deepEqual([stored.is_connected, stored.connected_at], [false, null]);

  await page.getByRole('button', { name: 'All (15)' }).click();
  await page.getByLabel('Search apps...').fill('pay');
  assert.deepEqual(await names(), ['payu', 'razorpay']);
});
