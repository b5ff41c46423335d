// Page steps of the till printing test (run by probe_module.c inside the program).
// The body of an async function whose argument `step` names the step; returns JSON text.
function type(input, text) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
const button = (text) => [...document.querySelectorAll('button')].filter((b) => b.textContent.trim() === text).pop();

if (step === 'sale') {
  const productId = await call('products_create', {
    data: { item_code: 'TEA1', name: 'Assam Tea 250g', hsn_code: '0902', price: 118, gst_rate: 5, stock_quantity: 12 },
  });
  await waitFor(() => document.querySelector('input[autocomplete=username]'), 30000);
  type(document.querySelector('input[autocomplete=username]'), 'asha');
  type(document.querySelector('input[autocomplete=current-password]'), 'admin-pass-1');
  document.querySelector('button[type=submit]').click();
  if (!(await waitFor(() => document.querySelector('[data-testid=sidebar]'), 20000))) return JSON.stringify({ error: 'no layout after sign-in' });

  location.hash = '#/billing';
  const card = await waitFor(() => document.querySelector(`[data-testid=product-card][data-product-id="${productId}"]`), 20000);
  if (!card) return JSON.stringify({ error: 'the product card did not show' });
  card.click();
  card.click();
  await waitFor(() => document.querySelector('[data-testid=cart-line]'), 10000);
  const charge = await waitFor(() => [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Charge ')), 10000);
  // The words a reader hears: the key label beside them ("F12") is hidden from them.
  const spoken = charge.cloneNode(true);
  spoken.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
  const charged = spoken.textContent.trim();
  charge.click();
  const complete = await waitFor(() => button('Complete Sale'), 10000);
  complete.click();
  const title = await waitFor(() => document.querySelector('[data-testid=receipt-title]'), 20000);
  if (!title) {
    const alert = document.querySelector('[data-testid=payment-error]');
    return JSON.stringify({ error: 'no receipt: ' + (alert ? alert.textContent : 'nothing shown') });
  }
  await waitFor(() => document.querySelector('[data-testid=receipt-qr] img'), 10000);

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
  button('Print Receipt').click();
  window.open = open;
  return JSON.stringify({
    charged,
    receipt: title.textContent,
    opened: Boolean(popup),
    title: popup && popup.document.title,
    has_items: written.includes('Assam Tea 250g'),
    has_qr: /<img[^>]+src="data:image\/png;base64,/.test(written) && written.includes('Scan to pay'),
  });
}

if (step === 'stored') {
  const sales = await call('sales_get_all', {});
  const sale = sales[0];
  return JSON.stringify({
    count: sales.length,
    invoice_number: sale && sale.invoice_number,
    total: sale && sale.total,
    summary: sale && (await call('sales_payment_summary', { saleId: sale.id })),
  });
}

return JSON.stringify({ error: 'unknown step ' + step });
