// Recording of the page's own uncaught errors under the setting
// `last_frontend_error`: "[kind] detail", at most 2,000 UTF-16 units, each record
// replacing the one before. Recording never throws and never records its own
// failure.

import { invoke as bridgeInvoke, type Invoke } from './transport';

export type FrontendErrorKind = 'error' | 'unhandledrejection' | 'render';

export const ERROR_RECORD_LIMIT = 2000;

function textOf(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** The detail of an error value: message, line break, stack (or empty) for an Error; else its text. */
export function errorDetail(value: unknown): string {
  if (value instanceof Error) {
    let stack = '';
    try {
      stack = typeof value.stack === 'string' ? value.stack : '';
    } catch {
      stack = '';
    }
    return textOf(value.message) + '\n' + stack;
  }
  return textOf(value);
}

/**
 * The first `limit` UTF-16 units of `text`, one fewer when the cut would leave
 * the first half of a surrogate pair on its own.
 */
export function cutText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let end = limit;
  const last = text.charCodeAt(end - 1);
  const next = text.charCodeAt(end);
  if (last >= 0xd800 && last <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) end -= 1;
  return text.slice(0, end);
}

export function errorRecord(kind: FrontendErrorKind, value: unknown): string {
  return cutText(`[${kind}] ${errorDetail(value)}`, ERROR_RECORD_LIMIT);
}

export function createErrorRecorder(invoke: Invoke) {
  return function logFrontendError(kind: FrontendErrorKind, value: unknown): void {
    try {
      invoke('settings_set', { key: 'last_frontend_error', value: errorRecord(kind, value) }).catch(() => {});
    } catch {
      // Recording must never become an error of its own.
    }
  };
}

/** Records an uncaught error of the page; straight through the bridge. */
export const logFrontendError = createErrorRecorder(bridgeInvoke);

/** Hooks the window's "error" and "unhandledrejection" events to the recorder. */
export function listenForUncaughtErrors(target: Window, record = logFrontendError): void {
  target.addEventListener('error', (event: ErrorEvent) => {
    record('error', event.error !== undefined && event.error !== null ? event.error : event.message);
  });
  target.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    record('unhandledrejection', event.reason);
  });
}

/**
 * The text a screen shows for a rejected call: the rejection itself when it is a
 * text, else its non-empty `message`, else the screen's own fallback.
 */
export function rejectionText(reason: unknown, fallback: string): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return fallback;
}
