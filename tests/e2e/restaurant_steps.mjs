// Steps of the restaurant flows that more than one file takes: the order-taking dialog
// of a page and choosing a table in it as a waiter does.

const WAIT = { timeout: 15000 };

/** The order-taking dialog of `page`. */
export const orderDialog = (page) => page.getByRole('dialog').filter({ has: page.getByTestId('order-title') });

/** Types the table's name, chooses it with Enter and waits for the dish field to take the focus. */
export async function chooseTable(page, name) {
  const field = orderDialog(page).getByLabel('Table', { exact: true });
  await field.fill(name);
  await page.getByRole('option', { name, exact: true }).waitFor(WAIT);
  await field.press('Enter');
  await orderDialog(page)
    .getByText('Table ' + name, { exact: true })
    .waitFor(WAIT);
  await orderDialog(page).getByLabel('Dish name or code').and(page.locator(':focus')).waitFor(WAIT);
}

/**
 * The sale the settle dialog stores for a table's order, made through the commands, and
 * the order closed with it: `lines` as the order holds them ({ product_id, name, code,
 * price, quantity, gst_rate, tax_regime }), the stored `total` and `vat` as settling
 * works them out, `received` paid now by `method`. Answers the sale ({ id, invoice_number }).
 */
export async function settleByCommands(call, { tableId, orderId, userId, lines, total, vat = 0, received, status, method = 'cash' }) {
  const goods = lines.reduce((sum, l) => sum + l.price * l.quantity, 0);
  const sale = await call('sales_create', {
    data: {
      order_type: 'dine_in',
      table_id: tableId,
      customer_id: null,
      user_id: userId,
      subtotal: goods,
      tax_amount: vat,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 0,
      cess_amount: 0,
      vat_amount: vat,
      service_charge: 0,
      amount_received: received,
      is_interstate: false,
      discount_amount: 0,
      discount_type: 'flat',
      total,
      invoice_number: null,
      payment_method: method,
      payment_status: status,
      status: 'completed',
      notes: null,
      round_off_amount: 0,
      items: lines.map((l) => ({
        product_id: l.product_id,
        item_code: l.code,
        product_name: l.name,
        hsn_code: null,
        quantity: l.quantity,
        unit_price: l.price,
        gst_rate: l.gst_rate,
        cess_rate: 0,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 0,
        cess_amount: 0,
        vat_amount: l.tax_regime === 'vat' ? (l.price * l.quantity * l.gst_rate) / 100 : 0,
        tax_regime: l.tax_regime,
        discount: 0,
        taxable_amount: l.price * l.quantity,
        line_total: l.price * l.quantity * (1 + (l.tax_regime === 'vat' ? l.gst_rate / 100 : 0)),
      })),
    },
  });
  await call('table_orders_close', { orderId, status: 'closed', saleId: sale.id, reason: null });
  return sale;
}
