// The optional cloud server, driven through the page: cloud sign-in and its refusals,
// the fall-back to the local accounts, restore at start (online, and from local
// storage with the server gone), sign-out, the bearer token and the update notice.
// The cloud is a fake on 127.0.0.1 (fake_cloud.mjs); the shop points at it through
// its `cloud_server_url` setting.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, provisionShop, startServer } from './harness.mjs';
import { startFakeCloud } from './fake_cloud.mjs';

const WAIT = { timeout: 15000 };
const OWNER = { username: 'owner', full_name: 'Meena Sharma', password: 'owner-pass-1' };
const MANAGER = { email: 'asha@shop.test', password: 'cloud-pass-1', id: '42', full_name: 'Asha Rao', role: 'manager' };
const NO_ROLE = { email: 'ravi@shop.test', password: 'cloud-pass-2', id: 7, full_name: 'Ravi Verma' };
const UPDATE_CHECK = '/app-version/updates/check';
const DOWNLOAD = '/app-version/download/desktop_windows';

let server;
let cloud;
let browser;
let page;

before(async () => {
  server = await startServer();
  const origin = new URL(server.url).origin;
  cloud = await startFakeCloud({ origin, accounts: [MANAGER, NO_ROLE] });
  await provisionShop(server.url, {
    business: { business_name: 'Sharma General Store', business_mode: 'retail' },
    admin: OWNER,
    settings: { cloud_server_url: `  ${cloud.url}//  ` },
  });
  browser = await launchBrowser();
  page = await browser.context.newPage();
});

after(async () => {
  await browser?.close();
  await cloud?.stop();
  await server?.stop();
});

function storage() {
  return page.evaluate(() => ({
    mode: localStorage.getItem('pos_auth_mode'),
    token: localStorage.getItem('pos_online_token'),
    user: JSON.parse(localStorage.getItem('pos_online_user') ?? 'null'),
    sessionToken: sessionStorage.getItem('pos_token'),
  }));
}

async function openLogin(chip) {
  await page.goto(new URL('#/login', server.url).href);
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  // The chip follows the health check, which runs as the page starts.
  await page.getByText(chip, { exact: true }).waitFor(WAIT);
}

async function submitLogin(username, password) {
  await page.getByLabel('Username', { exact: true }).fill(username);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

async function waitForLayout() {
  await page.getByTestId('user-menu-button').waitFor(WAIT);
}

async function signOut() {
  await page.getByTestId('user-menu-button').click();
  await page.getByRole('menuitem', { name: 'Logout' }).click();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
}

const notice = () => page.getByTestId('update-notice');

/** Lets the page finish what it was doing: two frames and a turn of its event loop. */
function settle() {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0)))));
}

