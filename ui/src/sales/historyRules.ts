// The rules of the sales history: the default range, the chips over the list, how
// stored times are shown, what a past sale reprints as (receipt, tax invoice, HSN
// rows), what a recorded return prints as (credit note), and the sales CSV file.

import type { SettingsMap } from '../accounts';
import { csvText } from '../shell/csv';
import { formatDateTime, localDateText, localStampText, toDate } from '../shell/format';
import { ownStateCode, type ReceiptData, type ReceiptLine, type SalesInvoiceData } from './billingRules';
import { placeOfSupply, printedLine, printedSums, type SaleDetail } from '../shell/documents/documentText';
import type {
  SaleListRow as SaleListRecord,
  SalesExportRow as SalesExportRecord,
  SalesReturn as SalesReturnRecord,
  SalesReturnItem as ReturnedItemRecord,
} from '../shell/records';
import type { SalesReturnCompletion } from './salesReturnRules';

/** One sale of the list (`sales_get_all`). */
export type SaleListRow = Pick<
  SaleListRecord,
  | 'id'
  | 'paid'
  | 'due'
  | 'invoice_number'
  | 'customer_name'
  | 'user_name'
  | 'subtotal'
  | 'tax_amount'
  | 'total'
  | 'payment_method'
  | 'payment_status'
  | 'status'
  | 'created_at'
>;

/**
 * One line of a recorded return, as the list of returns carries it: its quantity at the
 * rate it was sold at, less its discount, is its taxable value (`line_total`).
 */
export type ReturnedItem = Pick<ReturnedItemRecord, 'product_name' | 'quantity' | 'unit_price' | 'tax_amount'> &
  Partial<
    Pick<
      ReturnedItemRecord,
      'hsn_code' | 'line_total' | 'discount' | 'service_charge' | 'service_charge_gst' | 'round_off' | 'rounding_difference'
    >
  >;

/** One recorded return (`sales_returns_get_all`), with its sale's customer and its lines. */
export type SalesReturnRow = Omit<SalesReturnRecord, ReturnExtras | 'status' | 'items'> &
  Partial<Pick<SalesReturnRecord, ReturnExtras>> & { status: string | null; items?: ReturnedItem[] | null };
type ReturnExtras =
  'customer_name' | 'customer_gstin' | 'service_charge' | 'service_charge_gst' | 'round_off' | 'adjusted' | 'sale_rounded';

// ---- the list ----------------------------------------------------------------------

/** The range a visit starts with: the last seven local days up to today. */
export function defaultRange(now: Date): { from: string; to: string } {
  const weekAgo = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 7, 12);
  return { from: localDateText(weekAgo), to: localDateText(now) };
}

export interface HistoryFigures {
  /** Listed sales. */
  count: number;
  /** Sum of the listed sales' totals, cancelled ones left out. */
  total: number;
  /** What every return of the range gave back, as the back end adds it up (not only the listed ones). */
  returnsTotal: number;
  /** The returns chip shows only when the range holds a return. */
  hasReturns: boolean;
}

/** The range's returns, counted and added up by the back end (`sales_returns_get_totals`). */
export interface ReturnTotals {
  count: number;
  total: number;
}

export function historyFigures(sales: readonly Pick<SaleListRow, 'total' | 'status'>[], returns: ReturnTotals | null): HistoryFigures {
  let total = 0;
  for (const sale of sales) if (sale.status !== 'cancelled') total += sale.total;
  return { count: sales.length, total, returnsTotal: returns?.total ?? 0, hasReturns: (returns?.count ?? 0) > 0 };
}

export type ChipColour = 'success' | 'error' | 'warning';

export function saleStatusColour(status: string): ChipColour {
  if (status === 'completed') return 'success';
  if (status === 'cancelled') return 'error';
  return 'warning';
}

/** Only a completed sale can take a return. */
export function canReturn(sale: Pick<SaleListRow, 'status'>): boolean {
  return sale.status === 'completed';
}

const two = (n: number) => String(n).padStart(2, '0');

