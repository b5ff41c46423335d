import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  CloudError,
  NO_CLOUD_SERVER,
  NO_RELEASE_NOTES,
  appVersion,
  applyCloudUrlSetting,
  camelizeKeys,
  checkForUpdate,
  createCloudClient,
  downloadPageUrl,
  firstCloudBaseUrl,
  getCloudBaseUrl,
  makeUpdatesApi,
  openDownloadPage,
  releaseNotesText,
  setCloudBaseUrl,
  statusFailureText,
  updateNotice,
} from './cloud';

interface Sent {
  url: string;
  init: RequestInit;
}

/** A fetch that records each request and answers from `answer`. */
function fakeFetch(answer: (sent: Sent) => Promise<Response> | Response = () => json(200, { data: null })) {
  const sent: Sent[] = [];
  const fetch = vi.fn(async (url: string, init: RequestInit) => {
    const request = { url, init };
    sent.push(request);
    return answer(request);
  });
  return { fetch, sent };
}

function json(status: number, body: unknown): Response {
  return new Response(body === undefined ? '' : JSON.stringify(body), { status });
}

/** A fetch that never answers until its request is aborted, as a silent server. */
function silentFetch() {
  return vi.fn(
    (_url: string, init: RequestInit) =>
      new Promise<Response>((_, reject) => {
        init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      }),
  );
}

afterEach(() => {
  setCloudBaseUrl(null);
  vi.useRealTimers();
});

describe('the base address', () => {
  it.each([
    ['  http://cloud.test:8080//  ', 'http://cloud.test:8080'],
    ['https://cloud.test/api/', 'https://cloud.test/api'],
    ['', null],
    ['   ', null],
    ['//', null],
    [null, null],
    [undefined, null],
  ])('setCloudBaseUrl(%j) gives %s', (text, expected) => {
    setCloudBaseUrl('http://earlier.test');
    setCloudBaseUrl(text);
    expect(getCloudBaseUrl()).toBe(expected);
  });

  it('starts from the build value when one is given, else from none', () => {
    expect(firstCloudBaseUrl(' https://cloud.example.invalid/ ')).toBe('https://cloud.example.invalid');
    expect(firstCloudBaseUrl('')).toBeNull();
    expect(firstCloudBaseUrl(undefined)).toBeNull();
    expect(getCloudBaseUrl()).toBeNull(); // this build names none
  });

  it('takes a stored setting only when it is a text that is not blank', () => {
    applyCloudUrlSetting('http://shop-cloud.test/');
    expect(getCloudBaseUrl()).toBe('http://shop-cloud.test');
    applyCloudUrlSetting('  ');
    applyCloudUrlSetting(null);
    applyCloudUrlSetting(42);
    expect(getCloudBaseUrl()).toBe('http://shop-cloud.test');
  });
});

describe('camelizeKeys', () => {
  it('renames members all the way down and leaves other values alone', () => {
    const when = new Date(0);
    expect(
      camelizeKeys({
        update_available: true,
        pub_date: '2025-03-05',
        is_mandatory: false,
        release: { notes_text: 'x', list_of_items: [{ item_id: 1 }, 'a_b', null] },
        already_Upper: 1,
        trailing_: 2,
        when,
      }),
    ).toEqual({
      updateAvailable: true,
      pubDate: '2025-03-05',
      isMandatory: false,
      release: { notesText: 'x', listOfItems: [{ itemId: 1 }, 'a_b', null] },
      already_Upper: 1,
      trailing_: 2,
      when,
    });
    expect((camelizeKeys({ when }) as { when: Date }).when).toBe(when);
    for (const plain of [null, 'snake_case', 7, true, undefined]) expect(camelizeKeys(plain)).toBe(plain);
  });
});

