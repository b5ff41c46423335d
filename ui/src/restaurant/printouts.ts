// The two restaurant printouts, 72 mm wide: the kitchen order ticket of one round
// and the pro-forma table bill with its UPI payment code. Each is one document
// written into a pop-up and printed from there.

import type { SettingsMap } from '../accounts';
import { formatAmount, formatQuantity } from '../shell/format';
import { printedPaise, ROUNDING_DIFFERENCE, roundingDifferenceText } from '../shell/gst';
import { printInPopup } from '../shell/print';
import { upiQrDataUrl } from '../shell/upi';
import { businessDetails } from './businessDetails';
import { symbolOf } from './settleRules';
import type { TableBill } from './tableBill';
import type { TableOrderItem } from '../shell/records';

/** Escapes &, < and > for HTML content. */
function esc(text: unknown): string {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;');
}

// ---- kitchen order ticket ----------------------------------------------------------

export interface KitchenTicketItem {
  name: string;
  code: string | null;
  quantity: number;
  is_bar: boolean;
}

export interface KitchenTicket {
  kotNumber: number;
  tableName: string;
  items: KitchenTicketItem[];
  /** Kitchen and bar items under their own titled sections. */
  barSeparate: boolean;
}

const KOT_STYLE = [
  '@page { margin: 4mm; }',
  "body { width: 72mm; margin: 0; color: #000; font-family: 'Segoe UI', Arial, sans-serif; }",
  '.head { text-align: center; border-bottom: 2px solid #000; padding-bottom: 4px; }',
  '.table { font-size: 30px; font-weight: 800; }',
  '.meta { display: flex; justify-content: space-between; font-size: 13px; }',
  '.section { font-size: 12px; font-weight: bold; text-transform: uppercase; letter-spacing: 1px;' +
    ' border-bottom: 1px dashed #000; margin-top: 6px; }',
  '.row { display: flex; align-items: flex-start; border-bottom: 1px dotted #ccc; padding: 3px 0; }',
  '.qty { width: 34px; flex: none; font-size: 22px; font-weight: 800; }',
  '.name { font-size: 17px; font-weight: 600; min-width: 0; overflow-wrap: anywhere; }',
  '.code { font-size: 10px; font-family: monospace; color: #666; }',
  '.foot { text-align: center; font-size: 11px; margin-top: 6px; }',
].join('\n');

/** The local time of a ticket: hour and minute, two digits each. */
export function ticketTime(now: Date): string {
  return now.toLocaleTimeString('en-IN', { hour: '2-digit', minute: '2-digit' });
}

/** The ticket's document. Quantities come first and heavy: they are read before the name. */
export function kitchenTicketDocument(ticket: KitchenTicket, time: string): string {
  const kitchen = ticket.items.filter((item) => !item.is_bar);
  const bar = ticket.items.filter((item) => item.is_bar);
  const row = (item: KitchenTicketItem) =>
    `<div class="row"><div class="qty">${formatQuantity(item.quantity)}</div><div>` +
    `<div class="name">${esc(item.name)}</div>` +
    (item.code ? `<div class="code">${esc(item.code)}</div>` : '') +
    '</div></div>';
  const section = (title: string, items: KitchenTicketItem[]) =>
    items.length === 0 ? '' : (ticket.barSeparate ? `<div class="section">${title}</div>` : '') + items.map(row).join('');
  const count = ticket.items.reduce((sum, item) => sum + item.quantity, 0);
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    `<title>KOT ${esc(ticket.kotNumber)} — Table ${esc(ticket.tableName)}</title>` +
    `<style>${KOT_STYLE}</style></head><body>` +
    `<div class="head"><div class="table">TABLE ${esc(ticket.tableName)}</div>` +
    `<div class="meta"><span>KOT #${esc(ticket.kotNumber)}</span><span>${esc(time)}</span></div></div>` +
    section('Kitchen', kitchen) +
    section('Bar', bar) +
    `<div class="foot">${esc(count)} item(s) this round</div>` +
    '</body></html>'
  );
}

export function printKitchenTicket(ticket: KitchenTicket): void {
  printInPopup(kitchenTicketDocument(ticket, ticketTime(new Date())), 380, 600, 250, 'before');
}

