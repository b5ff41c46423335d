// What every page-step script of the window tests shares; the session puts it in front
// of the test's own steps. The handler's own postMessage is kept, whatever the page's
// object holds later.
const bridge = window.webkit.messageHandlers.ostrivel;
const post = Object.getPrototypeOf(bridge).postMessage;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function waitFor(check, ms) {
  for (let waited = 0; waited < ms; waited += 100) {
    const value = await check();
    if (value) return value;
    await pause(100);
  }
  return null;
}
async function call(name, args) {
  const reply = JSON.parse(await post.call(bridge, { name, args: JSON.stringify(args || {}), probe: true }));
  if (!reply.ok) throw new Error(name + ': ' + reply.error);
  return reply.value;
}
