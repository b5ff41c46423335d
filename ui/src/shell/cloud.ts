// The page's client for the provider's optional cloud server (JSON over HTTP), the
// update check and the download page. The native side takes no part in any of it:
// every request here is made by the page, and the program works without the server.

import { invoke as bridgeInvoke, type Invoke } from './transport';

// ---- the base address ---------------------------------------------------------

// There is no address by default: a shop that runs no cloud server has the page ask
// none (a guessed address on this machine only fills the console with refusals).

/**
 * The settings key under which the shop may keep its own cloud address. Applied
 * once at start (before the first cloud request) and whenever the setting changes.
 */
export const CLOUD_URL_SETTING = 'cloud_server_url';

/** The text without blanks at both ends and without trailing "/"; null when nothing is left. */
export function cleanBaseUrl(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  const cleaned = text.trim().replace(/\/+$/, '');
  return cleaned === '' ? null : cleaned;
}

/** The first address of every page load: the build's own value when it gives one, else none. */
export function firstCloudBaseUrl(buildValue: unknown): string | null {
  return cleanBaseUrl(buildValue);
}

// VITE_CLOUD_BASE_URL, when set at build time, replaces the default for that build.
const buildEnv = (import.meta as ImportMeta & { env?: { VITE_CLOUD_BASE_URL?: string } }).env;
const firstBaseUrl = firstCloudBaseUrl(buildEnv?.VITE_CLOUD_BASE_URL);
let baseUrl = firstBaseUrl;

/** Sets the base address; an absent, empty or blank text restores the first one. */
export function setCloudBaseUrl(text?: string | null): void {
  baseUrl = cleanBaseUrl(text) ?? firstBaseUrl;
}

/** The cloud server's address, or null when none is configured. */
export function getCloudBaseUrl(): string | null {
  return baseUrl;
}

/** Applies a stored setting's value: only a text that is not blank replaces the address. */
export function applyCloudUrlSetting(value: unknown): void {
  if (cleanBaseUrl(value) !== null) setCloudBaseUrl(value as string);
}

// ---- errors -------------------------------------------------------------------

/** How every failed cloud request rejects. */
export class CloudError extends Error {
  /** The HTTP status, when the server answered. */
  readonly statusCode?: number;
  /** True when no answer came at all. */
  readonly offline: boolean;
  /** The base address that was tried, when no answer came. */
  readonly apiUrl?: string;

  constructor(message: string, fields: { statusCode?: number; offline: boolean; apiUrl?: string }) {
    super(message);
    this.name = 'CloudError';
    this.offline = fields.offline;
    if (fields.statusCode !== undefined) this.statusCode = fields.statusCode;
    if (fields.apiUrl !== undefined) this.apiUrl = fields.apiUrl;
  }
}

export function timedOutText(base: string): string {
  return `The server at ${base} did not respond in time.`;
}

export const NO_CLOUD_SERVER = 'No cloud server is configured.';

export function unreachableText(base: string): string {
  return `Cannot reach the server at ${base}. Check that it is running and that the address is correct.`;
}

