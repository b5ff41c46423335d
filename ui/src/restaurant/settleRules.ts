// The rules of settling a table: reading typed amounts, the bill's options from
// the settings, what the guest pays now, the change, the payment status, and the
// sale and receipt that settling records and shows.

import type { SettingsMap } from '../accounts';
import type { ReceiptData } from '../sales';
import { printedSums, type StoredSale } from '../shell/documents/documentText';
import { formatAmount, formatDateTime } from '../shell/format';
import { printedPaise, round2 } from '../shell/gst';
import { computeTableBill, type TableBill, type TableBillOptions } from './tableBill';
import type { CreateSale, SaleListRow, TableOrder, TableOrderItem } from '../shell/records';
import { businessDetails } from './businessDetails';

export type SettleMode = 'paid' | 'partial' | 'credit';
export type SettleMethod = 'cash' | 'card' | 'upi' | 'other';

const NUMBER_AT_START = /^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+))/;

/** The longest decimal number at the start of a text (leading blanks skipped), or null. */
export function readNumber(text: string | null | undefined): number | null {
  const match = NUMBER_AT_START.exec(text ?? '');
  return match ? Number(match[1]) : null;
}

/** The settle dialog's currency symbol: the setting, or "₹" when it is empty. */
export function symbolOf(settings: SettingsMap): string {
  return settings.currency_symbol || '₹';
}

export function moneyText(amount: number, symbol: string): string {
  return symbol + formatAmount(amount);
}

/** The service-charge GST rate: 5 when the setting is empty, 0 when it does not read. */
export function serviceChargeGstRate(settings: SettingsMap): number {
  const text = settings.service_charge_gst_rate ?? '';
  if (text === '') return 5;
  return readNumber(text) ?? 0;
}

export function settleBill(
  lines: readonly TableOrderItem[],
  settings: SettingsMap,
  gstEnabled: boolean,
  discountText: string,
  serviceText: string,
): TableBill {
  const options: TableBillOptions = {
    gstEnabled,
    discount: readNumber(discountText) ?? 0,
    serviceChargeRate: readNumber(serviceText) ?? 0,
    serviceChargeGstRate: serviceChargeGstRate(settings),
    serviceChargeOutsideGst: settings.service_charge_on_liquor === 'true',
    isInterstate: false,
  };
  return computeTableBill(lines, options);
}

/** What the guest pays now, in whole paise as every payment is. */
export function amountReceived(mode: SettleMode, paidNowText: string, grand: number): number {
  if (mode === 'paid') return grand;
  if (mode === 'credit') return 0;
  return round2(Math.min(readNumber(paidNowText) ?? 0, grand));
}

export function changeDue(method: SettleMethod, mode: SettleMode, cashText: string, grand: number): number {
  if (method !== 'cash' || mode !== 'paid' || cashText === '') return 0;
  return Math.max(0, (readNumber(cashText) ?? 0) - grand);
}

/** "Part paid" that covers the bill as it prints (in paise) is a completed payment. */
export function paymentStatus(mode: SettleMode, received: number, grand: number): 'completed' | 'partial' | 'pending' {
  if (mode === 'credit') return 'pending';
  if (mode === 'paid') return 'completed';
  return printedPaise(received) >= printedPaise(grand) ? 'completed' : 'partial';
}

export function mainCaption(mode: SettleMode, received: number, grand: number, symbol: string): string {
  if (mode === 'credit') return 'Close on credit (Enter)';
  return `Take ${moneyText(mode === 'partial' ? received : grand, symbol)} (Enter)`;
}

/** The caption under the subtotal: "VAT ₹20.00 · GST ₹11.48", or "" when there is no tax to show. */
export function taxCaption(bill: TableBill, gstEnabled: boolean, symbol: string): string {
  if (!gstEnabled || bill.tax <= 0) return '';
  const gst = bill.cgst + bill.sgst + bill.serviceChargeGst;
  const parts: string[] = [];
  if (bill.vat > 0) parts.push('VAT ' + moneyText(bill.vat, symbol));
  if (gst > 0) parts.push('GST ' + moneyText(gst, symbol));
  return parts.join(' · ');
}

export function subtotalCaption(bill: TableBill, symbol: string): string {
  let text = 'Subtotal ' + moneyText(bill.gross, symbol);
  if (bill.discount > 0) text += ' · less ' + moneyText(bill.discount, symbol);
  if (bill.serviceCharge > 0) text += ' · service ' + moneyText(bill.serviceCharge, symbol);
  return text;
}

export interface SettleChoice {
  tableId: number;
  tableName: string;
  userId: number;
  invoiceNumber: string;
  mode: SettleMode;
  method: SettleMethod;
  paidNowText: string;
}

/** The figures of the dine-in sale that settling records, as the back end stores them: whole paise. */
function settleSaleFigures(lines: readonly TableOrderItem[], bill: TableBill): StoredSale {
  return {
    order_type: 'dine_in',
    subtotal: bill.gross,
    tax_amount: bill.tax,
    cgst_amount: bill.cgst,
    sgst_amount: bill.sgst,
    igst_amount: 0,
    cess_amount: bill.cess,
    vat_amount: bill.vat,
    service_charge: bill.serviceCharge,
    is_interstate: false,
    discount_amount: bill.discount,
    // A table's bill is never rounded to the rupee.
    round_off_amount: 0,
    total: bill.grand,
    items: lines.map((line, index) => {
      const entry = bill.lines[index];
      return {
        hsn_code: null,
        quantity: line.quantity,
        unit_price: line.price,
        gst_rate: line.gst_rate,
        cess_rate: 0,
        cgst_amount: entry.cgst,
        sgst_amount: entry.sgst,
        igst_amount: entry.igst,
        cess_amount: entry.cess,
        vat_amount: entry.vat,
        // What the line's share of the bill discount took off its amount as printed.
        discount: round2(round2(line.price * line.quantity) - entry.taxable),
        taxable_amount: entry.taxable,
        line_total: round2(entry.taxable + entry.total),
      };
    }),
  };
}

