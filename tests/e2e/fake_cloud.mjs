// A stand-in for the provider's cloud server, for the page's cloud flows: accounts,
// tokens, health and the update check, over node:http on 127.0.0.1 only. It answers
// the page's cross-origin requests for one origin, records what it was asked (so a
// test can look at paths, queries and the Authorization header) and never logs.
import { createServer } from 'node:http';
import { randomUUID } from 'node:crypto';

const BODY_LIMIT = 64 * 1024;
const RECORD_LIMIT = 1000;
// However a test ends, the server does not outlive it by long.
const LIFETIME_MS = 10 * 60 * 1000;

/**
 * Starts the server. `origin` is the page's origin (the only one granted CORS);
 * `accounts` are cloud users: { email, password, id, full_name, role? }.
 */
export async function startFakeCloud({ origin, accounts = [] }) {
  const users = new Map(accounts.map((a) => [a.email, a]));
  const tokens = new Map(); // token -> email
  const requests = [];
  const state = {
    /** When set, every sign-in answers this status (to exercise the page's fall-back). */
    loginStatus: null,
    /** The update check's `data`, in the server's own snake_case. */
    update: { update_available: false, version: '1.2.0', is_mandatory: false },
  };

  const issue = (email) => {
    const token = `cloud-${randomUUID()}`;
    tokens.set(token, email);
    return token;
  };
  const bearer = (req) => {
    const m = /^Bearer (.+)$/.exec(req.headers.authorization ?? '');
    return m && tokens.has(m[1]) ? m[1] : null;
  };
  const userRecord = (email) => {
    const { id, full_name, role } = users.get(email);
    return role === undefined ? { id, email, full_name } : { id, email, full_name, role };
  };

  function send(req, res, status, body) {
    if (req.headers.origin === origin) {
      res.setHeader('Access-Control-Allow-Origin', origin);
      res.setHeader('Vary', 'Origin');
    }
    if (body === undefined) {
      res.writeHead(status).end();
    } else if (typeof body === 'string') {
      res.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8' }).end(body);
    } else {
      res.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify(body));
    }
  }

  async function readJson(req) {
    let size = 0;
    const chunks = [];
    for await (const chunk of req) {
      size += chunk.length;
      if (size > BODY_LIMIT) throw Object.assign(new Error('too large'), { status: 413 });
      chunks.push(chunk);
    }
    const text = Buffer.concat(chunks).toString('utf8');
    if (text === '') return {};
    try {
      return JSON.parse(text);
    } catch {
      throw Object.assign(new Error('not JSON'), { status: 400 });
    }
  }

  async function route(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (req.method === 'OPTIONS') {
      if (req.headers.origin === origin) {
        res.setHeader('Access-Control-Allow-Methods', 'GET, POST');
        res.setHeader('Access-Control-Allow-Headers', 'Content-Type, Authorization');
        res.setHeader('Access-Control-Max-Age', '0');
      }
      return send(req, res, 204);
    }
    if (requests.length < RECORD_LIMIT) {
      requests.push({
        method: req.method,
        path: url.pathname,
        query: Object.fromEntries(url.searchParams),
        authorization: req.headers.authorization ?? null,
        origin: req.headers.origin ?? null,
      });
    }
    const at = `${req.method} ${url.pathname}`;
    switch (at) {
      case 'GET /health':
        return send(req, res, 200, { status: 'ok' });
      case 'POST /auth/login': {
        const { email, password } = await readJson(req);
        if (state.loginStatus) return send(req, res, state.loginStatus, { message: 'The cloud is having trouble' });
        const account = users.get(email);
        if (!account || account.password !== password) {
          return send(req, res, 401, { message: 'Invalid email or password' });
        }
        return send(req, res, 200, { success: true, data: { token: issue(email), user: userRecord(email) } });
      }
      case 'GET /auth/me': {
        const token = bearer(req);
        if (!token) return send(req, res, 401, { message: 'Not signed in' });
        return send(req, res, 200, { data: userRecord(tokens.get(token)) });
      }
      case 'POST /auth/logout': {
        const token = bearer(req);
        if (token) tokens.delete(token);
        return send(req, res, 200, { success: true });
      }
      case 'POST /auth/refresh-token': {
        const token = bearer(req);
        if (!token) return send(req, res, 401, { message: 'Not signed in' });
        const email = tokens.get(token);
        tokens.delete(token);
        return send(req, res, 200, { data: { token: issue(email) } });
      }
      case 'GET /app-version/updates/check':
        return send(req, res, 200, { data: state.update });
      case 'GET /app-version/download/desktop_windows':
        return send(req, res, 200, '<!doctype html><title>Download</title><p>Installer</p>');
      default:
        return send(req, res, 404, { message: `No route ${at}` });
    }
  }

  const server = createServer((req, res) => {
    route(req, res).catch((error) => {
      if (!res.headersSent) send(req, res, error.status ?? 500, { message: error.message });
      else res.destroy();
    });
  });
  server.requestTimeout = 10_000;
  server.headersTimeout = 5_000;
  server.maxConnections = 64;

  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', ok);
  });
  const lifetime = setTimeout(() => stop(), LIFETIME_MS);
  lifetime.unref();

  let stopped = null;
  function stop() {
    stopped ??= new Promise((ok) => {
      clearTimeout(lifetime);
      server.close(() => ok());
      server.closeAllConnections();
    });
    return stopped;
  }

  return {
    url: `http://127.0.0.1:${server.address().port}`,
    state,
    requests,
    /** The requests made to `path`, oldest first. */
    requestsTo: (path) => requests.filter((r) => r.path === path),
    /** Whether the token is one the server currently accepts. */
    accepts: (token) => tokens.has(token),
    stop,
  };
}
