// The page's shell in a browser: what each role sees in the navigation per business
// mode, the route table's gates and fallbacks, the theme toggle kept across a
// reload, a render error that shows the error screen, and printing through a pop-up.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { callCommand, commandValue, launchBrowser, provisionShop, signInThroughPage, startServer } from './harness.mjs';

const WAIT = { timeout: 15000 };
const ADMIN = { username: 'asha', full_name: 'Asha Rao', password: 'admin-pass-1' };
const MANAGER = { username: 'manoj', full_name: 'Manoj Iyer', password: 'manager-pass-1', role: 'manager' };
const CASHIER = { username: 'chitra', full_name: 'Chitra Das', password: 'cashier-pass-1', role: 'cashier' };

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  await provisionShop(server.url, {
    business: { business_name: 'Rao Provisions', business_mode: 'retail' },
    admin: ADMIN,
    users: [MANAGER, CASHIER],
  });
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const setSetting = (key, value) => commandValue(server.url, 'settings_set', { key, value });
const getSetting = (key) => commandValue(server.url, 'settings_get', { key });

/** A new tab (its own session storage, so nobody is signed in) on `hash`. */
async function openPage(hash = '') {
  const page = await browser.context.newPage();
  await page.goto(new URL(hash, server.url).href);
  return page;
}

async function signedInPage(user, hash = '') {
  const page = await openPage(hash);
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  await signInThroughPage(page, user.username, user.password);
  return page;
}

