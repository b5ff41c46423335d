// The benches' way past the bridge's brotli: ostrivel-web compresses a reply when the
// browser accepts it, which for a catalogue-sized reply takes minutes, and a browser
// cannot be told not to ask. The browser reaches the server through this pass-through on
// another loopback port, which asks for replies uncompressed (as the desktop bridge,
// which has no HTTP, carries them) under the server's own Host and Origin.
import http from 'node:http';

/** Starts the pass-through to `serverUrl`; answers the page's address and a stop. */
export async function startUncompressedProxy(serverUrl) {
  const target = new URL(serverUrl);
  const proxy = http.createServer((req, res) => {
    const headers = { ...req.headers, host: target.host, 'accept-encoding': 'identity' };
    if (headers.origin) headers.origin = target.origin;
    if (headers.referer) headers.referer = target.origin + '/';
    const upstream = http.request({ host: target.hostname, port: target.port, method: req.method, path: req.url, headers }, (reply) => {
      res.writeHead(reply.statusCode, reply.headers);
      reply.pipe(res);
    });
    upstream.on('error', () => res.destroy());
    req.pipe(upstream);
  });
  await new Promise((ok) => proxy.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${proxy.address().port}/`, stop: () => proxy.close() };
}

/** One command from outside, its reply uncompressed: milliseconds and bytes. */
export async function commandTime(serverUrl, name, args) {
  const began = performance.now();
  const res = await fetch(new URL('/invoke/' + name, serverUrl), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Accept-Encoding': 'identity' },
    body: JSON.stringify(args),
  });
  const body = await res.arrayBuffer();
  return { ms: performance.now() - began, bytes: body.byteLength };
}
