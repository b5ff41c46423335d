import { describe, expect, it } from 'vitest';
import { hasNativeBridge, pickTransport, type BridgeMessage, type HostWindow } from './transport';

type Outcome = { resolves: unknown } | { rejects: unknown };

async function outcomeOf(promise: Promise<unknown>): Promise<Outcome> {
  try {
    return { resolves: await promise };
  } catch (reason) {
    return { rejects: reason };
  }
}

function nativeHost(answer: (message: BridgeMessage) => Promise<unknown>) {
  const posted: BridgeMessage[] = [];
  const host: HostWindow = {
    webkit: {
      messageHandlers: {
        ostrivel: {
          postMessage(message) {
            posted.push(message);
            return answer(message);
          },
        },
      },
    },
    fetch: () => {
      throw new Error('the native bridge is there: fetch must not be used');
    },
  };
  return { host, posted };
}

interface Request {
  url: string;
  init?: RequestInit;
}

function httpHost(answer: () => Promise<Response>) {
  const requests: Request[] = [];
  const host: HostWindow = {
    fetch(this: unknown, url, init) {
      // A browser's fetch refuses to run detached from its window.
      if (this !== host) throw new TypeError('Illegal invocation');
      requests.push({ url, init });
      return answer();
    },
  };
  return { host, requests };
}

const json = (status: number, text: string) => new Response(text, { status, headers: { 'Content-Type': 'application/json' } });

describe('native bridge', () => {
  const cases: [string, () => Promise<unknown>, Outcome][] = [
    ['a value', async () => '{"ok":true,"value":{"a":"1"}}', { resolves: { a: '1' } }],
    ['null', async () => '{"ok":true,"value":null}', { resolves: null }],
    ['false', async () => '{"ok":true,"value":false}', { resolves: false }],
    ['an error text', async () => '{"ok":false,"error":"Database is busy"}', { rejects: 'Database is busy' }],
    ['a rejected post', () => Promise.reject(new Error('Command nope not found')), { rejects: 'Command nope not found' }],
    ['a rejected post with a text', () => Promise.reject('gone'), { rejects: 'gone' }],
  ];

  it.each(cases)('%s', async (_label, answer, expected) => {
    const { host, posted } = nativeHost(answer);
    const invoke = pickTransport(host);
    expect(await outcomeOf(invoke('settings_get', { key: 'a b' }))).toStrictEqual(expected);
    expect(posted).toStrictEqual([{ name: 'settings_get', args: '{"key":"a b"}' }]);
  });

  it('rejects a reply that is not JSON with a text', async () => {
    const invoke = pickTransport(nativeHost(async () => 'not json').host);
    const outcome = await outcomeOf(invoke('auth_logout', {}));
    expect('rejects' in outcome && typeof outcome.rejects).toBe('string');
  });
});

describe('HTTP bridge', () => {
  const cases: [string, () => Promise<Response>, Outcome][] = [
    ['200 with a record', async () => json(200, '{"theme_mode":"dark"}'), { resolves: { theme_mode: 'dark' } }],
    ['200 with null', async () => json(200, 'null'), { resolves: null }],
    ['200 with a number', async () => json(200, '42'), { resolves: 42 }],
    ['400 with the error text', async () => json(400, '"Database is busy"'), { rejects: 'Database is busy' }],
    ['404', async () => json(404, 'missing'), { rejects: 'Request failed: 404' }],
    ['500', async () => json(500, '"boom"'), { rejects: 'Request failed: 500' }],
    ['network failure', () => Promise.reject(new TypeError('fetch failed')), { rejects: 'Request failed: fetch failed' }],
  ];

  it.each(cases)('%s', async (_label, answer, expected) => {
    const { host, requests } = httpHost(answer);
    const invoke = pickTransport(host);
    expect(await outcomeOf(invoke('settings get/all', { key: 'x', n: 1 }))).toStrictEqual(expected);
    expect(requests).toHaveLength(1);
    const [{ url, init }] = requests;
    expect(url).toBe('/invoke/settings%20get%2Fall');
    expect(init?.method).toBe('POST');
    expect(new Headers(init?.headers).get('Content-Type')).toBe('application/json');
    expect(JSON.parse(String(init?.body))).toStrictEqual({ key: 'x', n: 1 });
  });

  it('sends an empty object for a command without arguments', async () => {
    const { host, requests } = httpHost(async () => json(200, 'null'));
    await pickTransport(host)('auth_logout', {});
    expect(requests[0].init?.body).toBe('{}');
  });
});

describe('which window the page runs in', () => {
  it('is the desktop window only when the native bridge is there', () => {
    expect(hasNativeBridge(nativeHost(async () => 'null').host)).toBe(true);
    expect(hasNativeBridge(httpHost(async () => json(200, 'null')).host)).toBe(false);
    expect(hasNativeBridge({ webkit: { messageHandlers: {} } })).toBe(false);
  });
});
