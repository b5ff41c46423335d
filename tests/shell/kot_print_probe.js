// Page steps of the kitchen-ticket printing test (run by probe_module.c inside the program).
// The body of an async function whose argument `step` names the step; returns JSON text.
function type(input, text) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
const key = (target, name) => target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
const option = (text) => [...document.querySelectorAll('[role=option]')].find((o) => o.textContent.includes(text));
const orderTitle = () => document.querySelector('[data-testid=order-title]');

if (step === 'order') {
  await call('products_create', { data: { item_code: 'CH1', name: 'Masala Chai', price: 30, gst_rate: 5, stock_quantity: 40 } });
  const tableId = await call('tables_create', { data: { name: 'T1', capacity: 4 } });
  await waitFor(() => document.querySelector('input[autocomplete=username]'), 30000);
  type(document.querySelector('input[autocomplete=username]'), 'asha');
  type(document.querySelector('input[autocomplete=current-password]'), 'admin-pass-1');
  document.querySelector('button[type=submit]').click();
  if (!(await waitFor(() => document.querySelector('[data-testid=sidebar]'), 20000)))
    return JSON.stringify({ error: 'no layout after sign-in' });

  key(window, 'F2');
  const title = await waitFor(orderTitle, 20000);
  if (!title) return JSON.stringify({ error: 'F2 opened no order dialog' });
  const opened = title.textContent;
  const dialog = title.closest('[role=dialog]');
  const [tableInput, dishInput] = dialog.querySelectorAll('input');
  tableInput.focus();
  type(tableInput, 'T1');
  if (!(await waitFor(() => option('T1'), 10000))) return JSON.stringify({ error: 'no table T1 offered', opened });
  key(tableInput, 'Enter');
  if (!(await waitFor(() => !dishInput.disabled, 10000))) return JSON.stringify({ error: 'the table was not chosen', opened });
  dishInput.focus();
  type(dishInput, '2x chai');
  if (!(await waitFor(() => option('Masala Chai'), 10000))) return JSON.stringify({ error: 'no dish offered', opened });
  key(dishInput, 'Enter');
  if (!(await waitFor(() => dialog.querySelector('[data-testid=order-lines] tbody tr'), 10000))) {
    return JSON.stringify({ error: 'the dish was not added', opened });
  }
  // A prefilled quantity that takes the focus has its text selected, so a typed one replaces it.
  const quantityInput = dialog.querySelectorAll('input')[2];
  quantityInput.focus();
  const quantitySelected = quantityInput.selectionStart === 0 && quantityInput.selectionEnd === quantityInput.value.length;
  // A dish the menu does not have is named under the field and adds nothing.
  dishInput.focus();
  type(dishInput, '2 pizza');
  key(dishInput, 'Enter');
  const helper = () => dishInput.closest('.MuiFormControl-root').querySelector('.MuiFormHelperText-root');
  const missed = await waitFor(() => helper() && helper().textContent, 10000);
  const lineCount = dialog.querySelectorAll('[data-testid=order-lines] tbody tr').length;
  type(dishInput, '');
  const save = dialog.querySelector('[data-testid=order-save]');
  const caption = save.textContent;

  // Keep a hand on the pop-up to report what was written into it; it prints for real.
  let popup = null;
  let written = '';
  const open = window.open.bind(window);
  window.open = (...args) => {
    popup = open(...args);
    if (popup) {
      const write = popup.document.write.bind(popup.document);
      popup.document.write = (html) => {
        written += html;
        write(html);
      };
    }
    return popup;
  };
  save.click();
  await waitFor(() => popup, 20000);
  window.open = open;
  return JSON.stringify({
    opened,
    quantity_selected: quantitySelected,
    missed,
    lines_after_miss: lineCount,
    caption,
    tableId,
    popup: Boolean(popup),
    title: popup && popup.document.title,
    has_items: written.includes('Masala Chai') && written.includes('2 item(s) this round'),
  });
}

if (step === 'stored') {
  const tables = await call('tables_get_all', {});
  const order = await call('table_orders_for_table', { tableId: tables[0].id });
  return JSON.stringify({ items: order ? order.items.map((i) => [i.name, i.quantity, i.kot_number]) : [] });
}

return JSON.stringify({ error: 'unknown step ' + step });