describe('the cloud client', () => {
  it('joins the path, the query and the JSON body, with the JSON content type on every request', async () => {
    const { fetch, sent } = fakeFetch(() => json(200, { data: { user_name: 'x' } }));
    const client = createCloudClient({ baseUrl: () => 'http://cloud.test', fetch });
    const got = await client.get('/app-version/updates/check', { params: { platform: 'p q', n: 2, skip: undefined } });
    await client.post('/auth/login', { email: 'a@b', password: 'p' });
    await client.post('/auth/logout');

    expect(got).toEqual({ status: 200, data: { data: { userName: 'x' } } });
    expect(sent.map((s) => [s.init.method, s.url, s.init.body])).toEqual([
      ['GET', 'http://cloud.test/app-version/updates/check?platform=p+q&n=2', undefined],
      ['POST', 'http://cloud.test/auth/login', '{"email":"a@b","password":"p"}'],
      ['POST', 'http://cloud.test/auth/logout', undefined],
    ]);
    for (const s of sent) expect((s.init.headers as Record<string, string>)['Content-Type']).toBe('application/json');
  });

  it('reads the base address afresh for every request', async () => {
    const { fetch, sent } = fakeFetch();
    const client = createCloudClient({ baseUrl: getCloudBaseUrl, fetch });
    setCloudBaseUrl('http://one.test');
    await client.get('/health');
    setCloudBaseUrl('http://two.test/');
    await client.get('/health');
    expect(sent.map((s) => s.url)).toEqual(['http://one.test/health', 'http://two.test/health']);
  });

  it('sends nothing while no address is configured, and answers offline', async () => {
    const { fetch, sent } = fakeFetch();
    const client = createCloudClient({ baseUrl: getCloudBaseUrl, fetch });
    const error = await client.get('/health').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CloudError);
    expect(error).toMatchObject({ message: NO_CLOUD_SERVER, offline: true });
    expect(sent).toEqual([]);
    expect(downloadPageUrl()).toBeNull();
    const invoke = vi.fn(async () => null);
    await openDownloadPage(invoke, vi.fn());
    expect(invoke).not.toHaveBeenCalled();
  });

  it('runs the request hooks until they are removed', async () => {
    const { fetch, sent } = fakeFetch();
    const client = createCloudClient({ baseUrl: () => 'http://cloud.test', fetch });
    const remove = client.addRequestHook((request) => {
      request.headers = { ...request.headers, 'X-Shop': '7' };
    });
    await client.get('/health');
    remove();
    await client.get('/health');
    expect(sent.map((s) => (s.init.headers as Record<string, string>)['X-Shop'])).toEqual(['7', undefined]);
  });

  it.each([
    ['a non-empty message of the body', 404, { message: 'No such version', error_code: 'x' }, 'No such version'],
    ['an empty message', 404, { message: '' }, 'Request failed with status code 404'],
    ['an empty body', 404, undefined, 'Request failed with status code 404'],
    ['a body that is not JSON', 502, '<html>bad gateway</html>', 'Request failed with status code 502'],
    ['a message of the wrong kind', 401, { message: 17 }, 'Request failed with status code 401'],
  ])('rejects an error status with %s', async (_, status, body, message) => {
    const { fetch } = fakeFetch(() => (typeof body === 'string' ? new Response(body, { status }) : json(status, body)));
    const client = createCloudClient({ baseUrl: () => 'http://cloud.test', fetch });
    const error = await client.get('/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CloudError);
    expect(error).toMatchObject({ message, statusCode: status, offline: false });
    expect((error as CloudError).apiUrl).toBeUndefined();
  });

  it('falls back to its own text when the client has none', () => {
    expect(statusFailureText({ message: 'From the server' }, '')).toBe('From the server');
    expect(statusFailureText(null, '')).toBe('Cloud request failed');
    expect(statusFailureText(['message'], 'Client text')).toBe('Client text');
  });

  it('names the address it could not reach', async () => {
    const fetch = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    const client = createCloudClient({ baseUrl: () => 'http://down.test:3000', fetch });
    const error = await client.get('/health').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CloudError);
    expect(error).toMatchObject({
      message: 'Cannot reach the server at http://down.test:3000. Check that it is running and that the address is correct.',
      offline: true,
      apiUrl: 'http://down.test:3000',
    });
    expect((error as CloudError).statusCode).toBeUndefined();
  });

  it('gives up on a silent server after its time-out, or the request’s own', async () => {
    vi.useFakeTimers();
    const fetch = silentFetch();
    const client = createCloudClient({ baseUrl: () => 'http://slow.test', fetch });
    const outcomes: [string, unknown][] = [];
    void client.get('/a').catch((e: unknown) => outcomes.push(['default', e]));
    void client.get('/b', { timeoutMs: 5000 }).catch((e: unknown) => outcomes.push(['own', e]));

    await vi.advanceTimersByTimeAsync(4999);
    expect(outcomes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(outcomes.map(([which]) => which)).toEqual(['own']);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(outcomes.map(([which]) => which)).toEqual(['own', 'default']);
    for (const [, error] of outcomes) {
      expect(error).toMatchObject({
        message: 'The server at http://slow.test did not respond in time.',
        offline: true,
        apiUrl: 'http://slow.test',
      });
    }
  });
});

