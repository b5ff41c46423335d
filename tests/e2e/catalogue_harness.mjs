// The catalogue flows' shared start: a provisioned shop with a signed-in
// administrator, the database read and written straight through SQL (fixtures and
// checks on the stored rows), and the engine's message boxes collected.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { commandValue, launchBrowser, provisionShop, signInThroughPage, startServer } from './harness.mjs';

export const WAIT = { timeout: 15000 };
export const ADMIN = { username: 'asha', full_name: 'Asha Rao', password: 'asha-pass-1' };

/** A fresh shop in `mode`, a browser page signed in as the administrator. */
export async function openShop({ mode = 'retail', settings = {} } = {}) {
  const server = await startServer();
  await provisionShop(server.url, {
    business: { business_name: 'Rao & Sons', business_mode: mode },
    admin: ADMIN,
    settings,
  });
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1400, height: 1000 });
  const alerts = [];
  page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  await page.goto(server.url);
  await signInThroughPage(page, ADMIN.username, ADMIN.password);
  const dbPath = join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
  return {
    server,
    browser,
    page,
    alerts,
    /** Rows of a query as objects. */
    sql(query) {
      const out = execFileSync('sqlite3', ['-json', '-cmd', '.timeout 5000', dbPath, query], { encoding: 'utf8' });
      return out.trim() === '' ? [] : JSON.parse(out);
    },
    /** A command's reply, called from the test. */
    command(name, args = {}) {
      return commandValue(server.url, name, args);
    },
    /**
     * A fresh page load at `hash`: nothing of an earlier screen stays open. The page is left
     * for a blank one first, so that the page left behind, still starting on a slow machine,
     * cannot set its own address over the one asked for before the load.
     */
    async goto(hash) {
      await page.goto('about:blank');
      await page.goto(new URL('#' + hash, server.url).href);
    },
    async close() {
      await page.close();
      await browser.close();
      await server.stop();
    },
  };
}

/** Waits until `check()` holds (it may be async), or fails with `what`. */
export async function eventually(check, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let last;
    try {
      if (await check()) return;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out: ${what}${last ? ` (${last.message})` : ''}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Picks `option` in the select labelled `label` inside `scope`. */
export async function choose(page, scope, label, option) {
  await scope.getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

/** The form field labelled exactly `label` (a required field's label ends in " *"). */
export function field(scope, label) {
  const text = label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return scope.getByLabel(new RegExp(`^${text}(\\s*\\*)?$`));
}
