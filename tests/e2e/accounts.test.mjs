// Sign-in, sessions, user management and the profile, driven through the page as a
// person at the till would use them, against a fresh data folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { invokeFromPage, launchBrowser, startServer } from './harness.mjs';

const OWNER = { username: 'owner', full_name: 'Meena Sharma', password: 'owner-pass-1' };
const WAIT = { timeout: 15000 };

let server;
let browser;
let page;

async function call(name, args = {}) {
  const reply = await invokeFromPage(page, name, args);
  assert.equal(reply.status, 200, `${name}: ${JSON.stringify(reply.body)}`);
  return reply.body;
}

// The first administrator, the way a new installation gets one.
async function provision() {
  await call('setup_provision', {
    business: { business_name: 'Sharma General Store', business_mode: 'retail' },
    admin: OWNER,
  });
  await call('settings_set', { key: 'setup_completed', value: 'true' });
}

async function users() {
  return call('users_get_all');
}

function hash() {
  return new URL(page.url()).hash;
}

async function openLogin() {
  await page.goto(new URL('#/login', server.url).href);
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
}

async function submitLogin(username, password) {
  await page.getByLabel('Username', { exact: true }).fill(username);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

async function signIn(username, password) {
  await openLogin();
  await submitLogin(username, password);
  await page.waitForFunction(() => location.hash === '#/', null, WAIT);
  await page.getByRole('button', { name: 'Sign In' }).waitFor({ state: 'detached', ...WAIT });
}

async function loginAlert() {
  const alert = page.getByRole('alert');
  await alert.waitFor(WAIT);
  return (await alert.textContent()).trim();
}

/** After a refused sign-in the password is emptied and the cursor stands in it. */
async function expectPasswordRetry() {
  const password = page.getByLabel('Password', { exact: true });
  assert.equal(await password.inputValue(), '');
  assert.equal(await password.evaluate((el) => el === document.activeElement), true, 'the password field has the focus');
}

async function signOut() {
  await page.getByTestId('user-menu-button').click();
  await page.getByRole('menuitem', { name: 'Logout' }).click();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
}

async function snackbarText() {
  const alert = page.locator('.MuiSnackbar-root [role="alert"]');
  await alert.waitFor(WAIT);
  const text = (await alert.textContent()).trim();
  await alert.getByRole('button', { name: 'Close' }).click();
  await alert.waitFor({ state: 'detached', ...WAIT });
  return text;
}

function userRow(username) {
  return page.locator(`tr[data-username="${username}"]`);
}

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.goto(server.url);
  await provision();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('sign-in: blank fields, a wrong password and an unknown name are refused with their texts', async () => {
  await page.goto(server.url);
  // Nobody is signed in: the layout sends the page to the sign-in card.
  await page.waitForFunction(() => location.hash === '#/login', null, WAIT);
  await submitLogin('owner', '   ');
  assert.equal(await loginAlert(), 'Please enter both username and password');
  await submitLogin('owner', 'not-the-password');
  assert.equal(await loginAlert(), 'Invalid password');
  await expectPasswordRetry();
  assert.equal(await page.getByLabel('Username', { exact: true }).inputValue(), 'owner', 'the name stays');
  // Typing straight on and pressing Enter tries again.
  await page.keyboard.type('still-wrong');
  const retried = page.waitForRequest((r) => new URL(r.url()).pathname === '/invoke/auth_login', WAIT);
  await page.keyboard.press('Enter');
  assert.equal(JSON.parse((await retried).postData()).password, 'still-wrong');
  await page.waitForFunction(
    () => document.activeElement?.getAttribute('type') === 'password' && document.activeElement.value === '',
    null,
    WAIT,
  );
  assert.equal(await loginAlert(), 'Invalid password');
  await expectPasswordRetry();
  await submitLogin('owner ', OWNER.password);
  assert.equal(await loginAlert(), 'User not found');
  await expectPasswordRetry();
  assert.equal(await page.evaluate(() => sessionStorage.getItem('pos_token')), null);
});

test('sign-in opens the dashboard, a reload keeps the session, sign-out ends it', async () => {
  await openLogin();
  await submitLogin(OWNER.username, OWNER.password);
  await page.waitForFunction(() => location.hash === '#/', null, WAIT);
  const token = await page.evaluate(() => sessionStorage.getItem('pos_token'));
  assert.match(token, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(await page.evaluate(() => localStorage.getItem('pos_auth_mode')), 'offline');

  await page.reload();
  await page.getByTestId('user-menu-button').waitFor(WAIT);
  assert.equal(hash(), '#/');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('pos_token')), token);
  // The signed-in page does not offer the sign-in card.
  await page.goto(new URL('#/login', server.url).href);
  await page.waitForFunction(() => location.hash === '#/', null, WAIT);

  await signOut();
  assert.equal(hash(), '#/login');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('pos_token')), null);
  assert.equal(await call('auth_get_session', { token }), null);
  await page.reload();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
});