/** The dine-in sale that settling records; one sale line per order line, in order. */
export function settleSaleData(lines: readonly TableOrderItem[], bill: TableBill, choice: SettleChoice): CreateSale {
  const received = amountReceived(choice.mode, choice.paidNowText, bill.grand);
  const figures = settleSaleFigures(lines, bill);
  return {
    ...figures,
    table_id: choice.tableId,
    customer_id: null,
    user_id: choice.userId,
    amount_received: received,
    discount_type: bill.discount > 0 ? 'flat' : null,
    invoice_number: choice.invoiceNumber === '' ? null : choice.invoiceNumber,
    payment_method: choice.method,
    payment_status: paymentStatus(choice.mode, received, bill.grand),
    status: 'completed',
    notes: 'Table ' + choice.tableName,
    items: lines.map((line, index) => ({
      product_id: line.product_id,
      item_code: line.code ?? null,
      product_name: line.name,
      ...figures.items[index],
      tax_regime: line.tax_regime || 'gst',
    })),
  };
}

/** The receipt shown once the table is settled. */
export function settleReceipt(
  lines: readonly TableOrderItem[],
  bill: TableBill,
  invoiceNumber: string,
  method: SettleMethod,
  cashText: string,
  change: number,
  settings: SettingsMap,
  now: Date,
  received: number = bill.grand,
): ReceiptData {
  const receipt: ReceiptData = {
    invoiceNumber,
    items: lines.map((line) => ({
      product_id: line.product_id,
      item_code: line.code ?? '',
      product_name: line.name,
      hsn_code: '',
      unit_price: line.price,
      gst_rate: line.gst_rate,
      cess_rate: 0,
      quantity: line.quantity,
      discount: 0,
      notes: '',
      tax_regime: line.tax_regime,
    })),
    // Printed from the sale as it is stored, as its reprint from the order list is.
    ...printedSums(settleSaleFigures(lines, bill)),
    isInterstate: false,
    paymentMethod: method,
    ...businessDetails(settings),
    currencySymbol: symbolOf(settings),
    date: formatDateTime(now),
    termsAndConditions: settings.invoice_terms ?? '',
    footerNote: settings.invoice_footer_note ?? '',
  };
  // A table closed on credit or part paid says so, with what is owed, as its reprint does.
  const owed = (printedPaise(receipt.grandTotal) - printedPaise(received)) / 100;
  if (owed > 0) {
    receipt.amountPaid = received;
    receipt.amountOwed = owed;
  }
  const tendered = readNumber(cashText);
  if (cashText !== '' && tendered !== null) receipt.amountTendered = tendered;
  if (change !== 0) receipt.change = change;
  return receipt;
}

/** The lines a settle bills: the order's lines that are not voided (none without an order). */
export function liveLines(order: TableOrder | null): TableOrderItem[] {
  return order ? order.items.filter((item) => !item.voided_at) : [];
}

/** What a line puts on the bill; a line stored again with the same content bills the same. */
const billedShape = (line: TableOrderItem) =>
  JSON.stringify([line.product_id, line.name, line.code, line.price, line.quantity, line.gst_rate, line.tax_regime, line.is_bar]);

/**
 * True when the order read again would bill otherwise than the lines on screen: a round
 * saved at another till, a line taken off there. Settling then bills nothing.
 */
export function linesChanged(shown: readonly TableOrderItem[], stored: readonly TableOrderItem[]): boolean {
  return shown.length !== stored.length || shown.some((line, i) => billedShape(line) !== billedShape(stored[i]));
}

export const ORDER_CHANGED = 'The order changed while it was open: check the new total.';

/** A sale as the sales list answers it (the fields used to find a sale made earlier). */
export type SaleListEntry = Pick<SaleListRow, 'id' | 'invoice_number' | 'order_type' | 'table_id'>;

/**
 * The dine-in sale of this table already stored under the order's reserved number:
 * a settle whose close failed left it behind, and settling again closes the order with it.
 */
export function storedSaleFor(sales: readonly SaleListEntry[], invoiceNumber: string, tableId: number): SaleListEntry | null {
  const number = invoiceNumber.trim();
  if (number === '') return null;
  return sales.find((sale) => sale.invoice_number === number && sale.order_type === 'dine_in' && sale.table_id === tableId) ?? null;
}

/**
 * The amount field's text after the keys a cashier typed before the dialog was ready
 * (one character, "Backspace" or "Enter" each): characters are added, Backspace takes
 * the last one off, and an Enter asks for the settle with the keys before it.
 */
export function typeAmount(text: string, keys: readonly string[]): { text: string; settle: boolean } {
  let typed = text;
  for (const key of keys) {
    if (key === 'Enter') return { text: typed, settle: true };
    typed = key === 'Backspace' ? typed.slice(0, -1) : typed + key;
  }
  return { text: typed, settle: false };
}
