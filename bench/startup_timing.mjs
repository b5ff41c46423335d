// Start-up timing, run by hand (not a test): how long from starting ostrivel-web until
// the sign-in card stands in headless Chromium, on a shop whose setup is done.
//
//   cd tests/e2e && node ../../bench/startup_timing.mjs [runs] [build folder...]
//   (default 5 runs, the build in $OSTRIVEL_BUILD or ../build)
//
// Each run starts a fresh browser first (not timed, empty cache), then times:
//   serving   process start → the bridge prints its address
//   page      process start → the page's load event
//   sign-in   process start → the "Sign In" button is visible
// and a revisit in a new tab of the same browser (script from its cache): page to sign-in.
// Then, in a second browser, a blank page (served over HTTP by a server of its own)
// against the sign-in page in a new tab with an empty cache: navigation to the load event
// (the page's script fetched and run) and to the button shown, each with its ratio.
// Both are also read on the pages' own clocks (from the start of each navigation: the
// blank page's load event, the card's load event and the frame its button stands in),
// without the test tool's round trips to the browser.
// Given several build folders, each run times each of them in turn (the order changing
// from run to run) in that same second browser, against the same blank page.
// Also prints the headers and sizes the bridge sends for the page's script.
//
// The button is watched from inside the page (a script the page runs before its own),
// and counts as shown at the first frame after it is laid out with a size: waiting
// through Playwright's locators would run its selector engine in the page being timed.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { launchBrowser, provisionShop } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 5);
const builds =
  process.argv.length > 3
    ? process.argv.slice(3).map((dir) => resolve(dir))
    : [process.env.OSTRIVEL_BUILD ?? resolve(import.meta.dirname, '../build')];

function startBridge(buildDir, dataHome) {
  const started = performance.now();
  const child = spawn(join(buildDir, 'ostrivel-web'), ['--port', '0'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const ready = new Promise((ok, fail) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/^Ostrivel is serving on (http:\/\/127\.0\.0\.1:\d+\/)$/m);
      if (m) ok({ url: m[1], serving: performance.now() - started });
    });
    child.on('exit', (code) => fail(new Error(`ostrivel-web exited with ${code}`)));
  });
  const stop = () =>
    new Promise((r) => {
      if (child.exitCode !== null) return r();
      child.on('exit', r);
      child.kill('SIGTERM');
    });
  return { started, ready, stop };
}

// Runs in the page before its own script: settles at the first frame after a "Sign In"
// button stands laid out with a size.
function watchForSignIn() {
  window.__signInShown = new Promise((resolve) => {
    const standing = () =>
      [...document.querySelectorAll('button')].some((b) => b.textContent === 'Sign In' && b.getBoundingClientRect().width > 0);
    const observer = new MutationObserver(() => {
      if (!standing()) return;
      observer.disconnect();
      requestAnimationFrame(() => resolve(performance.now()));
    });
    observer.observe(document, { childList: true, subtree: true });
  });
}

async function signInVisible(page, url) {
  await page.addInitScript(watchForSignIn);
  await page.goto(new URL('#/login', url).href, { waitUntil: 'load' });
  const loaded = performance.now();
  const inPage = await page.evaluate(async () => ({
    shown: await window.__signInShown,
    load: performance.getEntriesByType('navigation')[0].loadEventEnd,
  }));
  return { loaded, inPage };
}

/** The page's own clock, from the start of its navigation: the load event's end. */
const loadEventEnd = (page) => page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);

/** Navigation to load of an empty page, served over HTTP by a small server of its own. */
async function blankTime(context, blankUrl) {
  const page = await context.newPage();
  const start = performance.now();
  await page.goto(blankUrl, { waitUntil: 'load', timeout: 30000 });
  const ms = performance.now() - start;
  const inPage = await loadEventEnd(page);
  await page.close();
  return { ms, inPage };
}

/**
 * In a new tab of a browser that has not loaded the page yet: navigation to the page's
 * load event (its script fetched and run), and to the "Sign In" button shown.
 */
async function coldSignInTime(context, url) {
  const page = await context.newPage();
  const start = performance.now();
  const { loaded, inPage } = await signInVisible(page, url);
  const ms = { load: loaded - start, shown: performance.now() - start, inPage };
  await page.close();
  return ms;
}

/** A blank page over HTTP, so that both timings pay for a request to a local server. */
function startBlankServer() {
  const server = createServer((_, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
    res.end('<!doctype html><title>blank</title>');
  });
  return new Promise((ok) =>
    server.listen(0, '127.0.0.1', () => ok({ url: `http://127.0.0.1:${server.address().port}/blank.html`, stop: () => server.close() })),
  );
}

async function scriptReport(url) {
  const page = await (await fetch(url)).text();
  const src = page.match(/<script[^>]*src="([^"]+)"/)?.[1];
  if (!src) return 'no script found in the page';
  const lines = [`script ${src}`];
  for (const accept of ['br', 'identity']) {
    const res = await fetch(new URL(src, url), { headers: { 'Accept-Encoding': accept } });
    const raw = new Uint8Array(await res.arrayBuffer()); // undici decodes br/gzip itself
    lines.push(
      `  Accept-Encoding: ${accept} → ${res.status}, Content-Length ${res.headers.get('content-length')}, ` +
        `Content-Encoding ${res.headers.get('content-encoding') ?? '(none)'}, ` +
        `Cache-Control ${res.headers.get('cache-control')}, Vary ${res.headers.get('vary') ?? '(none)'}, ` +
        `decoded ${raw.length} bytes`,
    );
  }
  const index = await fetch(url);
  lines.push(`page / → Cache-Control ${index.headers.get('cache-control')}, Vary ${index.headers.get('vary') ?? '(none)'}`);
  return lines.join('\n');
}

