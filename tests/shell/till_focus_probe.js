// Page steps of the till focus walk (run by probe_module.c inside the program).
// The body of an async function whose argument `step` names the step; returns JSON text.
// The keys themselves are the test script's, sent as X key events: a step only readies
// the till for them ("prep-N", which leaves the control to press focused or the dialog
// to put away open), waits for what they did ("settle-N") and reports where the scan
// that followed landed ("check-N").
function type(input, text) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
const q = (selector) => document.querySelector(selector);
/** A button by its words, else by its label; Charge by the start of its words. */
function button(name, scope = document) {
  const all = [...scope.querySelectorAll('button, [role="button"]')];
  if (name === 'Charge') return all.find((b) => b.textContent.trim().startsWith('Charge '));
  return all.find((b) => b.textContent.trim() === name) ?? all.find((b) => b.getAttribute('aria-label') === name);
}
const dialogNamed = (start) =>
  [...document.querySelectorAll('[role="dialog"]')].find((d) => (d.querySelector('h2')?.textContent ?? '').startsWith(start));
const codeField = () => q('input[role="combobox"][aria-autocomplete="list"]');
const ids = () => JSON.parse(localStorage.getItem('till-walk-ids') || '{}');

/** The cart as { product: quantity }. */
function cartNow() {
  const names = Object.fromEntries(Object.entries(ids()).map(([name, id]) => [String(id), name]));
  const cart = {};
  for (const line of document.querySelectorAll('[data-testid="cart-line"]')) {
    cart[names[line.dataset.productId] ?? line.dataset.productId] = Number(line.querySelector('[data-testid="line-quantity"]').textContent);
  }
  return cart;
}
const same = (a, b) => JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());
const cartIs = (want) => waitFor(() => same(cartNow(), want), 30000);
const heldCount = () => Number(q('[data-testid="held-strip"] .MuiBadge-badge')?.textContent ?? 0);
const noDialog = () => waitFor(() => !q('[role="dialog"]'), 30000);

async function cartOf(products) {
  await noDialog();
  if (button('Clear')) button('Clear').click();
  if (button('Remove customer')) button('Remove customer').click();
  await cartIs({});
  const want = {};
  for (const product of products) {
    q(`[data-testid="product-card"][data-product-id="${ids()[product]}"]`).click();
    want[product] = (want[product] ?? 0) + 1;
    await cartIs(want);
  }
  codeField().focus();
}
/** Opens a dialog by its button, as a key on the focused button would. */
async function openBy(name, heading) {
  const opener = button(name);
  opener.focus();
  opener.click();
  return waitFor(() => dialogNamed(heading), 30000);
}
async function holdNow() {
  const held = heldCount();
  const dialog = await openBy('Hold', 'Hold Bill');
  button('Hold Bill', dialog).click();
  await waitFor(() => heldCount() === held + 1, 30000);
  await noDialog();
}
/** F12 as the till hears it, from the code field. */
async function chargeByF12() {
  codeField().focus();
  codeField().dispatchEvent(new KeyboardEvent('keydown', { key: 'F12', bubbles: true, cancelable: true }));
  return waitFor(() => dialogNamed('Payment'), 30000);
}
const lineButton = (product, name) =>
  button(name, q(`[data-testid="cart-line"][data-product-id="${ids()[product]}"]`));

