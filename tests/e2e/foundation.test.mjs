// The stored page loads in a browser and reaches the back end through the bridge.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callCommand, invokeFromPage, launchBrowser, provisionShop, signInThroughPage, startServer } from './harness.mjs';

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('the page loads from the stored assets and shows a reply from the back end', async () => {
  const page = await browser.context.newPage();
  const scripts = [];
  page.on('response', (r) => {
    if (new URL(r.url()).pathname.endsWith('.js')) scripts.push({ url: r.url(), status: r.status(), type: r.headers()['content-type'] });
  });
  // A stored setting the first-run wizard's card shows: the dark theme.
  assert.deepEqual(await callCommand(server.url, 'settings_set', { key: 'theme_mode', value: 'dark' }), { status: 200, body: null });
  await page.goto(server.url);
  const card = page.getByTestId('setup-wizard');
  await card.waitFor({ timeout: 15000 });
  // The card shows only once the settings have loaded, so the colour is final here.
  assert.equal(await card.evaluate((el) => getComputedStyle(el).backgroundColor), 'rgb(30, 30, 30)');
  assert.equal(await page.title(), 'Ostrivel');
  // The start-up script first; the wizard's own scripts load with it, all from the store.
  assert.match(new URL(scripts[0].url).pathname, /^\/assets\/index-[\w-]+\.js$/);
  assert.ok(
    scripts.some((s) => /\/SetupWizard-[\w-]+\.js$/.test(s.url)),
    'the wizard loads with its route',
  );
  for (const script of scripts) {
    assert.equal(script.status, 200, script.url);
    assert.match(script.type, /^text\/javascript/, script.url);
  }
  await page.close();
});