const fmt = (ms) => `${ms.toFixed(0)} ms`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const dataHomes = builds.map(() => mkdtempSync(join(tmpdir(), 'ostrivel-timing-')));
const blankServer = await startBlankServer();
try {
  for (const [b, buildDir] of builds.entries()) {
    const bridge = startBridge(buildDir, dataHomes[b]);
    const { url } = await bridge.ready;
    await provisionShop(url, {
      business: { business_name: 'Timing Store', business_mode: 'retail' },
      admin: { username: 'owner', full_name: 'Timing Owner', password: 'owner-pass-1' },
    });
    console.log(`build ${buildDir}\n${await scriptReport(url)}`);
    await bridge.stop();
  }

  const results = builds.map(() => []);
  for (let i = 0; i < runs; i++) {
    // Each run starts with another build, so that none always has the browser's first tab.
    const order = builds.map((_, b) => (b + i) % builds.length);
    const browser = await launchBrowser();
    const bridges = [];
    const timed = [];
    try {
      for (const b of order) {
        const bridge = startBridge(builds[b], dataHomes[b]);
        bridges.push(bridge);
        const page = await browser.context.newPage();
        if (i === 0) {
          page.on('response', async (res) => {
            if (!res.url().includes('/assets/')) return;
            const asked = (await res.request().allHeaders())['accept-encoding'];
            console.log(
              `Chromium asked with Accept-Encoding: ${asked}; got Content-Encoding: ${res.headers()['content-encoding'] ?? '(none)'}`,
            );
          });
        }
        const { url, serving } = await bridge.ready;
        const { loaded } = await signInVisible(page, url);
        const signIn = performance.now() - bridge.started;
        const again = await browser.context.newPage();
        const revisitStart = performance.now();
        await signInVisible(again, url);
        const revisit = performance.now() - revisitStart;
        timed[b] = { url, serving, page: loaded - bridge.started, signIn, revisit };
      }
      // A second browser, warmed by one blank tab, so neither timing pays for its start.
      const fresh = await launchBrowser();
      let blank, blankInPage;
      try {
        await blankTime(fresh.context, blankServer.url);
        ({ ms: blank, inPage: blankInPage } = await blankTime(fresh.context, blankServer.url));
        for (const b of order) timed[b].cold = await coldSignInTime(fresh.context, timed[b].url);
      } finally {
        await fresh.close();
      }
      for (const b of order) {
        const { serving, page, signIn, revisit, cold } = timed[b];
        results[b].push({ serving, page, signIn, revisit, blank, blankInPage, cold });
        console.log(
          `run ${i + 1}${builds.length > 1 ? ` ${builds[b]}` : ''}: serving ${fmt(serving)}, page ${fmt(page)}, ` +
            `sign-in ${fmt(signIn)} (revisit with cache ${fmt(revisit)}); ` +
            `blank page ${fmt(blank)}; sign-in in a new tab: loaded ${fmt(cold.load)} = ${(cold.load / blank).toFixed(2)}× ` +
            `blank, button shown ${fmt(cold.shown)} = ${(cold.shown / blank).toFixed(2)}× blank; ` +
            `on the pages' own clocks: blank load ${fmt(blankInPage)}, sign-in load ${fmt(cold.inPage.load)} = ` +
            `${(cold.inPage.load / blankInPage).toFixed(2)}×, button shown ${fmt(cold.inPage.shown)} = ` +
            `${(cold.inPage.shown / blankInPage).toFixed(2)}×`,
        );
      }
    } finally {
      for (const bridge of bridges) await bridge.stop();
      await browser.close();
    }
  }
  for (const [b, rows] of results.entries()) {
    if (builds.length > 1) console.log(`build ${builds[b]}:`);
    console.log(
      `median of ${runs}: process start → sign-in page ${fmt(median(rows.map((r) => r.signIn)))}` +
        ` (serving ${fmt(median(rows.map((r) => r.serving)))}, page load ${fmt(median(rows.map((r) => r.page)))},` +
        ` revisit ${fmt(median(rows.map((r) => r.revisit)))})`,
    );
    console.log(
      `median of ${runs}: blank page ${fmt(median(rows.map((r) => r.blank)))}; sign-in in a new tab loaded ` +
        `${fmt(median(rows.map((r) => r.cold.load)))}, ratio ${median(rows.map((r) => r.cold.load / r.blank)).toFixed(2)}×; ` +
        `button shown ${fmt(median(rows.map((r) => r.cold.shown)))}, ratio ` +
        `${median(rows.map((r) => r.cold.shown / r.blank)).toFixed(2)}×`,
    );
    console.log(
      `median of ${runs}, on the pages' own clocks (from the start of each navigation, without the test ` +
        `tool's round trips): blank page loaded ${fmt(median(rows.map((r) => r.blankInPage)))}; sign-in loaded ` +
        `${fmt(median(rows.map((r) => r.cold.inPage.load)))}, ratio ` +
        `${median(rows.map((r) => r.cold.inPage.load / r.blankInPage)).toFixed(2)}×; button shown ` +
        `${fmt(median(rows.map((r) => r.cold.inPage.shown)))}, ratio ` +
        `${median(rows.map((r) => r.cold.inPage.shown / r.blankInPage)).toFixed(2)}×`,
    );
  }
} finally {
  blankServer.stop();
  for (const dataHome of dataHomes) rmSync(dataHome, { recursive: true, force: true });
}