/** Waits until the fake has been asked `path` more than `count` times. */
async function waitForRequests(path, count) {
  const deadline = Date.now() + WAIT.timeout;
  while (cloud.requestsTo(path).length <= count) {
    if (Date.now() > deadline) throw new Error(`no request to ${path}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return cloud.requestsTo(path);
}

test('a cloud account signs in online; its token goes with every later cloud request', async () => {
  await openLogin('Cloud Login');
  const checksBefore = cloud.requestsTo(UPDATE_CHECK).length;
  await submitLogin(MANAGER.email, MANAGER.password);
  await waitForLayout();

  await page.getByText('Online', { exact: true }).waitFor(WAIT);
  assert.equal(await page.getByTestId('role-chip').textContent(), 'MANAGER');
  const kept = await storage();
  assert.equal(kept.mode, 'online');
  assert.ok(cloud.accepts(kept.token), 'the stored token is the one the cloud issued');
  assert.deepEqual(kept.user, {
    id: 42,
    username: MANAGER.email,
    full_name: MANAGER.full_name,
    role: 'manager',
    is_active: true,
    created_at: '',
    updated_at: '',
  });

  // The sign-in came from the page's own origin, after a health check of its own.
  const [login] = cloud.requestsTo('/auth/login');
  assert.equal(login.origin, new URL(server.url).origin);
  // One update check per sign-in, with the shell's version and the token.
  const checks = await waitForRequests(UPDATE_CHECK, checksBefore);
  assert.equal(checks.length, checksBefore + 1);
  assert.deepEqual(checks.at(-1).query, { platform: 'desktop_windows', current_version: '1.2.0' });
  assert.equal(checks.at(-1).authorization, `Bearer ${kept.token}`);

  // A reload restores the cloud sign-in through the server, with the token.
  await page.reload();
  await waitForLayout();
  await page.getByText('Online', { exact: true }).waitFor(WAIT);
  assert.equal(cloud.requestsTo('/auth/me').at(-1).authorization, `Bearer ${kept.token}`);
  assert.equal(cloud.requestsTo('/health').at(-1).authorization, `Bearer ${kept.token}`);

  await signOut();
  assert.equal(cloud.requestsTo('/auth/logout').at(-1).authorization, `Bearer ${kept.token}`);
  assert.equal(cloud.accepts(kept.token), false);
  assert.deepEqual(await storage(), { mode: null, token: null, user: null, sessionToken: null });
  await page.reload();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
});

test('a cloud account without a role signs in as a cashier', async () => {
  await openLogin('Cloud Login');
  await submitLogin(NO_ROLE.email, NO_ROLE.password);
  await waitForLayout();
  assert.equal(await page.getByTestId('role-chip').textContent(), 'CASHIER');
  // The cashier's navigation: no Users or Settings.
  assert.equal(await page.getByTestId('sidebar').getByText('Settings', { exact: true }).count(), 0);
  await signOut();
});

test('a refusal by the cloud is shown and the local accounts are not tried', async () => {
  await openLogin('Cloud Login');
  await submitLogin(OWNER.username, OWNER.password);
  const alert = page.getByRole('alert');
  await alert.waitFor(WAIT);
  assert.equal((await alert.textContent()).trim(), 'Invalid email or password');
  assert.equal((await storage()).sessionToken, null);
  assert.equal(new URL(page.url()).hash, '#/login');
});

test('any other cloud failure falls through to the local sign-in', async () => {
  cloud.state.loginStatus = 500;
  try {
    await openLogin('Cloud Login');
    const checksBefore = cloud.requestsTo(UPDATE_CHECK).length;
    await submitLogin(OWNER.username, OWNER.password);
    await waitForLayout();
    // A local sign-in asks for updates too.
    await waitForRequests(UPDATE_CHECK, checksBefore);
    // Signed in locally while the cloud answers its health check.
    await page.getByText('Local Auth', { exact: true }).waitFor(WAIT);
    assert.equal(await page.getByTestId('role-chip').textContent(), 'ADMIN');
    const kept = await storage();
    assert.equal(kept.mode, 'offline');
    assert.match(kept.sessionToken, /^[0-9a-f-]{36}$/);
    await signOut();
  } finally {
    cloud.state.loginStatus = null;
  }
});

test('the update notice: details, download, put off until a newer version, and a required one', async () => {
  cloud.state.update = {
    update_available: true,
    version: '1.3.0',
    is_mandatory: false,
    notes: '  Faster billing.\nFixes for printing.\n ',
    pub_date: '2025-03-05',
  };
  await openLogin('Cloud Login');
  await submitLogin(MANAGER.email, MANAGER.password);
  await waitForLayout();
  await notice().waitFor(WAIT);
  assert.equal(await notice().getByText('Version 1.3.0 is available').count(), 1);
  assert.equal(await notice().getByText('This update is required.').count(), 0);

  // Details: the notes as published, the release date and the installer hint.
  await notice().getByRole('button', { name: 'Details' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: "What's new in 1.3.0" }).waitFor(WAIT);
  assert.equal(await dialog.getByTestId('release-notes').innerText(), 'Faster billing.\nFixes for printing.');
  await dialog.getByText('Released 05-Mar-25').waitFor(WAIT);
  await dialog.getByText('The installer opens in your browser. Close the application before running it.').waitFor(WAIT);

  // In a browser the download page opens in a new tab; the dialog stays open.
  const downloadUrl = cloud.url + DOWNLOAD;
  const [fromDialog] = await Promise.all([
    browser.context.waitForEvent('page', WAIT),
    dialog.getByRole('button', { name: 'Download update' }).click(),
  ]);
  await fromDialog.waitForURL(downloadUrl, WAIT);
  await fromDialog.close();
  assert.equal(await dialog.isVisible(), true);
  await dialog.getByRole('button', { name: 'Close' }).click();
  await dialog.waitFor({ state: 'detached', ...WAIT });

  const [fromNotice] = await Promise.all([
    browser.context.waitForEvent('page', WAIT),
    notice().getByRole('button', { name: 'Update' }).click(),
  ]);
  await fromNotice.waitForURL(downloadUrl, WAIT);
  await fromNotice.close();

  // Later: hidden at once, and still hidden after a restart.
  await notice().getByRole('button', { name: 'Later' }).click();
  await notice().waitFor({ state: 'detached', ...WAIT });
  assert.equal(await page.evaluate(() => localStorage.getItem('pos_update_dismissed_version')), '1.3.0');
  const checked = page.waitForResponse((r) => r.url().includes(UPDATE_CHECK) && r.request().method() === 'GET', WAIT);
  await page.reload();
  await waitForLayout();
  await (await checked).finished();
  await settle();
  assert.equal(await notice().count(), 0);

  // A newer version shows again; a required one offers no "Later".
  cloud.state.update = { update_available: true, version: '1.4.0', is_mandatory: true };
  await page.reload();
  await notice().waitFor(WAIT);
  await notice().getByText('This update is required.').waitFor(WAIT);
  assert.deepEqual(await notice().getByRole('button').allTextContents(), ['Details', 'Update']);
  await notice().getByRole('button', { name: 'Details' }).click();
  await page.getByRole('dialog').getByText('No release notes were published for this version.').waitFor(WAIT);
  assert.equal(
    await page
      .getByRole('dialog')
      .getByText(/^Released/)
      .count(),
    0,
  );
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached', ...WAIT });

  await signOut();
  cloud.state.update = { update_available: false, version: '1.2.0', is_mandatory: false };
});

test('with the cloud gone, the last cloud user is restored offline until signing out', async () => {
  await openLogin('Cloud Login');
  await submitLogin(MANAGER.email, MANAGER.password);
  await waitForLayout();
  const { token } = await storage();

  await cloud.stop();
  await page.reload();
  await waitForLayout();
  await page.getByText('Offline Mode', { exact: true }).waitFor(WAIT);
  assert.equal(await page.getByTestId('role-chip').textContent(), 'MANAGER');
  assert.equal((await storage()).token, token);

  // Its account lives on the cloud: the profile screen does not save it locally.
  await page.goto(new URL('#/profile', server.url).href);
  await page.getByLabel('Full Name').fill('Asha R.');
  await page.getByRole('button', { name: 'Save Changes' }).click();
  await page.getByText('This account is kept on the cloud server and cannot be changed here').waitFor(WAIT);

  // Signing out removes all three keys, so the next start shows the sign-in card.
  await signOut();
  assert.deepEqual(await storage(), { mode: null, token: null, user: null, sessionToken: null });
  await page.reload();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  await page.getByText('Offline', { exact: true }).waitFor(WAIT);

  // And the local accounts work as ever.
  await submitLogin(OWNER.username, OWNER.password);
  await waitForLayout();
  await page.getByText('Offline Mode', { exact: true }).waitFor(WAIT);
});