test('the page brings its own fonts, and every request stays with the program', async () => {
  const page = await browser.context.newPage();
  const requests = [];
  const fonts = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('response', (r) => {
    if (new URL(r.url()).pathname.endsWith('.woff2'))
      fonts.push({ path: new URL(r.url()).pathname, status: r.status(), type: r.headers()['content-type'] });
  });
  await page.goto(server.url);
  const card = page.getByTestId('setup-wizard');
  await card.waitFor({ timeout: 15000 });
  // Step 1 shows the rupee sign (Latin Extended); step 2's GSTIN field is monospaced.
  await card.getByRole('button', { name: 'Next', exact: true }).click();
  await card.getByLabel('Currency', { exact: true }).waitFor();
  await card.getByRole('button', { name: 'Next', exact: true }).click();
  await card.getByText('I have a GSTIN', { exact: true }).click();
  await card.getByLabel('GSTIN (15 digits)').fill('27AAB');
  const loaded = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight}`);
  });
  for (const face of ['Roboto 400', 'Roboto 500', 'Roboto 700', 'Roboto Mono 400'])
    assert.ok(loaded.includes(face), `${face} is loaded (${loaded.join(', ')})`);
  assert.ok(await page.evaluate(() => document.fonts.check("16px 'Roboto'", '₹')));
  assert.ok(
    fonts.some((f) => f.path.startsWith('/assets/roboto-latin-ext-400-normal-')),
    'the rupee sign loads Latin Extended',
  );
  for (const font of fonts) {
    assert.equal(font.status, 200, font.path);
    assert.equal(font.type, 'font/woff2', font.path);
  }
  // Nothing but the program itself is asked: no cloud server is configured.
  assert.deepEqual(
    requests.filter((url) => new URL(url).origin !== new URL(server.url).origin),
    [],
  );
  await page.close();
});

test('an unknown path still serves the page', async () => {
  const page = await browser.context.newPage();
  const response = await page.goto(new URL('/no/such/screen', server.url).href);
  assert.equal(response.status(), 200);
  await page.getByTestId('setup-wizard').waitFor({ timeout: 15000 });
  await page.close();
});

test('a write through the bridge is read back, and refusals arrive as text', async () => {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  const set = await invokeFromPage(page, 'settings_set', { key: 'theme_mode', value: 'dark' });
  assert.deepEqual(set, { status: 200, body: null });
  const got = await invokeFromPage(page, 'settings_get', { key: 'theme_mode' });
  assert.deepEqual(got, { status: 200, body: 'dark' });
  const refused = await invokeFromPage(page, 'settings_get', {});
  assert.deepEqual(refused, {
    status: 400,
    body: 'invalid args `key` for command `settings_get`: command settings_get missing required key key',
  });
  await page.close();
});

// Last: it completes the shop's setup, which the tests above must not find done.
test('a shop that is set up opens on the sign-in card with the start-up script alone', async () => {
  await provisionShop(server.url, {
    business: { business_name: 'Foundation Store', business_mode: 'retail' },
    admin: { username: 'owner', full_name: 'Foundation Owner', password: 'owner-pass-1' },
  });
  const page = await browser.context.newPage();
  // Taken inside the page the moment the card's button stands: the scripts fetched or
  // being fetched by then, whether the screens' style engine has written any rules, and
  // the faces of the card's first family that nothing has asked for yet (each one left
  // unloaded has the browser look up a system font for every size of the card's text
  // as the card is first laid out).
  await page.addInitScript(() => {
    window.__atCard = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Sign In');
        if (!button) return;
        observer.disconnect();
        const unquoted = (family) => family.trim().replace(/^['"]|['"]$/g, '');
        const first = unquoted(getComputedStyle(button).fontFamily.split(',')[0]);
        resolve({
          firstFamily: first,
          facesNeverAsked: [...document.fonts]
            .filter((face) => unquoted(face.family) === first && face.status === 'unloaded')
            .map((face) => `${face.weight} ${face.unicodeRange}`),
          scripts: performance
            .getEntriesByType('resource')
            .map((e) => new URL(e.name).pathname)
            .filter((path) => path.endsWith('.js')),
          styleEngineRules: document.querySelectorAll('style[data-emotion]').length,
        });
      });
      observer.observe(document, { childList: true, subtree: true });
    });
  });
  await page.goto(new URL('#/login', server.url).href);
  const atCard = await page.evaluate(() => window.__atCard);
  // Any other script would be fetched, and waited for, before the card could stand.
  assert.equal(atCard.scripts.length, 1, `scripts before the card: ${atCard.scripts.join(', ')}`);
  assert.match(atCard.scripts[0], /^\/assets\/index-[\w-]+\.js$/);
  assert.equal(atCard.styleEngineRules, 0, "the card stands before the screens' style engine runs");
  assert.deepEqual(atCard.facesNeverAsked, [], `every face of ${atCard.firstFamily} is asked for before the card stands`);
  // The screens come behind the card, and signing in reaches them.
  await signInThroughPage(page, 'owner', 'owner-pass-1');
  await page.close();
});

/**
 * A fresh tab at the sign-in card whose requests for React and the screens' code
 * (the start-up script's one import, `start-….js`) wait until `release` is called, or
 * fail while `failing` says so (from the start when asked: the card fetches that code
 * behind it on its own, maybe before the test sees the card).
 */
async function cardWithScreensHeld({ failing = false } = {}) {
  const page = await browser.context.newPage();
  let release;
  const released = new Promise((r) => (release = r));
  const state = { asked: 0, failing };
  await page.route(/\/assets\/start-[\w-]+\.js$/, async (route) => {
    state.asked += 1;
    if (state.failing) return route.abort('connectionrefused');
    await released;
    await route.continue();
  });
  await page.goto(new URL('#/login', server.url).href);
  await page.getByTestId('sign-in-card').waitFor({ timeout: 15000 });
  return { page, state, release };
}

test('a sign-in sent before the screens have loaded waits for them, then signs in', async () => {
  const { page, state, release } = await cardWithScreensHeld();
  await page.getByLabel('Username', { exact: true }).fill('owner');
  await page.getByLabel('Password', { exact: true }).fill('owner-pass-1');
  const signInSent = page.waitForRequest((r) => new URL(r.url()).pathname === '/invoke/auth_login', { timeout: 15000 });
  await page.getByRole('button', { name: 'Sign In' }).click();
  // The card waits for the sign-in context, busy, and asks for the screens at once.
  await page.getByRole('progressbar').waitFor({ timeout: 5000 });
  assert.equal(state.asked, 1);
  assert.equal(await page.locator('.si-submit').isDisabled(), true);
  release();
  await signInSent;
  await page.getByTestId('sidebar').waitFor({ timeout: 15000 });
  assert.equal(await page.getByTestId('sign-in-card').count(), 0, 'the card is gone with the sign-in');
  await page.close();
});

test('what was typed on the card, and the cursor, stay when the screens take it over', async () => {
  const { page, release } = await cardWithScreensHeld();
  const username = page.getByLabel('Username', { exact: true });
  assert.equal(await username.evaluate((el) => el === document.activeElement), true, 'the cursor starts in the name');
  await page.keyboard.type('owner');
  await page.getByRole('button', { name: 'Show password' }).click();
  await page.getByLabel('Password', { exact: true }).click();
  await page.keyboard.type('owner-pass');
  release();
  // The screens have taken the card over once their sign-in route asked for the rest.
  await page.waitForResponse((r) => /\/assets\/routes-[\w-]+\.js$/.test(r.url()), { timeout: 15000 });
  assert.equal(await page.getByTestId('sign-in-card').count(), 1, 'one card');
  assert.equal(await username.inputValue(), 'owner');
  const password = page.getByLabel('Password', { exact: true });
  assert.equal(await password.inputValue(), 'owner-pass');
  assert.equal(await password.getAttribute('type'), 'text', 'the password is still shown');
  assert.equal(await password.evaluate((el) => el === document.activeElement), true, 'the cursor is where it was');
  await page.keyboard.type('-1');
  await page.keyboard.press('Enter');
  await page.getByTestId('sidebar').waitFor({ timeout: 15000 });
  await page.close();
});

test("a sign-in whose screens' code cannot be loaded says so, and the next one loads it", async () => {
  const { page, state, release } = await cardWithScreensHeld({ failing: true });
  await page.getByLabel('Username', { exact: true }).fill('owner');
  await page.getByLabel('Password', { exact: true }).fill('owner-pass-1');
  await page.getByRole('button', { name: 'Sign In' }).click();
  const alert = page.getByRole('alert');
  await alert.waitFor({ timeout: 15000 });
  assert.equal((await alert.textContent()).trim(), 'Login failed. Please try again.');
  assert.equal(await page.getByLabel('Password', { exact: true }).inputValue(), '', 'the password starts again');
  state.failing = false;
  release();
  await page.getByLabel('Password', { exact: true }).fill('owner-pass-1');
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.getByTestId('sidebar').waitFor({ timeout: 15000 });
  await page.close();
});