test('an administrator adds, edits and deactivates accounts', async () => {
  await signIn(OWNER.username, OWNER.password);
  await page.goto(new URL('#/users', server.url).href);
  await page.getByRole('heading', { name: 'User Management' }).waitFor(WAIT);
  await userRow('owner').waitFor(WAIT);

  // Add: empty required fields are marked with their reason; nothing is sent and the dialog stays open.
  await page.getByRole('button', { name: 'Add User' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Add User' }).waitFor(WAIT);
  const helperOf = (label) => dialog.locator('.MuiFormControl-root', { has: page.getByLabel(label) }).locator('.MuiFormHelperText-root');
  await dialog.getByRole('button', { name: 'Create' }).click();
  for (const [label, reason] of [
    ['Full Name', 'Full name is required'],
    ['Username', 'Username is required'],
    ['Password', 'Password is required'],
  ]) {
    assert.equal(await helperOf(label).textContent(), reason);
    assert.equal(await dialog.getByLabel(label).getAttribute('aria-invalid'), 'true', label);
  }
  assert.equal((await users()).length, 1);

  // A filled field loses its mark; a user name of blanks keeps it. Enter submits.
  await dialog.getByLabel('Full Name').fill('Ravi Verma');
  await dialog.getByLabel('Username').fill('   ');
  await dialog.getByLabel('Password').fill('till-pass');
  assert.equal(await helperOf('Full Name').count(), 0);
  assert.equal(await helperOf('Password').count(), 0);
  await dialog.getByLabel('Password').press('Enter');
  await dialog.getByRole('heading', { name: 'Add User' }).waitFor(WAIT);
  assert.equal(await helperOf('Username').textContent(), 'Username is required');
  assert.equal((await users()).length, 1);

  await dialog.getByLabel('Username').fill('ravi');
  await dialog.getByLabel('Username').press('Enter');
  await dialog.waitFor({ state: 'detached', ...WAIT });
  const row = userRow('ravi');
  await row.waitFor(WAIT);
  const created = (await users()).find((u) => u.username === 'ravi');
  assert.equal(created.role, 'cashier');
  // The stored UTC time, shown as the local day.
  const localDay = await page.evaluate((stored) => {
    const d = new Date(stored.replace(' ', 'T') + 'Z');
    const month = d.toLocaleString('en-US', { month: 'short' });
    return `${String(d.getDate()).padStart(2, '0')}-${month}-${String(d.getFullYear() % 100).padStart(2, '0')}`;
  }, created.created_at);
  assert.deepEqual(await row.locator('td').allTextContents(), ['Ravi Verma', 'ravi', 'CASHIER', 'Active', localDay, '']);

  // Edit: the name and the role change; an empty password field keeps the password.
  await row.getByRole('button', { name: 'Edit' }).click();
  await dialog.getByRole('heading', { name: 'Edit User' }).waitFor(WAIT);
  assert.equal(await dialog.getByLabel('Username').count(), 0);
  // A blank full name is marked; the other fields are not required here.
  await dialog.getByLabel('Full Name').fill(' ');
  await dialog.getByRole('button', { name: 'Update' }).click();
  assert.equal(await helperOf('Full Name').textContent(), 'Full name is required');
  assert.equal(await helperOf('New Password (leave blank to keep)').count(), 0);
  await dialog.getByLabel('Full Name').fill('Ravi K. Verma');
  await dialog.getByRole('combobox').click();
  await page.getByRole('option', { name: 'Manager' }).click();
  await dialog.getByLabel('Full Name').press('Enter');
  await dialog.waitFor({ state: 'detached', ...WAIT });
  await row.getByText('MANAGER').waitFor(WAIT);
  assert.equal(await row.locator('td').first().textContent(), 'Ravi K. Verma');
  const login = await call('auth_login', { username: 'ravi', password: 'till-pass' });
  assert.equal(login.success, true);

  // Deactivate: confirmed, the account is kept but can no longer sign in.
  await row.getByRole('button', { name: 'Deactivate' }).click();
  const confirm = page.getByRole('dialog');
  await confirm.getByText('Are you sure you want to deactivate "Ravi K. Verma"?').waitFor(WAIT);
  await confirm.getByRole('button', { name: 'Deactivate' }).click();
  await confirm.waitFor({ state: 'detached', ...WAIT });
  await row.getByText('Inactive').waitFor(WAIT);
  const again = await call('auth_login', { username: 'ravi', password: 'till-pass' });
  assert.equal(again.error, 'User not found');

  // The last active administrator stays: the refusal is shown and nothing changes.
  await userRow('owner').getByRole('button', { name: 'Deactivate' }).click();
  await confirm.getByText(`Are you sure you want to deactivate "${OWNER.full_name}"?`).waitFor(WAIT);
  await confirm.getByRole('button', { name: 'Deactivate' }).click();
  await confirm.waitFor({ state: 'detached', ...WAIT });
  assert.equal(await page.getByTestId('users-error').textContent(), 'Cannot deactivate the last active administrator');

  // A refused save keeps its dialog open with the back end's text.
  await page.getByRole('button', { name: 'Add User' }).click();
  const addDialog = page.getByRole('dialog');
  await addDialog.getByLabel('Full Name').fill('Second Owner');
  await addDialog.getByLabel('Username').fill('owner');
  await addDialog.getByLabel('Password').fill('another-pass');
  await addDialog.getByRole('button', { name: 'Create' }).click();
  assert.match(
    await addDialog.getByTestId('user-dialog-error').textContent({ timeout: 10000 }),
    /UNIQUE constraint failed: users\.username/,
  );
  await addDialog.getByRole('button', { name: 'Cancel' }).click();
  await addDialog.waitFor({ state: 'detached', ...WAIT });
  assert.equal((await users()).find((u) => u.username === 'owner').is_active, true);
  await userRow('owner').getByText('Active', { exact: true }).waitFor(WAIT);

  await signOut();
});

test('the profile changes the password behind its checks and messages', async () => {
  await signIn(OWNER.username, OWNER.password);
  await page.goto(new URL('#/profile', server.url).href);
  await page.getByRole('heading', { name: 'Profile', exact: true }).waitFor(WAIT);
  const current = page.getByLabel('Current Password');
  const next = page.getByLabel('New Password');
  const confirmField = page.getByLabel('Confirm Password');
  const save = page.getByRole('button', { name: 'Save Changes' });

  await next.fill('fresh-pass');
  await confirmField.fill('fresh-pass');
  await save.click();
  assert.equal(await snackbarText(), 'Current password is required to change password');
  // The field the check is about is marked until it is edited.
  const currentHelper = page.locator('.MuiFormControl-root', { has: current }).locator('.MuiFormHelperText-root');
  assert.equal(await currentHelper.textContent(), 'Current password is required to change password');
  assert.equal(await current.getAttribute('aria-invalid'), 'true');

  // A second message while the first is still up shows all the same.
  await save.click();
  await page.locator('.MuiSnackbar-root [role="alert"]').waitFor(WAIT);
  await current.fill(OWNER.password);
  assert.equal(await currentHelper.count(), 0);
  await confirmField.fill('fresh-pasz');
  await page.getByText('Passwords do not match').waitFor(WAIT);
  await save.click();
  await page
    .locator('.MuiSnackbar-root [role="alert"]')
    .filter({ hasText: 'New password and confirm password do not match' })
    .waitFor(WAIT);
  assert.equal(await snackbarText(), 'New password and confirm password do not match');

  // Enter in a field saves, as the button does.
  await next.fill('abc');
  await confirmField.fill('abc');
  await confirmField.press('Enter');
  assert.equal(await snackbarText(), 'New password must be at least 4 characters');
  assert.equal(
    await page.locator('.MuiFormControl-root', { has: next }).locator('.MuiFormHelperText-root').textContent(),
    'New password must be at least 4 characters',
  );

  // The back end's refusal of a wrong current password is shown as it is.
  await current.fill('wrong-pass');
  await next.fill('fresh-pass');
  await confirmField.fill('fresh-pass');
  await save.click();
  assert.equal(await snackbarText(), 'Current password is incorrect');

  await current.fill(OWNER.password);
  await page.getByLabel('Full Name').fill('Meena R. Sharma');
  await save.click();
  assert.equal(await snackbarText(), 'Profile updated successfully');
  assert.equal(await current.inputValue(), '');
  assert.equal(await next.inputValue(), '');
  const owner = (await users()).find((u) => u.username === 'owner');
  assert.equal(owner.full_name, 'Meena R. Sharma');

  await signOut();
  await submitLogin(OWNER.username, OWNER.password);
  assert.equal(await loginAlert(), 'Invalid password');
  await submitLogin(OWNER.username, 'fresh-pass');
  await page.waitForFunction(() => location.hash === '#/', null, WAIT);
  OWNER.password = 'fresh-pass';
  await signOut();
});

test('a cashier is refused on the users screen', async () => {
  await call('users_create', {
    data: { username: 'kiran', password: 'kiran-pass', full_name: 'Kiran Rao', role: 'cashier' },
  });
  await signIn('kiran', 'kiran-pass');
  await page.goto(new URL('#/users', server.url).href);
  const alert = page.getByRole('alert');
  await alert.waitFor(WAIT);
  assert.equal((await alert.textContent()).trim(), "Access Denied. You don't have permission to access this page. Required role: admin.");
  assert.equal(await page.getByRole('heading', { name: 'User Management' }).count(), 0);
  await signOut();
});
