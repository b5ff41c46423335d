// Page steps of the printing test (run by probe_module.c inside the program). The
// test puts the page's printing code, bundled as `ostrivelPrint`, in front of this.
// The body of an async function whose argument `step` names the step; returns JSON text.

if (step === 'print') {
  for (let i = 0; i < 300 && !document.querySelector('button[type=submit]'); i++) await pause(100);
  // Keep a hand on the pop-up to report what was written into it.
  let popup = null;
  const open = window.open.bind(window);
  window.open = (...args) => (popup = open(...args));
  const { printInPopup, invoicePrintDocument, escapeHtml } = ostrivelPrint;
  const body =
    '<h1 style="font-size:28px">Tax Invoice</h1>' +
    `<p>Bill to ${escapeHtml('Rao & Sons <wholesale>')}</p>` +
    '<table><tr><td>Total</td><td>₹118.00</td></tr></table>';
  printInPopup(invoicePrintDocument(body, 'A4'), 800, 1000, 300, 'before');
  window.open = open;
  return JSON.stringify({
    opened: Boolean(popup),
    title: popup && popup.document.title,
    body: popup && popup.document.body.innerHTML,
    closed: popup ? popup.closed : null,
  });
}

return JSON.stringify({ error: 'unknown step ' + step });
