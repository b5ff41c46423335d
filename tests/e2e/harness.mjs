// Starts a fresh ostrivel-web (own data folder, free port) and a headless Chromium.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const buildDir = process.env.OSTRIVEL_BUILD ?? resolve(import.meta.dirname, '../../build');

export async function startServer() {
  const dataHome = mkdtempSync(join(tmpdir(), 'ostrivel-e2e-'));
  const child = spawn(join(buildDir, 'ostrivel-web'), ['--port', '0'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const url = await new Promise((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`ostrivel-web did not start: ${stderr}`)), 20000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/^Ostrivel is serving on (http:\/\/127\.0\.0\.1:\d+\/)$/m);
      if (m) {
        clearTimeout(timer);
        ok(m[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`ostrivel-web exited with ${code}: ${stderr}`));
    });
  });
  return {
    url,
    dataHome,
    pid: child.pid,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
      rmSync(dataHome, { recursive: true, force: true });
    },
  };
}

// Without the networking flags Chromium keeps dialling hosts this network refuses.
const CHROMIUM = {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};

export async function launchBrowser() {
  const userDataDir = mkdtempSync(join(tmpdir(), 'ostrivel-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, CHROMIUM);
  return {
    context,
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

/**
 * One Chromium with two contexts that share nothing (two tills on one floor), each
 * shaped like launchBrowser's answer so signedInPage takes either.
 */
export async function launchTwoTills() {
  const browser = await chromium.launch(CHROMIUM);
  const tills = [{ context: await browser.newContext() }, { context: await browser.newContext() }];
  return { tills, close: () => browser.close() };
}

// Calls a command the way the page does, from inside the page.
export function invokeFromPage(page, name, args = {}) {
  return page.evaluate(
    async ([n, a]) => {
      const res = await fetch('/invoke/' + encodeURIComponent(n), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(a),
      });
      return { status: res.status, body: await res.json() };
    },
    [name, args],
  );
}

// ---- shell flows: commands from the test itself, and a shop ready for sign-in --------

/** Calls a command from the test process, the way the page does; answers {status, body}. */
export async function callCommand(url, name, args = {}) {
  const res = await fetch(new URL('/invoke/' + encodeURIComponent(name), url), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  return { status: res.status, body: await res.json() };
}

/** Like callCommand, but insists on success and answers the reply's value. */
export async function commandValue(url, name, args = {}) {
  const reply = await callCommand(url, name, args);
  if (reply.status !== 200) throw new Error(`${name} failed: ${JSON.stringify(reply.body)}`);
  return reply.body;
}

/**
 * Calls `name` until the back end answers it: retries while the server does not
 * take the request yet (bounded), and fails at once when the build lacks the command.
 */
export async function callWhenReady(url, name, args = {}, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const reply = await callCommand(url, name, args);
      if (reply.status === 400 && reply.body === `Command ${name} not found`) {
        throw new Error(`this build has no command ${name}`);
      }
      return reply;
    } catch (error) {
      if (String(error.message).startsWith('this build has no command') || Date.now() > deadline) throw error;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

/**
 * A shop whose first-run setup is done: business and administrator through
 * `setup_provision`, `setup_completed` "true", and any further users and settings.
 */
export async function provisionShop(url, { business, admin, users = [], settings = {} }) {
  const reply = await callWhenReady(url, 'setup_provision', { business, admin });
  if (reply.status !== 200) throw new Error(`setup_provision failed: ${JSON.stringify(reply.body)}`);
  for (const user of users) await commandValue(url, 'users_create', { data: user });
  await commandValue(url, 'settings_set_multiple', { settings: { ...settings, setup_completed: 'true' } });
}

/**
 * A started server whose shop is provisioned (see provisionShop) and whose `products` and
 * `tables` are made through their commands, each id kept under its key in `ids`.
 */
export async function startShop({ products = {}, tables = {}, ...shop }) {
  const server = await startServer();
  try {
    await provisionShop(server.url, shop);
    const ids = {};
    for (const [key, data] of Object.entries(products)) ids[key] = await commandValue(server.url, 'products_create', { data });
    for (const [key, data] of Object.entries(tables)) ids[key] = await commandValue(server.url, 'tables_create', { data });
    return { server, ids };
  } catch (error) {
    await server.stop();
    throw error;
  }
}

/** A browser with one page signed in as `user`, its prints captured when asked. */
export async function openSignedIn(server, user, { capturePrints = false } = {}) {
  const browser = await launchBrowser();
  try {
    const page = await signedInPage(browser, server, user);
    if (capturePrints) await capturePrintsIn(page);
    return { browser, page };
  } catch (error) {
    await browser.close();
    throw error;
  }
}

/** A locator's visible text with its white space folded, as a reader sees it. */
export const textOf = async (locator) => (await locator.innerText()).replace(/\s+/g, ' ').trim();

/** Signs in through the sign-in card of a page that shows it, and waits for the layout. */
export async function signInThroughPage(page, username, password, timeout = 15000) {
  await page.getByLabel('Username', { exact: true }).fill(username);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.getByTestId('sidebar').waitFor({ timeout });
}

/** From now on every print pop-up's document is kept in window.__printed and no dialog opens. */
export async function capturePrintsIn(page) {
  await page.evaluate(() => {
    window.__printed = [];
    if (window.__captureInstalled) return;
    window.__captureInstalled = true;
    const open = window.open.bind(window);
    window.open = (...args) => {
      const popup = open(...args);
      if (!popup) return popup;
      const doc = popup.document;
      const write = doc.write.bind(doc);
      doc.write = (html) => {
        window.__printed.push(html);
        write(html);
      };
      popup.print = () => {};
      return popup;
    };
  });
}

/** The next captured print pop-up's document, waiting for one to arrive. */
export async function nextPrinted(page, wait = { timeout: 15000 }) {
  await page.waitForFunction(() => window.__printed.length > 0, null, wait);
  return page.evaluate(() => window.__printed.shift());
}

/** The shop database file of a server started by startServer. */
export function shopDbFile(server) {
  return join(server.dataHome, 'com.zorvi.pos.windows', 'tillora.db');
}

/** Rows of a query on the shop's database, as objects (the engine waits up to 5 s for a lock). */
export function shopRows(server, sql) {
  const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', shopDbFile(server), sql], {
    encoding: 'utf8',
  }).trim();
  return out === '' ? [] : JSON.parse(out);
}

/** A screenshot for a person to look at, kept only when OSTRIVEL_SHOTS names a folder. */
export async function keepScreenshot(page, name, options = {}) {
  const folder = process.env.OSTRIVEL_SHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await page.screenshot({ ...options, path: join(folder, name) });
}

/** A page of `browser` at the laptop size the screens are made for, signed in as `user`. */
export async function signedInPage(browser, server, user) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(server.url);
  await signInThroughPage(page, user.username, user.password);
  return page;
}

/**
 * Chooses an option of a picker by keys alone: `typed` into the combobox (focused first),
 * then ArrowDown until the field names the option called `name` as highlighted, then Enter.
 */
export async function chooseByKeys(page, combobox, typed, name, wait = { timeout: 15000 }) {
  await combobox.focus();
  await page.keyboard.type(typed);
  const option = page.getByRole('option', { name, exact: true });
  // The option's id is read again before each key: on a slow machine the list of a shorter
  // text can show first, and the list of the whole text then draws the option anew.
  for (let presses = 0; ; presses += 1) {
    const id = await option.getAttribute('id', wait);
    if ((await combobox.getAttribute('aria-activedescendant')) === id) break;
    if (presses >= 50) throw new Error(`ArrowDown never reached the option ${name}`);
    await page.keyboard.press('ArrowDown');
  }
  await page.keyboard.press('Enter');
}

/** The arguments of every call of `command` the page makes from now on, in order. */
export function callsOf(page, command) {
  const calls = [];
  page.on('request', (request) => {
    if (request.url().endsWith(`/invoke/${command}`)) calls.push(request.postDataJSON() ?? {});
  });
  return calls;
}
