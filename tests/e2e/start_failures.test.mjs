// A read the start depends on fails (the bridge refuses it, or the back end answers an
// error): the page says so and offers to read again; it never takes the failure for a
// new shop (the first-run wizard) or a signed-out user (the sign-in card). Once the read
// answers, the retry goes on to the screen the answer calls for.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, provisionShop, signInThroughPage, startServer } from './harness.mjs';

const WAIT = { timeout: 15000 };

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

/** A server of its own, provisioned as a set-up shop when asked. */
async function shop({ setUp }) {
  const server = await startServer();
  if (setUp) {
    await provisionShop(server.url, {
      business: { business_name: 'Asha Stores', business_mode: 'retail' },
      admin: { username: 'owner', full_name: 'Asha Rao', password: 'owner-pass-1' },
    });
  }
  return server;
}

/**
 * A new page whose calls of `command` get the given failures first, one per call (an
 * HTTP status, or an error reply's text), and then the back end's own answers. The page
 * keeps, in window.__faces, each start face it has shown, in order.
 */
async function pageFailing(command, failures) {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    window.__faces = [];
    const faces = ['start-failure', 'setup-wizard', 'sign-in-card', 'sidebar'];
    // Kept in step with FACES below.
    new MutationObserver(() => {
      for (const face of faces) {
        if (document.querySelector(`[data-testid="${face}"]`) && !window.__faces.includes(face)) window.__faces.push(face);
      }
    }).observe(document, { childList: true, subtree: true });
  });
  const left = [...failures];
  await page.route(`**/invoke/${command}`, (route) => {
    const failure = left.shift();
    if (failure === undefined) return route.continue();
    if (typeof failure === 'number') return route.fulfill({ status: failure, contentType: 'text/plain', body: 'busy' });
    return route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify(failure) });
  });
  return page;
}

const FACES = ['start-failure', 'setup-wizard', 'sign-in-card', 'sidebar'];
const faces = (page) => page.evaluate(() => window.__faces);
const failureText = (page) => page.getByTestId('start-failure').getByRole('alert').innerText();

/** The first start face the page shows: it must be the failure card. */
async function failureFirst(page) {
  await page
    .locator(FACES.map((face) => `[data-testid="${face}"]`).join(', '))
    .first()
    .waitFor(WAIT);
  assert.deepEqual(await faces(page), ['start-failure'], 'the first face is the failure card, and nothing else stood');
}

/** The failure card stands with `text`; then "Try again" is pressed. */
async function failureThenRetry(page, text) {
  const card = page.getByTestId('start-failure');
  await card.waitFor(WAIT);
  await page.waitForFunction((t) => document.querySelector('[data-testid="start-failure"] [role="alert"]')?.textContent === t, text, WAIT);
  assert.equal(await failureText(page), text);
  await card.getByRole('button', { name: 'Try again' }).click();
}

test('settings that cannot be read: an error and a retry, never the wizard; then the wizard of a new shop or the card of a set-up one', async (t) => {
  for (const setUp of [false, true]) {
    await t.test(setUp ? 'a set-up shop' : 'a new shop', async () => {
      const server = await shop({ setUp });
      const page = await pageFailing('settings_get_all', [503, 'Database is busy']);
      try {
        await page.goto(new URL('#/login', server.url).href);
        await failureFirst(page);
        await failureThenRetry(page, "Could not read the shop's settings: Request failed: 503");
        // The retry that fails again says why, and stays.
        await failureThenRetry(page, "Could not read the shop's settings: Database is busy");
        const next = setUp ? 'sign-in-card' : 'setup-wizard';
        await page.getByTestId(next).waitFor(WAIT);
        assert.equal(await page.getByTestId('start-failure').count(), 0, 'the failure card is gone');
        assert.deepEqual(await faces(page), ['start-failure', next]);
        if (setUp) await signInThroughPage(page, 'owner', 'owner-pass-1');
      } finally {
        await page.close();
        await server.stop();
      }
    });
  }
});

test('a kept sign-in that cannot be checked: an error and a retry, never the sign-in card; then still signed in', async () => {
  const server = await shop({ setUp: true });
  const page = await pageFailing('auth_get_session', [503]);
  try {
    await page.goto(new URL('#/login', server.url).href);
    await signInThroughPage(page, 'owner', 'owner-pass-1');
    await page.reload();
    await failureFirst(page);
    await failureThenRetry(page, 'Could not restore the signed-in user: Request failed: 503');
    await page.getByTestId('sidebar').waitFor(WAIT);
    assert.equal(await page.getByTestId('start-failure').count(), 0, 'the failure card is gone');
    assert.deepEqual(await faces(page), ['start-failure', 'sidebar']);
  } finally {
    await page.close();
    await server.stop();
  }
});