describe('the update check', () => {
  it('asks with the platform and the current version, and answers the reply’s data', async () => {
    const { fetch, sent } = fakeFetch(() =>
      json(200, { data: { update_available: true, version: '1.3.0', is_mandatory: false, pub_date: '2025-03-05' } }),
    );
    const updates = makeUpdatesApi(createCloudClient({ baseUrl: () => 'http://cloud.test', fetch }));
    expect(await updates.check('desktop_windows', '1.2.0')).toEqual({
      updateAvailable: true,
      version: '1.3.0',
      isMandatory: false,
      pubDate: '2025-03-05',
    });
    expect(sent[0].url).toBe('http://cloud.test/app-version/updates/check?platform=desktop_windows&current_version=1.2.0');
  });

  it.each([
    ['its version', async () => '1.2.0', '1.2.0'],
    ['a failure', async () => Promise.reject('Command plugin:app|version not allowed by ACL'), '0.0.0'],
    ['an answer that is no version', async () => null, '0.0.0'],
  ])('takes from the shell %s as %s', async (_, answer, expected) => {
    const invoke = vi.fn(answer);
    expect(await appVersion(invoke)).toBe(expected);
    expect(invoke).toHaveBeenCalledWith('plugin:app|version', {});
  });

  const update = { updateAvailable: true, version: '1.3.0', isMandatory: false };
  it.each([
    ['reports an update', async () => update, update],
    ['ignores a result without an update', async () => ({ ...update, updateAvailable: false }), null],
    ['ignores a reply without data', async () => undefined, null],
    ['ignores a failed request', async () => Promise.reject(new CloudError('x', { offline: true })), null],
  ])('%s', async (_, answer, expected) => {
    const check = vi.fn(answer);
    expect(await checkForUpdate({ version: async () => '1.2.0', check })).toEqual(expected);
    expect(check).toHaveBeenCalledWith('desktop_windows', '1.2.0');
  });
});

describe('updateNotice', () => {
  const info = { updateAvailable: true, version: '1.3.0', isMandatory: false };
  it.each([
    ['no result', null, null, null],
    ['no update', { ...info, updateAvailable: false }, null, null],
    ['no version', { ...info, version: '' }, null, null],
    ['an update', info, null, { version: '1.3.0', mandatory: false }],
    ['an update put off earlier', info, '1.3.0', null],
    ['a newer version than the one put off', info, '1.2.5', { version: '1.3.0', mandatory: false }],
    ['a required update put off earlier', { ...info, isMandatory: true }, '1.3.0', { version: '1.3.0', mandatory: true }],
  ])('%s', (_, given, dismissed, expected) => {
    expect(updateNotice(given, dismissed)).toEqual(expected);
  });

  it.each([
    [undefined, NO_RELEASE_NOTES],
    ['   \n ', NO_RELEASE_NOTES],
    ['\n  Faster billing.\nFixes.  \n', 'Faster billing.\nFixes.'],
  ])('release notes %j', (notes, expected) => {
    expect(releaseNotesText(notes)).toBe(expected);
  });
});

describe('openDownloadPage', () => {
  it.each([
    ['the desktop window opens it in the system browser', async () => null, false],
    [
      'a browser without the opener opens a new tab',
      async () => Promise.reject('plugin:opener|open_url is not available in the browser'),
      true,
    ],
    ['a refused address opens nothing', async () => Promise.reject('Not allowed to open url ftp://x'), false],
  ])('%s', async (_, answer, tab) => {
    setCloudBaseUrl('http://cloud.test/');
    const invoke = vi.fn(answer);
    const openWindow = vi.fn();
    await openDownloadPage(invoke, openWindow);
    const url = 'http://cloud.test/app-version/download/desktop_windows';
    expect(downloadPageUrl()).toBe(url);
    expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url });
    expect(openWindow.mock.calls).toEqual(tab ? [[url]] : []);
  });
});
