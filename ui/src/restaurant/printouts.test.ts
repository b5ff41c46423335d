import { describe, expect, test } from 'vitest';
import { kitchenTicketDocument, tableBillDocument, type KitchenTicket, type TableBillPrint } from './printouts';
import { computeTableBill } from './tableBill';

const ticket = (changes: Partial<KitchenTicket> = {}): KitchenTicket => ({
  kotNumber: 7,
  tableName: 'T1',
  items: [
    { name: 'Paneer <Tikka>', code: 'PT1', quantity: 2, is_bar: false },
    { name: 'Beer', code: null, quantity: 3, is_bar: true },
  ],
  barSeparate: false,
  ...changes,
});

describe('kitchenTicketDocument', () => {
  test.each<[string, Partial<KitchenTicket>, string[], string[]]>([
    ['one untitled list when the bar is not separate', {}, ['5 item(s) this round', 'KOT #7', 'TABLE T1'], ['class="section"']],
    ['titled kitchen and bar sections', { barSeparate: true }, ['>Kitchen<', '>Bar<'], []],
    [
      'a section without items is left out',
      { barSeparate: true, items: [{ name: 'Dal', code: null, quantity: 1, is_bar: false }] },
      ['>Kitchen<', '1 item(s) this round'],
      ['>Bar<', 'class="code"'],
    ],
  ])('%s', (_name, changes, present, absent) => {
    const html = kitchenTicketDocument(ticket(changes), '09:05 pm');
    for (const text of present) expect(html).toContain(text);
    for (const text of absent) expect(html).not.toContain(text);
  });

  test('names are escaped and kitchen items come before bar items', () => {
    const html = kitchenTicketDocument(ticket({ barSeparate: true }), '09:05 pm');
    expect(html).toContain('Paneer &lt;Tikka&gt;');
    expect(html.indexOf('Paneer')).toBeLessThan(html.indexOf('Beer'));
  });
});

const bill = (changes: Partial<TableBillPrint> = {}): TableBillPrint => ({
  tableName: 'T1',
  orderNo: 3,
  invoiceNumber: 'INV-9',
  lines: [{ name: 'Tea', quantity: 2, price: 50, is_bar: false }],
  subtotal: 100,
  discount: 0,
  cgst: 2.5,
  sgst: 2.5,
  cess: 0,
  vat: 0,
  serviceCharge: 0,
  serviceChargeGst: 0,
  total: 105,
  gstEnabled: true,
  taxableValue: 100,
  businessName: 'Cafe',
  businessAddress: 'MG Road',
  businessPhone: '',
  businessGstin: '',
  upiId: '',
  currencySymbol: '',
  footerNote: '',
  ...changes,
});

describe('tableBillDocument', () => {
  test.each<[string, Partial<TableBillPrint>, string | null, string[], string[]]>([
    [
      'no discount or service charge: subtotal, tax and total only; no QR without a code',
      {},
      null,
      ['Subtotal', '>Tax<', '₹105.00', 'Bill No: INV-9', 'Order #3', 'Thank you — please visit again'],
      ['Discount', 'Service charge', 'Scan to pay', 'GSTIN:'],
    ],
    [
      'discount as a negative amount, service charge and its GST in the tax block',
      { discount: 10, serviceCharge: 9, serviceChargeGst: 1.62, currencySymbol: 'Rs.' },
      'data:image/png;base64,AAA',
      ['-Rs.10.00', 'Service charge', 'GST on service charge', 'Scan to pay Rs.105.00'],
      [],
    ],
    [
      'GST off: no tax block; no number and no order number',
      { gstEnabled: false, cgst: 0, sgst: 0, invoiceNumber: null, orderNo: null, footerNote: 'Come again' },
      null,
      ['Come again', 'Total'],
      ['Taxable value', 'Bill No', 'Order #', '>Tax<'],
    ],
  ])('%s', (_name, changes, qr, present, absent) => {
    const html = tableBillDocument(bill(changes), qr, '1 Jan 2025, 9:05 pm');
    for (const text of present) expect(html).toContain(text);
    for (const text of absent) expect(html).not.toContain(text);
  });
});

describe('the guest bill adds up as printed', () => {
  const paise = (text: string) => Math.round(Number(text.replace(/[^0-9.+-]/g, '')) * 100);
  /** The label and amount of every two-cell row of a table in the document. */
  const rowsOf = (html: string) =>
    [...html.matchAll(/<tr(?: class="total")?><td(?: colspan="3")?>([^<]+)<\/td><td class="r">([^<]+)<\/td><\/tr>/g)].map((m) => [
      m[1],
      m[2],
    ]);

  test.each([
    ['a bar line under VAT, nothing else', [33.33, 12.25], 0, 0],
    ['a bar line and 10 % service', [33.33, 12.25], 0, 10],
    ['a discount spread over the lines and 10 % service', [33.33, 12.25], 7.77, 10],
    ['a discount and 12.5 % service', [33.33, 80.5], 15, 12.5],
    ['lines that add up as printed', [120, 80.5], 0, 0],
  ])('%s', (_name, prices, discount, serviceChargeRate) => {
    const lines = prices.map((price, i) => ({ price, quantity: i + 1, gst_rate: 5, tax_regime: i === 1 ? 'vat' : 'gst' }));
    const figures = computeTableBill(lines, {
      gstEnabled: true,
      discount,
      serviceChargeRate,
      serviceChargeGstRate: 18,
      serviceChargeOutsideGst: false,
    });
    const html = tableBillDocument(
      bill({
        subtotal: figures.gross,
        discount: figures.discount,
        cgst: figures.cgst,
        sgst: figures.sgst,
        cess: figures.cess,
        vat: figures.vat,
        serviceCharge: figures.serviceCharge,
        serviceChargeGst: figures.serviceChargeGst,
        total: figures.grand,
        taxableValue: figures.taxable,
      }),
      null,
      'now',
    );
    const [sums, taxBlock] = html.split('<div class="tax">');
    const sumRows = rowsOf(sums);
    const [, total] = sumRows.pop()!;
    expect(sumRows.reduce((sum, [, amount]) => sum + paise(amount), 0)).toBe(paise(total));
    const taxRows = rowsOf(taxBlock).filter(([label]) => label !== 'Taxable value');
    const [, totalTax] = taxRows.pop()!;
    expect(taxRows.reduce((sum, [, amount]) => sum + paise(amount), 0)).toBe(paise(totalTax));
    expect(sumRows.find(([label]) => label === 'Tax')?.[1]).toBe(totalTax);
  });
});