// ---- table bill ------------------------------------------------------------------------

export interface TableBillPrintLine {
  name: string;
  quantity: number;
  price: number;
  is_bar: boolean;
}

export interface TableBillPrint {
  tableName: string;
  orderNo: number | null | undefined;
  invoiceNumber: string | null;
  lines: TableBillPrintLine[];
  subtotal: number;
  discount: number;
  cgst: number;
  sgst: number;
  cess: number;
  vat: number;
  serviceCharge: number;
  serviceChargeGst: number;
  total: number;
  gstEnabled: boolean;
  taxableValue: number;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  upiId: string;
  currencySymbol: string;
  footerNote: string;
}

const BILL_STYLE = [
  '@page { margin: 4mm; }',
  "body { width: 72mm; margin: 0; color: #000; font-family: 'Segoe UI', Arial, sans-serif; font-size: 11px; }",
  '.head { text-align: center; border-bottom: 1px dashed #000; padding-bottom: 4px; overflow-wrap: anywhere; }',
  '.biz { font-size: 17px; font-weight: 800; }',
  '.addr { font-size: 10px; }',
  '.info { font-size: 11px; font-weight: bold; margin-top: 4px; }',
  'table { width: 100%; border-collapse: collapse; margin-top: 4px; }',
  'th, td { padding: 1px 0; text-align: left; vertical-align: top; }',
  // A long name wraps anywhere inside its own column; the figures beside it never wrap.
  'td:first-child { overflow-wrap: anywhere; }',
  'td + td, th + th { white-space: nowrap; }',
  'th { border-bottom: 1px solid #000; }',
  '.r { text-align: right; }',
  '.total td { font-weight: bold; font-size: 15px; border-top: 1px solid #000; }',
  '.tax { margin-top: 6px; border-top: 1px dashed #000; }',
  '.qr { text-align: center; margin-top: 6px; }',
  '.foot { text-align: center; font-size: 10px; margin-top: 6px; }',
  '.due { font-size: 9px; }',
].join('\n');

/** The date line of a table bill: medium date and short time, local. */
export function billDateText(now: Date): string {
  return now.toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' });
}

