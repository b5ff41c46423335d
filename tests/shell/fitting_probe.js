// Page steps of the window-fitting test (run by probe_module.c inside the program).
// The body of an async function whose argument `step` names the step; returns JSON text.
async function op(name, args) {
  const reply = JSON.parse(await bridge.postMessage({ name: 'plugin:window|' + name, args: JSON.stringify(args || {}) }));
  if (!reply.ok) throw new Error(name + ': ' + reply.error);
  return reply.value;
}
async function windowState() {
  const scale = await op('scale_factor');
  const inner = await op('inner_size');
  const outer = await op('outer_size');
  return {
    maximized: await op('is_maximized'),
    inner: { width: inner.width / scale, height: inner.height / scale },
    frame: { width: (outer.width - inner.width) / scale, height: (outer.height - inner.height) / scale },
    monitor: await op('current_monitor'),
  };
}
// What the window should be around the sign-in card: the card, 24 px on each side,
// the frame; at most 92% of the monitor, at least 360 x 240 (the window's content size).
function expectedFit(card, state) {
  const m = state.monitor;
  const capW = m ? Math.floor((m.size.width / m.scaleFactor) * 0.92) : Infinity;
  const capH = m ? Math.floor((m.size.height / m.scaleFactor) * 0.92) : Infinity;
  return {
    width: Math.max(360, Math.min(Math.ceil(card.width) + 48 + state.frame.width, capW)),
    height: Math.max(240, Math.min(Math.ceil(card.height) + 48 + state.frame.height, capH)),
  };
}
const cardBox = () => {
  const card = document.querySelector('[data-testid=sign-in-card]');
  const button = document.querySelector('button[type=submit]');
  if (!card || !button || button.textContent !== 'Sign In') return null;
  const r = card.getBoundingClientRect();
  return { width: r.width, height: r.height };
};
const near = (a, b) => Math.abs(a.width - b.width) <= 1 && Math.abs(a.height - b.height) <= 1;

async function fittedAroundCard() {
  const card = await waitFor(cardBox, 30000);
  if (!card) return { error: 'no sign-in card' };
  let last = null;
  const fitted = await waitFor(async () => {
    const state = await windowState();
    last = { card: cardBox() || card, state, expected: expectedFit(cardBox() || card, state) };
    return !state.maximized && near(state.inner, last.expected);
  }, 20000);
  return { fitted: Boolean(fitted), ...last, hash: location.hash };
}

function type(selector, text) {
  const input = document.querySelector(selector);
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

if (step === 'card') return JSON.stringify(await fittedAroundCard());

if (step === 'signin') {
  type('input[autocomplete=username]', 'asha');
  type('input[autocomplete=current-password]', 'admin-pass-1');
  document.querySelector('button[type=submit]').click();
  const layout = await waitFor(() => document.querySelector('[data-testid=sidebar]'), 20000);
  const maximized = await waitFor(async () => (await windowState()).maximized, 20000);
  await pause(500); // let the maximised layout paint before the screenshot
  return JSON.stringify({
    layout: Boolean(layout),
    maximized: Boolean(maximized),
    state: await windowState(),
    viewport: { width: window.innerWidth, height: window.innerHeight },
    hash: location.hash,
  });
}

if (step === 'signout') {
  document.querySelector('[data-testid=user-menu-button]').click();
  const logout = await waitFor(
    () => [...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent === 'Logout'),
    10000,
  );
  if (!logout) return JSON.stringify({ error: 'no Logout in the user menu' });
  logout.click();
  return JSON.stringify(await fittedAroundCard());
}

return JSON.stringify({ error: 'unknown step ' + step });
