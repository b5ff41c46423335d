// Page steps of the small-screen test (run by probe_module.c inside the program).
// The body of an async function whose argument `step` names the step; returns JSON text.
// The clicks themselves are the test script's, made by the X server's own pointer: a
// step only says where a button stands once it is scrolled into view.
async function windowState() {
  const scale = await call('plugin:window|scale_factor');
  const inner = await call('plugin:window|inner_size');
  const outer = await call('plugin:window|outer_size');
  return {
    maximized: await call('plugin:window|is_maximized'),
    inner: { width: inner.width / scale, height: inner.height / scale },
    outer: { width: outer.width / scale, height: outer.height / scale },
    monitor: await call('plugin:window|current_monitor'),
  };
}
function type(input, text) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
const buttonNamed = (scope, start) => [...scope.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(start));

// Where `element` stands once scrolled into view: its box in the page (CSS pixels), and
// whether a pointer at its middle meets it rather than something over it.
async function reachable(element) {
  element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  await frame();
  const r = element.getBoundingClientRect();
  const x = r.left + r.width / 2;
  const y = r.top + r.height / 2;
  const hit = document.elementFromPoint(x, y);
  return {
    box: { x: r.left, y: r.top, width: r.width, height: r.height },
    middle: { x, y },
    hit: Boolean(hit && element.contains(hit)),
    viewport: { width: window.innerWidth, height: window.innerHeight, scale: window.devicePixelRatio },
  };
}

if (step === 'signin') {
  await call('products_create', { data: { item_code: 'TEA1', name: 'Assam Tea 250g', price: 118, gst_rate: 5, stock_quantity: 12 } });
  await waitFor(() => document.querySelector('input[autocomplete=username]'), 30000);
  type(document.querySelector('input[autocomplete=username]'), 'asha');
  type(document.querySelector('input[autocomplete=current-password]'), 'admin-pass-1');
  document.querySelector('button[type=submit]').click();
  const layout = await waitFor(() => document.querySelector('[data-testid=sidebar]'), 20000);
  const maximized = await waitFor(async () => (await windowState()).maximized, 20000);
  await pause(500); // the window manager's last configure, and the layout's paint
  return JSON.stringify({ layout: Boolean(layout), maximized: Boolean(maximized), state: await windowState() });
}

if (step === 'charge') {
  location.hash = '#/billing';
  const card = await waitFor(() => document.querySelector('[data-testid=product-card]'), 20000);
  if (!card) return JSON.stringify({ error: 'no product card on the billing screen' });
  card.click();
  await waitFor(() => document.querySelector('[data-testid=cart-line]'), 10000);
  const charge = await waitFor(() => buttonNamed(document, 'Charge '), 10000);
  return JSON.stringify(await reachable(charge));
}

if (step === 'payment') {
  const dialog = await waitFor(() => document.querySelector('[data-testid=payment-total]')?.closest('[role=dialog]'), 10000);
  if (!dialog) return JSON.stringify({ error: 'the payment dialog did not open' });
  const complete = await waitFor(() => buttonNamed(dialog, 'Complete Sale'), 10000);
  await waitFor(() => document.getAnimations().every((a) => a.playState !== 'running'), 5000);
  return JSON.stringify(await reachable(complete));
}

if (step === 'receipt') {
  const title = await waitFor(() => document.querySelector('[data-testid=receipt-title]'), 20000);
  if (!title) return JSON.stringify({ error: 'no receipt after Complete Sale' });
  const dialog = title.closest('[role=dialog]');
  await waitFor(() => document.getAnimations().every((a) => a.playState !== 'running'), 5000);
  const buttons = {};
  for (const button of dialog.querySelectorAll('.MuiDialogActions-root button')) {
    buttons[button.textContent.trim()] = await reachable(button);
  }
  return JSON.stringify({ buttons });
}

if (step === 'closed') {
  const gone = await waitFor(() => !document.querySelector('[data-testid=receipt-title]'), 10000);
  return JSON.stringify({ closed: Boolean(gone), sales: (await call('sales_get_all', {})).length });
}

if (step === 'history') {
  // Sales & Returns with the side menu open: each action of the sale's row where it
  // stands, unscrolled, inside the table's box and the window, and topmost.
  location.hash = '#/sales-history';
  const row = await waitFor(() => document.querySelector('[data-testid=sale-row]'), 20000);
  if (!row) return JSON.stringify({ error: 'no sale row on Sales & Returns' });
  await waitFor(() => document.getAnimations().every((a) => a.playState !== 'running'), 5000);
  await frame();
  const menuOpen = Boolean(document.querySelector('button[aria-label="Collapse navigation"]'));
  const scroller = row.closest('.MuiTableContainer-root').getBoundingClientRect();
  const actions = {};
  for (const button of row.querySelectorAll('button[aria-label]')) {
    const r = button.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    actions[button.getAttribute('aria-label')] = {
      inBox: r.left >= scroller.left && r.right <= scroller.right + 0.5,
      onScreen: r.left >= 0 && r.right <= window.innerWidth && r.top >= 0 && r.bottom <= window.innerHeight,
      topmost: Boolean(hit && button.contains(hit)),
    };
  }
  // Every cell of the row and of the heading reads where it stands: none of its text
  // under the actions at the edge or cut off by the table's box, none cut with an ellipsis.
  const unreadable = [];
  for (const cell of [...row.closest('table').querySelectorAll('thead th'), ...row.querySelectorAll('td')]) {
    const text = cell.innerText.trim();
    if (text === '') continue;
    const cut = [cell, ...cell.querySelectorAll('*')].some(
      (el) => getComputedStyle(el).textOverflow === 'ellipsis' && el.scrollWidth > el.clientWidth,
    );
    const range = document.createRange();
    range.selectNodeContents(cell);
    const covered = [...range.getClientRects()]
      .filter((piece) => piece.width >= 2)
      .some((piece) =>
        [piece.left + 1, piece.right - 1].some((x) => {
          const hit = document.elementFromPoint(x, piece.top + piece.height / 2);
          return !hit || !cell.contains(hit);
        }),
      );
    if (cut || covered) unreadable.push(text + (cut ? ': cut with an ellipsis' : ': covered'));
  }
  return JSON.stringify({ menuOpen, width: window.innerWidth, actions, unreadable });
}

return JSON.stringify({ error: 'unknown step ' + step });
