// The rules of the purchases page: the date range, the dates it shows, what Save
// Purchase sends, the printed purchase bill's data, the purchase orders tab's counts
// and search, and the debit note's data.
import { purchaseLocalStamp } from '../shell/documents/purchaseDate';
import { localDateText, localStampText } from '../shell/format';
import { lineRecord, lineTotals, sentLines, type DraftLine } from './lineRules';
import type { ProductChoice, VendorChoice, VendorParty } from './types';
import type { CreatePurchase, PurchaseDetail, PurchaseListRow, PurchaseOrder, PurchaseReturn } from '../shell/records';

type Settings = Readonly<Record<string, string | undefined>>;

// ---- dates -------------------------------------------------------------------------

/** The purchases tab's first range: the last 30 days up to today, local dates. */
export function defaultRange(now: Date): { from: string; to: string } {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 30);
  return { from: localDateText(start), to: localDateText(now) };
}

/** The local calendar date of a purchase. */
export function purchaseLocalDate(purchase: Pick<PurchaseListRow, 'purchase_number' | 'purchase_date'>): string {
  return purchaseLocalStamp(purchase).slice(0, 10);
}

/** The local date of a stored UTC timestamp ("yyyy-MM-dd"), or its first ten characters when unreadable. */
export function stampLocalDate(stamp: string): string {
  return (localStampText(stamp) || stamp).slice(0, 10);
}

/** A stored UTC timestamp in local time, to the minute ("yyyy-MM-dd HH:mm"). */
export function stampLocalMinute(stamp: string): string {
  return (localStampText(stamp) || stamp).slice(0, 16);
}

// ---- recording a purchase ------------------------------------------------------------

export interface PurchaseDraft {
  /** The vendor party; none for a walk-in purchase. */
  vendor: VendorChoice | null;
  lines: DraftLine[];
  notes: string;
}

export const emptyPurchaseDraft: PurchaseDraft = Object.freeze({ vendor: null, lines: [], notes: '' }) as PurchaseDraft;

/** What Save Purchase sends, or null when nobody is signed in or no line has a product. */
export function purchaseRequest(draft: PurchaseDraft, userId: number | null | undefined): CreatePurchase | null {
  const lines = sentLines(draft.lines);
  if (userId == null || lines.length === 0) return null;
  const { subtotal, tax, total } = lineTotals(draft.lines);
  return {
    supplier_id: draft.vendor?.id ?? null,
    user_id: userId,
    subtotal,
    tax_amount: tax,
    total,
    notes: draft.notes === '' ? null : draft.notes,
    items: lines.map(lineRecord),
  };
}

// ---- the printed purchase bill -------------------------------------------------------

export interface PurchaseBillItem {
  product_name: string;
  hsn_code: string;
  quantity: number;
  unit?: string;
  unit_price: number;
  gst_rate: number;
  tax_amount: number;
  line_total: number;
}

export interface PurchaseBillData {
  purchaseNumber: string;
  date: string;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  businessStateCode?: string;
  vendorName: string;
  vendorAddress?: string;
  vendorPhone?: string;
  vendorGstin?: string;
  vendorStateCode?: string;
  items: PurchaseBillItem[];
  subtotal: number;
  taxAmount: number;
  total: number;
  notes?: string;
  currencySymbol: string;
}

const present = (text: string | null | undefined): string | undefined => (text ? text : undefined);

/**
 * The bill of a listed purchase. The vendor's details come from the first vendor
 * party carrying the supplier's name exactly; the lines and notes from the purchase
 * detail when it could be read (the unit from the product, when still listed).
 */