/** The bill's document; `qr` is the payment code's image, null when there is none. */
export function tableBillDocument(bill: TableBillPrint, qr: string | null, date: string): string {
  const money = (amount: number) => esc((bill.currencySymbol || '₹') + formatAmount(amount));
  // The tax as printed is the sum of its parts as printed, so the tax block adds up;
  // what the total holds beyond the printed lines above it gets a line of its own.
  const taxParts = [bill.cgst, bill.sgst, bill.serviceChargeGst, bill.cess, bill.vat];
  const tax = taxParts.reduce((paise, part) => paise + (part > 0 ? printedPaise(part) : 0), 0) / 100;
  const rounding = roundingDifferenceText(
    bill.total,
    [bill.subtotal, bill.discount > 0 ? -bill.discount : 0, bill.serviceCharge, tax],
    bill.currencySymbol || '₹',
  );
  const head =
    `<div class="head"><div class="biz">${esc(bill.businessName)}</div><div class="addr">${esc(bill.businessAddress)}` +
    (bill.businessPhone ? `<br>${esc(bill.businessPhone)}` : '') +
    (bill.businessGstin ? `<br>GSTIN: ${esc(bill.businessGstin)}` : '') +
    '</div></div>';
  const hasOrderNo = bill.orderNo !== null && bill.orderNo !== undefined;
  const info =
    `<div class="info">Table ${esc(bill.tableName)}` +
    (hasOrderNo ? ` · Order #${esc(bill.orderNo)}` : '') +
    ` · ${esc(date)}</div>` +
    (bill.invoiceNumber ? `<div class="info">Bill No: ${esc(bill.invoiceNumber)}</div>` : '');
  const rows = bill.lines
    .map(
      (line) =>
        `<tr><td>${esc(line.name)}</td><td>${formatQuantity(line.quantity)}</td>` +
        `<td class="r">${formatAmount(line.price)}</td><td class="r">${formatAmount(line.price * line.quantity)}</td></tr>`,
    )
    .join('');
  const sumRow = (label: string, amount: number, text = money(amount)) =>
    `<tr><td colspan="3">${label}</td><td class="r">${text}</td></tr>`;
  const sums =
    (bill.subtotal !== 0 ? sumRow('Subtotal', bill.subtotal) : '') +
    (bill.discount > 0 ? sumRow('Discount', -bill.discount, '-' + money(bill.discount)) : '') +
    (bill.serviceCharge !== 0 ? sumRow('Service charge', bill.serviceCharge) : '') +
    (tax !== 0 ? sumRow('Tax', tax) : '') +
    (rounding !== null ? sumRow(ROUNDING_DIFFERENCE, 0, esc(rounding)) : '') +
    `<tr class="total"><td colspan="3">Total</td><td class="r">${money(bill.total)}</td></tr>`;
  const taxRow = (label: string, amount: number) => (amount > 0 ? `<tr><td>${label}</td><td class="r">${money(amount)}</td></tr>` : '');
  const taxBlock =
    bill.gstEnabled && tax > 0
      ? '<div class="tax"><b>Tax</b><table>' +
        `<tr><td>Taxable value</td><td class="r">${money(bill.taxableValue)}</td></tr>` +
        taxRow('CGST', bill.cgst) +
        taxRow('SGST', bill.sgst) +
        taxRow('GST on service charge', bill.serviceChargeGst) +
        taxRow('Cess', bill.cess) +
        taxRow('VAT (outside GST)', bill.vat) +
        `<tr><td>Total tax</td><td class="r">${money(tax)}</td></tr></table></div>`
      : '';
  const qrBlock = qr
    ? `<div class="qr"><img src="${esc(qr)}" width="108" height="108" alt="Scan to pay"><div>Scan to pay ${money(bill.total)}</div>` +
      `<div>${esc(bill.upiId)}</div></div>`
    : '';
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    `<title>Bill — Table ${esc(bill.tableName)}</title><style>${BILL_STYLE}</style></head><body>` +
    head +
    info +
    '<table><thead><tr><th>Item</th><th style="width:26px">Qty</th><th class="r" style="width:44px">Rate</th>' +
    `<th class="r" style="width:56px">Amount</th></tr></thead><tbody>${rows}${sums}</tbody></table>` +
    taxBlock +
    qrBlock +
    `<div class="foot">${esc(bill.footerNote || 'Thank you — please visit again')}` +
    '<div class="due">Payment due. A receipt follows once paid.</div></div>' +
    '</body></html>'
  );
}

/** The guest's bill of a table's live lines, with the shop's details and payment QR. */
export function tableBillPrint(
  row: { table_name: string; order_no: TableBillPrint['orderNo'] },
  lines: readonly TableOrderItem[],
  invoiceNumber: string | null,
  bill: TableBill,
  settings: SettingsMap,
  gstEnabled: boolean,
): TableBillPrint {
  return {
    tableName: row.table_name,
    orderNo: row.order_no,
    invoiceNumber,
    lines: lines.map((line) => ({ name: line.name, quantity: line.quantity, price: line.price, is_bar: line.is_bar })),
    subtotal: bill.gross,
    discount: bill.discount,
    cgst: bill.cgst,
    sgst: bill.sgst,
    cess: bill.cess,
    vat: bill.vat,
    serviceCharge: bill.serviceCharge,
    serviceChargeGst: bill.serviceChargeGst,
    total: bill.grand,
    gstEnabled,
    taxableValue: bill.taxable,
    ...businessDetails(settings),
    upiId: settings.upi_id ?? '',
    currencySymbol: symbolOf(settings),
    footerNote: settings.invoice_footer_note ?? '',
  };
}

/** Prints the pro-forma bill of a table; the payment code is left out when it cannot be drawn. */
export async function printTableBill(bill: TableBillPrint): Promise<void> {
  const qr = bill.upiId
    ? await upiQrDataUrl({ vpa: bill.upiId, payeeName: bill.businessName, amount: bill.total, note: 'Table ' + bill.tableName })
    : null;
  printInPopup(tableBillDocument(bill, qr, billDateText(new Date())), 400, 640, 300, 'before');
}