/** The contrast of an element's text against its own ground, from the computed colours. */
function contrastOf(locator) {
  return locator.evaluate((el) => {
    const style = getComputedStyle(el);
    const luminance = (rgb) => {
      const [r, g, b] = rgb
        .match(/\d+(\.\d+)?/g)
        .slice(0, 3)
        .map((v) => {
          const c = Number(v) / 255;
          return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [a, b] = [luminance(style.color), luminance(style.backgroundColor)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  });
}

const navLabels = (page) => page.getByTestId('sidebar').locator('.MuiListItemButton-root').allInnerTexts();
const bodyBackground = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

test('each role sees its own navigation in retail and in restaurant mode', async () => {
  const expected = {
    retail: {
      admin: [
        'Dashboard',
        'Billing',
        'Products',
        'Inventory',
        'Purchases',
        'Parties',
        'Sales & Returns',
        'Reports',
        'Tasks',
        'Chats',
        'Apps',
        'Users',
        'Settings',
      ],
      manager: ['Dashboard', 'Billing', 'Products', 'Inventory', 'Purchases', 'Parties', 'Sales & Returns', 'Reports', 'Tasks', 'Chats'],
      cashier: ['Dashboard', 'Billing', 'Parties', 'Sales & Returns', 'Chats'],
    },
    restaurant: {
      admin: ['Dashboard', 'Tables', 'Orders', 'Menu', 'Inventory', 'Purchases', 'Parties', 'Reports', 'Chats', 'Users', 'Settings'],
      manager: ['Dashboard', 'Tables', 'Orders', 'Menu', 'Inventory', 'Purchases', 'Parties', 'Reports', 'Chats'],
      cashier: ['Dashboard', 'Tables', 'Orders', 'Parties', 'Chats'],
    },
  };
  try {
    for (const [mode, byRole] of Object.entries(expected)) {
      await setSetting('business_mode', mode);
      for (const [user, role] of [
        [ADMIN, 'admin'],
        [MANAGER, 'manager'],
        [CASHIER, 'cashier'],
      ]) {
        const page = await signedInPage(user);
        assert.deepEqual(await navLabels(page), byRole[role], `${role} in ${mode}`);
        assert.equal(await page.getByTestId('mode-chip').innerText(), mode === 'restaurant' ? 'Restaurant' : 'Retail');
        assert.equal(await page.getByTestId('role-chip').innerText(), role.toUpperCase());
        const contrast = await contrastOf(page.getByTestId('role-chip'));
        assert.ok(contrast >= 4.5, `the ${role} chip's text stands out ${contrast.toFixed(2)}:1`);
        assert.equal(await page.getByTestId('business-name').innerText(), 'Rao Provisions');
        // The dashboard entry is the selected one on "/".
        assert.deepEqual(await page.getByTestId('sidebar').locator('.Mui-selected').allInnerTexts(), ['Dashboard']);
        await page.close();
      }
    }
  } finally {
    await setSetting('business_mode', 'retail');
  }
});

/** Where an element stands in the window: its top and bottom edges. */
const edges = (locator) => locator.evaluate((el) => ({ top: el.getBoundingClientRect().top, bottom: el.getBoundingClientRect().bottom }));

test('the side bar fits a 1366×768 window in every business mode, and scrolls under its header when shorter', async () => {
  try {
    for (const mode of ['retail', 'restaurant', 'service', 'retail_amc', '']) {
      await setSetting('business_mode', mode);
      const page = await browser.context.newPage();
      await page.setViewportSize({ width: 1366, height: 768 });
      await page.goto(server.url);
      await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
      await signInThroughPage(page, ADMIN.username, ADMIN.password);
      const entries = page.getByTestId('sidebar').locator('.MuiListItemButton-root');
      const last = entries.last();
      assert.equal((await last.innerText()).trim(), 'Settings', mode);
      assert.ok((await edges(last)).bottom <= 768, `every entry is in view in ${mode || 'no mode'}`);

      // A shorter window: the list scrolls, the header with the collapse button stays.
      await page.setViewportSize({ width: 1366, height: 480 });
      const collapse = page.getByRole('button', { name: 'Collapse navigation' });
      if (mode === 'retail_amc') assert.ok((await edges(last)).bottom > 480, 'Settings starts below the fold');
      await last.scrollIntoViewIfNeeded();
      assert.ok((await edges(last)).bottom <= 480, `Settings can be scrolled to in ${mode || 'no mode'}`);
      assert.ok((await edges(collapse)).top >= 0, 'the header stays in view');
      await last.click();
      await page.waitForFunction(() => location.hash === '#/settings', null, WAIT);
      await page.close();
    }
  } finally {
    await setSetting('business_mode', 'retail');
  }
});

test('routes: guarded roles, screens by address, detail pages and unknown paths', async () => {
  const page = await signedInPage(CASHIER);
  await page.goto(new URL('#/settings', server.url).href);
  await page.getByText('Access Denied.', { exact: false }).waitFor(WAIT);
  assert.match(await page.getByRole('alert').innerText(), /Required role: admin\.$/);
  assert.ok(await page.getByTestId('sidebar').isVisible(), 'the refusal shows inside the layout');

  await page.goto(new URL('#/', server.url).href);
  await page.getByRole('heading', { name: 'Dashboard' }).waitFor(WAIT);
  assert.deepEqual(await page.getByTestId('sidebar').locator('.Mui-selected').allInnerTexts(), ['Dashboard']);

  await page.goto(new URL('#/sales-history', server.url).href);
  await page.getByRole('heading', { name: 'Sales & Returns' }).waitFor(WAIT);
  assert.deepEqual(await page.getByTestId('sidebar').locator('.Mui-selected').allInnerTexts(), ['Sales & Returns']);

  await page.goto(new URL('#/parties/7', server.url).href);
  await page.getByTestId('party-detail').waitFor(WAIT);
  assert.equal(await page.getByTestId('sidebar').locator('.Mui-selected').count(), 0, 'a detail page selects no entry');

  for (const path of ['#/parties/7/extra', '#/no-such-screen']) {
    await page.goto(new URL(path, server.url).href);
    await page.getByRole('heading', { name: 'Page not found' }).waitFor(WAIT);
    assert.equal(await page.getByTestId('sidebar').count(), 0, `${path} shows no layout`);
  }
  await page.getByRole('button', { name: 'Go to Dashboard' }).click();
  await page.getByTestId('sidebar').waitFor(WAIT);
  assert.equal(new URL(page.url()).hash, '#/');
  await page.close();
});

test('while setup is not complete every address shows the setup wizard', async () => {
  await setSetting('setup_completed', 'false');
  try {
    for (const hash of ['#/users', '#/', '#/no-such-screen']) {
      const page = await openPage(hash);
      await page.getByTestId('setup-wizard').waitFor(WAIT);
      assert.equal(await page.getByTestId('sidebar').count(), 0);
      assert.equal(await page.getByRole('heading', { name: 'Page not found' }).count(), 0);
      await page.close();
    }
  } finally {
    await setSetting('setup_completed', 'true');
  }
});

test('the theme toggle re-themes at once and is kept after a reload', async () => {
  assert.equal(await getSetting('theme_mode'), 'light');
  const page = await signedInPage(ADMIN);
  const light = 'rgb(245, 245, 245)';
  const dark = 'rgb(18, 18, 18)';
  assert.equal(await bodyBackground(page), light);

  await page.getByTestId('theme-toggle').click();
  await page.waitForFunction((want) => getComputedStyle(document.body).backgroundColor === want, dark, WAIT);
  assert.equal(await getSetting('theme_mode'), 'dark');

  await page.reload();
  await page.getByTestId('sidebar').waitFor(WAIT); // the session is restored from this tab's storage
  assert.equal(await bodyBackground(page), dark);

  await page.getByTestId('theme-toggle').click();
  await page.waitForFunction((want) => getComputedStyle(document.body).backgroundColor === want, light, WAIT);
  assert.equal(await getSetting('theme_mode'), 'light');
  await page.close();
});

test('an error while a screen renders shows the error screen and is recorded', async () => {
  await setSetting('last_frontend_error', '');
  const page = await openPage();
  // A sign-in reply whose role is no text: the top bar cannot render it.
  await page.route('**/invoke/auth_login', (route) =>
    route.fulfill({
      status: 200,
      contentType: 'application/json',
      body: JSON.stringify({
        success: true,
        user: { id: 1, username: 'asha', full_name: 'Asha Rao', role: 42, is_active: true },
        token: '00000000-0000-4000-8000-000000000000',
        error: null,
      }),
    }),
  );
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  await page.getByLabel('Username', { exact: true }).fill(ADMIN.username);
  await page.getByLabel('Password', { exact: true }).fill(ADMIN.password);
  await page.getByRole('button', { name: 'Sign In' }).click();

  await page.getByRole('heading', { name: 'Something went wrong' }).waitFor(WAIT);
  assert.equal(await page.getByText('Oops!').count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Try Again' }).count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Go to Dashboard' }).count(), 1);

  let record = '';
  for (let i = 0; i < 50 && !record; i++) {
    record = await getSetting('last_frontend_error');
    if (!record) await new Promise((r) => setTimeout(r, 100));
  }
  assert.match(record, /^\[render\] \S*toUpperCase is not a function\n/);
  assert.ok(record.length <= 2000);
  await page.close();
});

// The page's printing code, bundled on its own for this test and loaded into the
// served page, so that its pop-up has the page's origin.
function printBundle() {
  const ui = resolve(import.meta.dirname, '../../ui');
  const { buildSync } = createRequire(resolve(ui, 'package.json'))('esbuild');
  const out = buildSync({
    entryPoints: [resolve(ui, 'src/shell/print.ts')],
    bundle: true,
    format: 'iife',
    globalName: 'ostrivelPrint',
    write: false,
    target: 'es2022',
  });
  return out.outputFiles[0].text;
}

test('printInPopup writes the document into a pop-up, prints it and closes it', async () => {
  const page = await openPage();
  await page.getByRole('button', { name: 'Sign In' }).waitFor(WAIT);
  await page.addScriptTag({ content: printBundle() });
  // Capture the pop-up's document where the print dialog would open.
  await page.evaluate(() => {
    window.printed = [];
    const open = window.open.bind(window);
    window.open = (...args) => {
      const popup = open(...args);
      if (popup) {
        popup.print = () =>
          window.printed.push({
            title: popup.document.title,
            html: popup.document.documentElement.outerHTML,
          });
        window.lastPopup = popup;
      }
      return popup;
    };
  });
  const popupOpened = page.waitForEvent('popup', WAIT);
  await page.evaluate(() => {
    const { printInPopup, invoicePrintDocument, escapeHtml } = window.ostrivelPrint;
    const customer = '<b>Rao & Sons</b>';
    printInPopup(invoicePrintDocument(`<p>Bill to ${escapeHtml(customer)}</p><p>Total ₹118.00</p>`, 'A5'), 800, 1000, 300, 'before');
  });
  await popupOpened;
  await page.waitForFunction(() => window.printed.length === 1 && window.lastPopup.closed, null, WAIT);
  const [printed] = await page.evaluate(() => window.printed);
  assert.equal(printed.title, 'Invoice');
  assert.match(printed.html, /@page \{ size: 148mm 210mm; margin: 10mm; \}/);
  assert.match(printed.html, /<body><p>Bill to &lt;b&gt;Rao &amp; Sons&lt;\/b&gt;<\/p><p>Total ₹118\.00<\/p><\/body>/);
  await page.close();
});

test('window operations a browser cannot honour are refused, and the page goes on', async () => {
  const reply = await callCommand(server.url, 'plugin:window|maximize');
  assert.equal(reply.status, 400);
  assert.equal(typeof reply.body, 'string');
  const page = await signedInPage(ADMIN);
  assert.ok((await navLabels(page)).includes('Dashboard'));
  await page.close();
});