export function purchaseBillData(
  row: PurchaseListRow,
  detail: PurchaseDetail | null,
  vendors: readonly VendorParty[],
  products: readonly ProductChoice[],
  settings: Settings,
): PurchaseBillData {
  const vendor = row.supplier_name ? vendors.find((v) => v.name === row.supplier_name) : undefined;
  const items = (detail?.items ?? []).map((line) => {
    const unit = present(products.find((p) => p.id === line.product_id)?.unit);
    return {
      product_name: line.product_name,
      hsn_code: line.hsn_code,
      quantity: line.quantity,
      ...(unit ? { unit } : {}),
      unit_price: line.unit_price,
      gst_rate: line.gst_rate,
      tax_amount: line.gst_amount,
      line_total: line.line_total,
    };
  });
  const data: PurchaseBillData = {
    purchaseNumber: row.purchase_number,
    date: purchaseLocalDate(row),
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin ?? '',
    vendorName: row.supplier_name || 'Unknown Vendor',
    items,
    subtotal: row.subtotal,
    taxAmount: row.tax_amount,
    total: row.total,
    currencySymbol: settings.currency_symbol ?? '',
  };
  const businessStateCode = present(settings.business_state_code);
  if (businessStateCode) data.businessStateCode = businessStateCode;
  const vendorAddress = present(vendor?.billing_address);
  if (vendorAddress) data.vendorAddress = vendorAddress;
  const vendorPhone = present(vendor?.mobile);
  if (vendorPhone) data.vendorPhone = vendorPhone;
  const vendorGstin = present(vendor?.gstin);
  if (vendorGstin) data.vendorGstin = vendorGstin;
  const vendorStateCode = present(vendor?.state_code);
  if (vendorStateCode) data.vendorStateCode = vendorStateCode;
  const notes = present(detail?.notes);
  if (notes) data.notes = notes;
  return data;
}

// ---- the purchase orders tab ---------------------------------------------------------

export const orderStatusFilters = ['', 'draft', 'sent', 'confirmed', 'received', 'cancelled'] as const;
export type OrderStatusFilter = (typeof orderStatusFilters)[number];

export function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function statusFilterLabel(status: OrderStatusFilter): string {
  return status === '' ? 'All' : capitalised(status);
}

/** The four cards: every loaded order, and the drafts, confirmed and received among them. */
export function orderCounts(orders: readonly PurchaseOrder[]) {
  const count = (status: string) => orders.filter((o) => o.status === status).length;
  return { total: orders.length, draft: count('draft'), confirmed: count('confirmed'), received: count('received') };
}

/** The orders whose number or vendor contains the text, ignoring letter case. */
export function searchOrders(orders: readonly PurchaseOrder[], text: string): PurchaseOrder[] {
  const wanted = text.toLowerCase();
  if (wanted === '') return [...orders];
  return orders.filter((o) => o.po_number.toLowerCase().includes(wanted) || o.party_name.toLowerCase().includes(wanted));
}

/** Orders may be edited while draft or sent. */
export function orderEditable(status: string): boolean {
  return status === 'draft' || status === 'sent';
}

// ---- the debit note ------------------------------------------------------------------

export interface DebitNoteData {
  returnNumber: string;
  purchaseNumber: string;
  date: string;
  reason: string;
  vendorName: string;
  items: PurchaseReturn['items'];
  subtotal: number;
  taxAmount: number;
  total: number;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  currencySymbol: string;
}

/** The debit note of a listed return; its date is the return's time, local. */
export function debitNoteData(ret: PurchaseReturn, settings: Settings): DebitNoteData {
  return {
    returnNumber: ret.return_number,
    purchaseNumber: ret.purchase_number,
    date: localStampText(ret.created_at) || ret.created_at,
    reason: ret.reason ?? '',
    vendorName: ret.party_name,
    items: ret.items ?? [],
    subtotal: ret.subtotal,
    taxAmount: ret.tax_amount,
    total: ret.total,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin ?? '',
    currencySymbol: settings.currency_symbol ?? '',
  };
}

/** A return's status as listed: "completed" when empty; completed in green, else amber. */
export function returnStatus(status: string): { label: string; color: 'success' | 'warning' } {
  const label = status || 'completed';
  return { label, color: label === 'completed' ? 'success' : 'warning' };
}