// Each step: the cart it starts from, what readies the control, the X keys that press it
// (sent by the test script) and the cart they leave, before the scan.
const WALK = [
  { arrange: ['rice'], prep: () => openBy('Hold', 'Hold Bill'), keys: 'Return', leaves: {} },
  {
    arrange: ['oil'],
    prep: async () => {
      await holdNow();
      const dialog = await openBy('Held Bills', 'Held Bills');
      dialog.querySelector('[role="button"]').focus();
    },
    keys: 'Return',
    leaves: { oil: 1 },
  },
  {
    arrange: ['soap'],
    prep: async () => {
      await holdNow();
      q('[data-testid="held-chip"]').focus();
    },
    keys: 'Return',
    leaves: { soap: 1 },
  },
  { arrange: ['rice', 'oil'], prep: () => button('Clear').focus(), keys: 'Return', leaves: {} },
  {
    arrange: ['rice'],
    prep: async () => {
      const dialog = await openBy('New Customer', 'New Customer');
      type(dialog.querySelector('input'), `Walk-in ${Date.now()}`);
      await frame();
      dialog.querySelector('input').focus();
    },
    keys: 'Return',
    settle: () => waitFor(() => q('[data-testid="chosen-customer"]'), 30000),
    leaves: { rice: 1 },
  },
  {
    arrange: ['rice'],
    prep: async () => {
      const dialog = await openBy('New Customer', 'New Customer');
      type(dialog.querySelector('input'), `Walk-in ${Date.now()}`);
      await frame();
      button('Create & Select', dialog).click();
      await waitFor(() => button('Remove customer'), 30000);
      await noDialog();
      button('Remove customer').focus();
    },
    keys: 'Return',
    leaves: { rice: 1 },
  },
  { arrange: ['rice'], prep: () => openBy('Charge', 'Payment'), keys: 'Escape', leaves: { rice: 1 } },
  {
    arrange: ['rice'],
    prep: async () => button('Cancel', await openBy('Charge', 'Payment')).focus(),
    keys: 'Return',
    leaves: { rice: 1 },
  },
  { arrange: ['oil'], prep: () => openBy('Held Bills', 'Held Bills'), keys: 'Escape', leaves: { oil: 1 } },
  { arrange: ['rice'], prep: () => openBy('New Customer', 'New Customer'), keys: 'Escape', leaves: { rice: 1 } },
  { arrange: ['rice'], prep: () => openBy('Hold', 'Hold Bill'), keys: 'Escape', leaves: { rice: 1 } },
  { arrange: ['rice', 'oil'], prep: () => lineButton('rice', 'Remove line').focus(), keys: 'Return', leaves: { oil: 1 } },
  { arrange: ['rice', 'oil'], prep: () => lineButton('rice', 'One more').focus(), keys: 'Return', leaves: { rice: 2, oil: 1 } },
  { arrange: ['rice', 'rice'], prep: () => lineButton('rice', 'One less').focus(), keys: 'Return', leaves: { rice: 1 } },
  {
    arrange: [],
    prep: () => q(`[data-testid="product-card"][data-product-id="${ids().oil}"]`).focus(),
    keys: 'Return',
    leaves: { oil: 1 },
  },
  { arrange: ['rice'], prep: () => button('Discount in percent').focus(), keys: 'Return', leaves: { rice: 1 } },
  {
    arrange: ['soap'],
    prep: async () => {
      await holdNow();
      window.__held = heldCount();
      q('[data-testid="held-chip"]').focus();
    },
    keys: 'Delete',
    settle: () => waitFor(() => heldCount() === window.__held - 1, 30000),
    leaves: {},
  },
  // Held before: keep them.
  { arrange: ['oil'], prep: chargeByF12, keys: 'Escape', leaves: { oil: 1 } },
  {
    arrange: ['oil'],
    prep: async () => {
      button('Complete Sale', await chargeByF12()).click();
      await waitFor(() => q('[data-testid="receipt-title"]'), 30000);
    },
    keys: 'Escape',
    leaves: {},
  },
  // A UPI sale, then the next sale by F12 and Enter: UPI again.
  {
    arrange: ['rice'],
    prep: async () => {
      const payment = await chargeByF12();
      button('UPI', payment).click();
      await frame();
      button('Complete Sale', payment).click();
      await waitFor(() => q('[data-testid="receipt-title"]'), 30000);
      button('New Sale').click();
      await noDialog();
      await cartOf(['oil']);
      await chargeByF12();
      await waitFor(() => document.activeElement === button('Complete Sale', dialogNamed('Payment')), 30000);
    },
    keys: 'Return',
    settle: async () => {
      await waitFor(() => q('[data-testid="receipt-title"]'), 30000);
      button('New Sale').click();
    },
    leaves: {},
  },
];

