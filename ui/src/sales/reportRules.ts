// The reports screen's figures: the range's cards, the purchases table and the top
// vendors, and the ledger of one party with its running balance.
//
// A party's entries and their running balances are chosen and worked out by the back end
// (`parties_get_ledger`); the page only writes them.
import type { PartyLedgerEntry, PurchaseListRow } from '../shell/records';
import { purchaseLocalStamp } from '../shell/documents/purchaseDate';
import { formatAmount } from '../shell/format';
import { round2 } from '../shell/gst';
import type { Party } from './partyCustomer';
import type { SalesPeriodRow } from './dashboardRules';

export { recentWindow as reportRange } from './dashboardRules';

// ---- cards -----------------------------------------------------------------------------

export interface RangeTotals {
  totalSales: number;
  totalOrders: number;
  /** Sales over orders; 0 without orders. */
  averageOrder: number;
}

/** The three cards: sums over the period rows, the average worked out from the sums. */
export function rangeTotals(rows: readonly SalesPeriodRow[]): RangeTotals {
  let totalSales = 0;
  let totalOrders = 0;
  for (const row of rows) {
    totalSales += row.total_sales;
    totalOrders += row.order_count;
  }
  return { totalSales, totalOrders, averageOrder: totalOrders > 0 ? totalSales / totalOrders : 0 };
}

// ---- purchases -------------------------------------------------------------------------

export interface PurchaseView {
  id: number;
  date: string;
  number: string;
  vendor: string;
  subtotal: number;
  tax: number;
  total: number;
}

/** A purchase as the purchases table shows it: its local date, number and vendor, "-" for what it lacks. */
export function purchaseView(p: PurchaseListRow): PurchaseView {
  return {
    id: p.id,
    date: (p.purchase_date && purchaseLocalStamp(p).slice(0, 10)) || '-',
    number: p.purchase_number || '-',
    vendor: p.supplier_name || '-',
    subtotal: p.subtotal ?? 0,
    tax: p.tax_amount ?? 0,
    total: p.total ?? 0,
  };
}

export const UNKNOWN_VENDOR = 'Unknown';

export interface VendorTotal {
  vendor: string;
  total: number;
}

/** The purchases summed by vendor, largest first (ties in the order their first purchase came), at most ten. */
export function topVendors(purchases: readonly Pick<PurchaseListRow, 'supplier_name' | 'total'>[]): VendorTotal[] {
  const sums = new Map<string, VendorTotal>();
  for (const p of purchases) {
    const vendor = p.supplier_name || UNKNOWN_VENDOR;
    const sum = sums.get(vendor) ?? { vendor, total: 0 };
    sum.total += p.total ?? 0;
    sums.set(vendor, sum);
  }
  return [...sums.values()].sort((a, b) => b.total - a.total).slice(0, 10);
}

/**
 * Total sales less total purchases, to the paisa by the one rule, which never answers a
 * negative zero: sums of paise drift in binary (10.10 + 20.20 − 30.30).
 */
export function netDifference(totalSales: number, totalPurchases: number): number {
  return round2(totalSales - totalPurchases);
}

/** The sum of the purchases' totals. */
export function purchasesTotal(purchases: readonly Pick<PurchaseListRow, 'total'>[]): number {
  return purchases.reduce((sum, p) => sum + (p.total ?? 0), 0);
}

// ---- the party ledger ----------------------------------------------------------------

export type LedgerType = 'Sale' | 'Purchase' | 'Sales Return' | 'Purchase Return';

/**
 * One entry: `date` is the document's local time "yyyy-MM-dd HH:mm:ss" (or as much of it
 * as the document has), "" when it has none; one of `debit` and `credit` is 0; `balance`
 * the party's balance after it.
 */
export type LedgerEntry = PartyLedgerEntry;

/** An entry's date as "dd/MM/yyyy"; "-" when it has none. */
export function ledgerDateText(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : '-';
}

/** The type chip's colour. */
export function ledgerTypeColour(type: string): 'warning' | 'success' | 'primary' {
  if (type.includes('Return')) return 'warning';
  return type === 'Sale' ? 'success' : 'primary';
}

/** A debit or credit cell: two decimals, or "-" for none. */
export function ledgerAmountText(amount: number): string {
  return amount === 0 ? '-' : formatAmount(amount);
}

/** The party picker's entry: "Acme Traders (vendor)". */
export function partyOptionLabel(party: Pick<Party, 'name' | 'type'>): string {
  return `${party.name} (${party.type})`;
}