/** The message of an error status: the body's own non-empty `message`, else the client's text. */
export function statusFailureText(body: unknown, clientText: string): string {
  if (typeof body === 'object' && body !== null && !Array.isArray(body)) {
    const message = (body as { message?: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return clientText !== '' ? clientText : 'Cloud request failed';
}

// ---- replies ------------------------------------------------------------------

/** snake_case member names to camelCase, all the way down ("pub_date" → "pubDate"). */
export function camelizeKeys(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(camelizeKeys);
  if (typeof value === 'object' && value !== null && !(value instanceof Date)) {
    return Object.fromEntries(
      Object.entries(value).map(([key, inner]) => [
        key.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase()),
        camelizeKeys(inner),
      ]),
    );
  }
  return value;
}

// ---- the client ---------------------------------------------------------------

export const CLOUD_TIMEOUT_MS = 15_000;

export type QueryParams = Record<string, string | number | boolean | null | undefined>;

/** One outgoing request, as the request hooks see it. */
export interface CloudRequest {
  method: 'GET' | 'POST';
  path: string;
  params?: QueryParams;
  body?: unknown;
  headers: Record<string, string>;
  timeoutMs: number;
}

export interface CloudResponse<T = unknown> {
  status: number;
  /** The reply body, its member names in camelCase. */
  data: T;
}

export interface RequestOptions {
  params?: QueryParams;
  headers?: Record<string, string>;
  timeoutMs?: number;
}

/** May change an outgoing request: edit it in place, or answer a replacement. */
export type RequestHook = (request: CloudRequest) => CloudRequest | void;

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export interface CloudClientOptions {
  /** The address of every request, read afresh each time; null: no server, no request. */
  baseUrl: () => string | null;
  fetch: Fetch;
  timeoutMs?: number;
}

export interface CloudClient {
  get<T = unknown>(path: string, options?: RequestOptions): Promise<CloudResponse<T>>;
  post<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<CloudResponse<T>>;
  /** Adds a hook run on every later request; answers the function that removes it. */
  addRequestHook(hook: RequestHook): () => void;
  removeRequestHook(hook: RequestHook): void;
}

/** The header named `name` in any letter case, or undefined. */
export function headerValue(headers: Record<string, string>, name: string): string | undefined {
  const wanted = name.toLowerCase();
  for (const [key, value] of Object.entries(headers)) if (key.toLowerCase() === wanted) return value;
  return undefined;
}

function urlOf(base: string, path: string, params?: QueryParams): string {
  let url = base + (path.startsWith('/') ? path : '/' + path);
  if (params) {
    const query = new URLSearchParams();
    for (const [key, value] of Object.entries(params)) {
      if (value !== undefined && value !== null) query.append(key, String(value));
    }
    const text = query.toString();
    if (text) url += (url.includes('?') ? '&' : '?') + text;
  }
  return url;
}

function parseBody(text: string): unknown {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export function createCloudClient(options: CloudClientOptions): CloudClient {
  const hooks: RequestHook[] = [];
  const defaultTimeout = options.timeoutMs ?? CLOUD_TIMEOUT_MS;

  async function send<T>(method: 'GET' | 'POST', path: string, body: unknown, opts: RequestOptions = {}) {
    const base = options.baseUrl();
    if (base === null) throw new CloudError(NO_CLOUD_SERVER, { offline: true });
    let request: CloudRequest = {
      method,
      path,
      params: opts.params,
      body,
      headers: { 'Content-Type': 'application/json', ...opts.headers },
      timeoutMs: opts.timeoutMs ?? defaultTimeout,
    };
    for (const hook of [...hooks]) request = hook(request) ?? request;

    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, request.timeoutMs);

    let status: number;
    let text: string;
    try {
      const response = await options.fetch(urlOf(base, request.path, request.params), {
        method: request.method,
        headers: request.headers,
        body: request.body === undefined ? undefined : JSON.stringify(request.body),
        signal: controller.signal,
        credentials: 'omit',
      });
      status = response.status;
      text = await response.text();
    } catch {
      throw new CloudError(timedOut ? timedOutText(base) : unreachableText(base), { offline: true, apiUrl: base });
    } finally {
      clearTimeout(timer);
    }

    const parsed = parseBody(text);
    if (status < 200 || status > 299) {
      throw new CloudError(statusFailureText(parsed, `Request failed with status code ${status}`), {
        statusCode: status,
        offline: false,
      });
    }
    return { status, data: camelizeKeys(parsed) as T };
  }

  function removeRequestHook(hook: RequestHook): void {
    const at = hooks.indexOf(hook);
    if (at >= 0) hooks.splice(at, 1);
  }

  return {
    get: (path, opts) => send('GET', path, undefined, opts),
    post: (path, body, opts) => send('POST', path, body, opts),
    addRequestHook(hook) {
      hooks.push(hook);
      return () => removeRequestHook(hook);
    },
    removeRequestHook,
  };
}

export const cloudClient: CloudClient = createCloudClient({
  baseUrl: getCloudBaseUrl,
  // Called through globalThis: a detached fetch refuses to run.
  fetch: (input, init) => globalThis.fetch(input, init),
});

/** The `data` member of a reply body, or undefined. */
export function dataOf(body: unknown): unknown {
  return typeof body === 'object' && body !== null ? (body as { data?: unknown }).data : undefined;
}

// ---- the update check ---------------------------------------------------------

export const UPDATE_PLATFORM = 'desktop_windows';
export const UPDATE_DISMISSED_KEY = 'pos_update_dismissed_version';

export interface UpdateInfo {
  updateAvailable: boolean;
  version: string;
  isMandatory: boolean;
  notes?: string;
  pubDate?: string;
}

export function makeUpdatesApi(client: CloudClient) {
  return {
    async check(platform: string, currentVersion: string): Promise<unknown> {
      const reply = await client.get('/app-version/updates/check', {
        params: { platform, current_version: currentVersion },
      });
      return dataOf(reply.data);
    },
  };
}

export const updatesApi = makeUpdatesApi(cloudClient);

/** The program's version as the shell reports it, or "0.0.0" when it cannot say. */
export async function appVersion(invoke: Invoke = bridgeInvoke): Promise<string> {
  try {
    const version = await invoke('plugin:app|version', {});
    return typeof version === 'string' && version !== '' ? version : '0.0.0';
  } catch {
    return '0.0.0';
  }
}

/**
 * Asks the cloud whether a newer version exists. Answers the result when it reports
 * an update, else null; never rejects and logs nothing (the server is optional).
 */
export async function checkForUpdate(
  deps: { version: () => Promise<string>; check: (platform: string, version: string) => Promise<unknown> } = {
    version: () => appVersion(),
    check: (platform, version) => updatesApi.check(platform, version),
  },
): Promise<UpdateInfo | null> {
  try {
    const result = await deps.check(UPDATE_PLATFORM, await deps.version());
    if (typeof result === 'object' && result !== null && (result as UpdateInfo).updateAvailable === true) {
      return result as UpdateInfo;
    }
  } catch {
    // No server, an error status or a reply without data: nothing to show.
  }
  return null;
}

// ---- the download page ---------------------------------------------------------

/** The download page of the cloud server, or null when there is none. */
export function downloadPageUrl(base = getCloudBaseUrl()): string | null {
  return base === null ? null : `${base}/app-version/download/${UPDATE_PLATFORM}`;
}

const BROWSER_ONLY_SUFFIX = ' is not available in the browser';

/**
 * Opens the download page in the system browser through the shell's link opener.
 * Served to a browser, the page has no opener and opens a new tab instead. Any
 * other refusal (an address outside the opener's scope) is left as it is.
 */
export async function openDownloadPage(
  invoke: Invoke = bridgeInvoke,
  openWindow: (url: string) => void = (url) => void window.open(url, '_blank', 'noopener,noreferrer'),
): Promise<void> {
  const url = downloadPageUrl();
  if (url === null) return;
  try {
    await invoke('plugin:opener|open_url', { url });
  } catch (reason) {
    if (typeof reason === 'string' && reason.endsWith(BROWSER_ONLY_SUFFIX)) {
      try {
        openWindow(url);
      } catch {
        // A blocked pop-up is not reported.
      }
    }
  }
}

// ---- the update notice ---------------------------------------------------------

/** What the notice shows for `info`, or null when it shows nothing. */
export function updateNotice(
  info: Partial<UpdateInfo> | null | undefined,
  dismissedVersion: string | null,
): { version: string; mandatory: boolean } | null {
  if (!info || info.updateAvailable !== true) return null;
  const version = info.version;
  if (typeof version !== 'string' || version === '') return null;
  const mandatory = info.isMandatory === true;
  // A required update cannot be put off.
  if (!mandatory && dismissedVersion === version) return null;
  return { version, mandatory };
}

export const NO_RELEASE_NOTES = 'No release notes were published for this version.';

/** The release notes, trimmed, or the notice that there are none. */
export function releaseNotesText(notes: unknown): string {
  const trimmed = typeof notes === 'string' ? notes.trim() : '';
  return trimmed === '' ? NO_RELEASE_NOTES : trimmed;
}