if (step === 'setup') {
  const made = {};
  for (const [name, item_code, barcode, price] of [
    ['rice', 'WK01', '8905000000014', 300],
    ['oil', 'WK02', '8905000000021', 180],
    ['soap', 'WK03', '8905000000038', 35],
  ]) {
    made[name] = await call('products_create', { data: { item_code, barcode, name: `Walk ${name}`, price, gst_rate: 0, stock_quantity: 9999 } });
  }
  localStorage.setItem('till-walk-ids', JSON.stringify(made));
  await waitFor(() => document.querySelector('input[autocomplete=username]'), 30000);
  type(document.querySelector('input[autocomplete=username]'), 'asha');
  type(document.querySelector('input[autocomplete=current-password]'), 'admin-pass-1');
  document.querySelector('button[type=submit]').click();
  if (!(await waitFor(() => q('[data-testid=sidebar]'), 20000))) return JSON.stringify({ error: 'no layout after sign-in' });
  location.hash = '#/billing';
  if (!(await waitFor(() => q(`[data-testid="product-card"][data-product-id="${made.soap}"]`), 20000))) {
    return JSON.stringify({ error: 'the product cards did not show' });
  }
  return JSON.stringify({ steps: WALK.length, barcodes: { rice: '8905000000014', soap: '8905000000038' } });
}

// The quantity clicked into: the item code and Return (X keys) put the focus in "Qty" with
// its "1" selected; an X click into the field must keep it selected, so the "3" typed next
// is the quantity.
const qtyField = () => [...document.querySelectorAll('input')].find((input) => input.closest('.MuiFormControl-root')?.querySelector('label')?.textContent === 'Qty');
if (step === 'qty-prep') {
  await cartOf([]);
  return JSON.stringify({ code: 'WK02' });
}
if (step === 'qty-shown') {
  if (!(await waitFor(() => document.activeElement === qtyField() && q('[data-testid="code-selection"]').textContent.includes('Walk oil'), 30000))) {
    return JSON.stringify({ error: 'the code and Return did not put the focus in Qty' });
  }
  const r = qtyField().getBoundingClientRect();
  return JSON.stringify({ middle: { x: r.left + r.width / 2, y: r.top + r.height / 2 } });
}
if (step === 'qty-check') {
  const added = await cartIs({ oil: 3 });
  return JSON.stringify({ added: Boolean(added), cart: cartNow() });
}

const [kind, number] = step.split('-');
const walk = WALK[Number(number)];
if (kind === 'prep') {
  await cartOf(walk.arrange);
  await walk.prep();
  await frame();
  const scanned = walk.leaves.soap === undefined ? 'soap' : 'rice';
  return JSON.stringify({ keys: walk.keys, scan: scanned });
}
if (kind === 'settle') {
  if (walk.settle) await walk.settle();
  const settled = await cartIs(walk.leaves);
  return JSON.stringify({ settled: Boolean(settled), cart: cartNow() });
}
if (kind === 'check') {
  const scanned = walk.leaves.soap === undefined ? 'soap' : 'rice';
  const want = { ...walk.leaves, [scanned]: (walk.leaves[scanned] ?? 0) + 1 };
  const landed = Boolean(await cartIs(want));
  await frame();
  const focus = document.activeElement;
  const report = {
    landed,
    dialogs: document.querySelectorAll('[role="dialog"]').length,
    cart: cartNow(),
    focus: focus ? `${focus.tagName} ${focus.getAttribute('aria-label') || focus.textContent.trim().slice(0, 30)}` : 'none',
  };
  if (!landed || report.dialogs > 0) {
    // Put away what the scan left open, so the walk goes on.
    for (const dialog of document.querySelectorAll('[role="dialog"]')) {
      dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    }
    await noDialog();
  }
  if (Number(number) === WALK.length - 1) {
    // The newest first: the sale by Return alone, then the UPI sale before it.
    report.methods = (await call('sales_get_all', {})).map((sale) => sale.payment_method).slice(0, 2);
  }
  return JSON.stringify(report);
}
return JSON.stringify({ error: 'unknown step ' + step });
