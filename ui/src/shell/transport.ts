// The page's one road to the back end. In the desktop window the native bridge
// answers through a script message handler with reply; in a browser the
// loopback HTTP bridge answers POST /invoke/<name>. The choice is made once,
// when this module loads; nothing else in the page knows which one is in use.

export type Invoke = (name: string, args: Record<string, unknown>) => Promise<unknown>;

/** The message the native bridge receives: the command name and its arguments as JSON text. */
export interface BridgeMessage {
  name: string;
  args: string;
}

export interface NativeBridge {
  /** Resolves with the JSON text `{"ok":true,"value":…}` or `{"ok":false,"error":"…"}`. */
  postMessage(message: BridgeMessage): Promise<unknown>;
}

/** The parts of `window` the transport looks at. */
export interface HostWindow {
  webkit?: { messageHandlers?: { ostrivel?: NativeBridge } };
  fetch?: (input: string, init?: RequestInit) => Promise<Response>;
}

function messageOf(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    return String((reason as { message: unknown }).message);
  }
  return String(reason);
}

function nativeInvoke(bridge: NativeBridge): Invoke {
  return async (name, args) => {
    let reply: unknown;
    try {
      reply = await bridge.postMessage({ name, args: JSON.stringify(args) });
    } catch (reason) {
      throw messageOf(reason);
    }
    let parsed: { ok?: unknown; value?: unknown; error?: unknown } | null;
    try {
      parsed = JSON.parse(String(reply));
    } catch (reason) {
      throw `Invalid reply for command ${name}: ${messageOf(reason)}`;
    }
    if (typeof parsed !== 'object' || parsed === null) {
      throw `Invalid reply for command ${name}: ${String(reply)}`;
    }
    if (parsed.ok === true) return parsed.value ?? null;
    throw typeof parsed.error === 'string' ? parsed.error : JSON.stringify(parsed.error ?? null);
  };
}

function httpInvoke(host: HostWindow): Invoke {
  return async (name, args) => {
    let response: Response;
    try {
      // Called as a method of the host: a detached window.fetch refuses to run.
      response = await host.fetch!('/invoke/' + encodeURIComponent(name), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
    } catch (reason) {
      throw `Request failed: ${messageOf(reason)}`;
    }
    if (response.status === 200) {
      try {
        return await response.json();
      } catch (reason) {
        throw `Request failed: ${messageOf(reason)}`;
      }
    }
    if (response.status === 400) {
      let error: unknown;
      try {
        error = await response.json();
      } catch {
        throw `Request failed: ${response.status}`;
      }
      throw error;
    }
    throw `Request failed: ${response.status}`;
  };
}

/** True when the page runs in the desktop window, whose native bridge answers it. */
export function hasNativeBridge(host: HostWindow): boolean {
  return host.webkit?.messageHandlers?.ostrivel !== undefined;
}

/** Picks the transport for the given window: the native bridge when it is there, else HTTP. */
export function pickTransport(host: HostWindow): Invoke {
  const bridge = host.webkit?.messageHandlers?.ostrivel;
  if (bridge) return nativeInvoke(bridge);
  return httpInvoke(host);
}

export const invoke: Invoke = pickTransport(globalThis as unknown as HostWindow);

/** Served to a browser the page has no window of its own to size or show. */
export const inDesktopWindow: boolean = hasNativeBridge(globalThis as unknown as HostWindow);