/** A stored UTC time as the shop's local "YYYY-MM-DD HH:MM"; the text cut to 16 when it is no time. */
export function shownTime(stored: string | null | undefined): string {
  const date = toDate(stored);
  if (!date) return String(stored ?? '').slice(0, 16);
  return `${localDateText(date)} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** A stored UTC time as the shop's local date "YYYY-MM-DD". */
export function shownDay(stored: string | null | undefined): string {
  const date = toDate(stored);
  return date ? localDateText(date) : String(stored ?? '').slice(0, 10);
}

// ---- reprints of a stored sale -------------------------------------------------------

// The HSN rows of a stored sale, by code and rate, as every print of a sale has them.
export { storedHsnRows as hsnSummaryOfSale } from '../shell/documents/documentText';

const given = (text: string | null | undefined): string | undefined => (text ? text : undefined);

/** The shop as a receipt or credit note heads it, and the symbol of its amounts. */
function shopHeader(settings: SettingsMap) {
  return {
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin ?? '',
    currencySymbol: settings.currency_symbol ?? '',
  };
}

/** The receipt of a past sale, dated in local time; no tendered amount or change. */
export function receiptOfSale(sale: SaleDetail, settings: SettingsMap): ReceiptData {
  const items: ReceiptLine[] = sale.items.map((line) => ({
    product_id: line.product_id,
    item_code: line.item_code ?? '',
    product_name: line.product_name,
    hsn_code: line.hsn_code ?? '',
    unit_price: line.unit_price,
    gst_rate: line.gst_rate,
    cess_rate: line.cess_rate,
    quantity: line.quantity,
    discount: line.discount,
    notes: '',
    tax_regime: line.tax_regime,
  }));
  return {
    invoiceNumber: sale.invoice_number,
    date: formatDateTime(sale.created_at),
    ...shopHeader(settings),
    customerName: given(sale.customer_name),
    customerGstin: given(sale.customer_gstin),
    items,
    ...printedSums(sale),
    isInterstate: Boolean(sale.is_interstate),
    paymentMethod: sale.payment_method,
    ...owedOf(sale),
  };
}

/** What a receipt says of a sale not paid in full: what was paid and what is owed; nothing when settled. */
export function owedOf(sale: Pick<SaleDetail, 'paid' | 'due'>): Pick<ReceiptData, 'amountPaid' | 'amountOwed'> {
  const due = sale.due ?? 0;
  return due > 0 ? { amountPaid: sale.paid ?? 0, amountOwed: due } : {};
}

/**
 * The Payment chip of a row of the sales list: the method in capitals for a bill paid in
 * full; "Credit" with what is owed for one sold on credit; what was paid and what is owed
 * for a part-paid one.
 */
export function paymentChipText(row: { payment_method: string; paid: number; due: number }, symbol: string): string {
  const method = String(row.payment_method ?? '').toUpperCase();
  if (!(row.due > 0)) return method;
  const owed = `owed ${symbol}${row.due.toFixed(2)}`;
  if (!(row.paid > 0)) return `Credit · ${owed}`;
  return `${method} ${symbol}${row.paid.toFixed(2)} paid · ${owed}`;
}

/** The tax invoice of a past sale, dated with the local day it was made. */
export function invoiceOfSale(sale: SaleDetail, settings: SettingsMap, gstEnabled: boolean, now: Date): SalesInvoiceData {
  const stateCode = settings.business_state_code;
  const made = toDate(sale.created_at);
  return {
    invoiceNumber: sale.invoice_number,
    date: localDateText(made ?? now),
    placeOfSupply: placeOfSupply(sale, ownStateCode(settings)),
    isInterstate: Boolean(sale.is_interstate),
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address,
    businessPhone: settings.business_phone,
    businessEmail: given(settings.business_email),
    businessGstin: settings.business_gstin ?? '',
    businessStateCode: given(stateCode),
    customerName: given(sale.customer_name),
    customerGstin: given(sale.customer_gstin),
    customerStateCode: given(sale.customer_state_code),
    items: sale.items.map((line) => ({
      product_name: line.product_name,
      item_code: given(line.item_code),
      hsn_code: given(line.hsn_code),
      quantity: line.quantity,
      unit: 'Nos',
      unit_price: line.unit_price,
      discount: line.discount ?? 0,
      gst_rate: line.gst_rate,
      cess_rate: line.cess_rate ?? 0,
      ...printedLine(line, sale),
    })),
    ...printedSums(sale),
    paymentMethod: sale.payment_method,
    currencySymbol: settings.currency_symbol ?? '',
    termsAndConditions: given(settings.invoice_terms),
    footerNote: given(settings.invoice_footer_note),
    bankDetails: given(settings.bank_details),
    gstEnabled,
  };
}

// ---- the credit note -----------------------------------------------------------------

export interface CreditNoteData {
  returnNumber: string;
  invoiceNumber: string;
  date: string;
  reason: string;
  items: ReturnedItem[];
  subtotal: number;
  taxAmount: number;
  /** A settled table's service charge and its GST taken back with the goods. */
  serviceCharge: number;
  serviceChargeGst: number;
  /**
   * The share of the bill's rounding (below nothing for a bill rounded down), or on a bill
   * that was not rounded, of the paise its printed pieces missed its total by; printed as
   * its own figure, never inside the taxable value or the discount.
   */
  roundOff: number;
  /** Whether the sale was rounded to the rupee: the round-off reads "Round Off", else "Rounding difference". */
  saleRounded: boolean;
  total: number;
  /** Of the total, what was set against what was still owed on the bill; the rest was handed back. */
  adjusted: number;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  currencySymbol: string;
  customerName?: string;
  customerGstin?: string;
  termsAndConditions: string;
}

/** The credit note of a recorded return: its stored figures, lines and customer, dated in local time. */
export function creditNoteOfReturn(row: SalesReturnRow, settings: SettingsMap): CreditNoteData {
  return {
    returnNumber: row.return_number,
    invoiceNumber: row.invoice_number,
    date: formatDateTime(row.created_at),
    reason: row.reason ?? '',
    items: row.items ?? [],
    subtotal: row.subtotal,
    taxAmount: row.tax_amount,
    serviceCharge: row.service_charge ?? 0,
    serviceChargeGst: row.service_charge_gst ?? 0,
    roundOff: row.round_off ?? 0,
    saleRounded: row.sale_rounded ?? (row.round_off ?? 0) !== 0,
    total: row.total,
    adjusted: row.adjusted ?? 0,
    ...shopHeader(settings),
    customerName: given(row.customer_name),
    customerGstin: given(row.customer_gstin),
    termsAndConditions: settings.invoice_terms ?? '',
  };
}

/** A returned line's amount before tax: as stored, else quantity times rate less its discount. */
export function returnedAmount(item: ReturnedItem): number {
  return typeof item.line_total === 'number' ? item.line_total : item.quantity * item.unit_price - (item.discount ?? 0);
}

/**
 * What a returned line refunds: its amount, its tax, its share of a table's service charge
 * with its GST, its round-off and its rounding difference.
 */
export function returnedRefund(item: ReturnedItem): number {
  return (
    returnedAmount(item) +
    (item.tax_amount ?? 0) +
    (item.service_charge ?? 0) +
    (item.service_charge_gst ?? 0) +
    (item.round_off ?? 0) +
    (item.rounding_difference ?? 0)
  );
}

// ---- the sales CSV -------------------------------------------------------------------

/** One sale as the export gives it (`sales_export_data`). */
export type SalesExportRow = Omit<SalesExportRecord, 'id' | 'order_type'>;

export const SALES_CSV_HEADER = [
  'Invoice',
  'Date',
  'Customer',
  'GSTIN',
  'State',
  'Billed By',
  'Subtotal',
  'CGST',
  'SGST',
  'IGST',
  'Cess',
  'Tax',
  'Discount',
  'Total',
  'Payment',
  'Status',
];

/** A number in its shortest decimal form, as it reads back. */
const numberCell = (value: number) => String(value);

/** The sales file: the header, then one line per sale in the export's order, its time in local time. */
export function salesCsv(rows: readonly SalesExportRow[]): string {
  return csvText(
    SALES_CSV_HEADER,
    rows.map((row) => [
      row.invoice_number,
      localStampText(row.date) || row.date,
      row.customer_name ?? '',
      row.customer_gstin ?? '',
      row.customer_state_code ?? '',
      row.billed_by ?? '',
      numberCell(row.subtotal),
      numberCell(row.cgst),
      numberCell(row.sgst),
      numberCell(row.igst),
      numberCell(row.cess),
      numberCell(row.tax_amount),
      numberCell(row.discount),
      numberCell(row.total),
      row.payment_method,
      row.status,
    ]),
  );
}

export function salesCsvFileName(from: string, to: string): string {
  return `sales_${from}_to_${to}.csv`;
}

/** Fetches the sales of the range and hands them over as the CSV file; a failing fetch writes nothing. */
export async function exportSalesCsv(
  from: string,
  to: string,
  salesData: (from: string, to: string) => Promise<SalesExportRow[]>,
  download: (text: string, fileName: string, type: string) => void,
): Promise<void> {
  const rows = await salesData(from, to);
  download(salesCsv(rows), salesCsvFileName(from, to), 'text/csv');
}

/**
 * The credit note right after a return is recorded: the stored return when the fresh
 * list holds it, else the reply's figures with the lines as the review showed them
 * (the way they are booked).
 */
export function creditNoteAfterReturn(
  completion: SalesReturnCompletion,
  storedRows: readonly SalesReturnRow[],
  settings: SettingsMap,
  now: Date,
): CreditNoteData {
  const stored = storedRows.find((row) => row.id === completion.id);
  if (stored) return creditNoteOfReturn(stored, settings);
  return {
    ...creditNoteOfReturn(
      {
        id: completion.id,
        return_number: completion.return_number,
        sale_id: 0,
        invoice_number: completion.invoice_number,
        subtotal: completion.subtotal,
        tax_amount: completion.tax_amount,
        service_charge: completion.service_charge,
        service_charge_gst: completion.service_charge_gst,
        round_off: completion.round_off,
        sale_rounded: completion.preview.sale_rounded,
        total: completion.total,
        adjusted: completion.adjusted,
        reason: completion.reason,
        status: 'completed',
        created_at: '',
        user_name: null,
        customer_name: completion.customerName,
        customer_gstin: completion.customerGstin,
        items: completion.preview.items,
      },
      settings,
    ),
    date: formatDateTime(now),
  };
}
