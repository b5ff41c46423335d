// The reports screen's figures: the range's cards, the purchases table and the top
// vendors, and the ledger of one party with its running balance.
//
// A party's documents: its sales are those of its customers row (the till's rule), its
// purchases and purchase returns those of the supplier rows carrying the party's exact
// name (purchasing's rule), and its sales returns are found through their sales. A
// cancelled sale is no debit, and a return of it no credit.
import type { PurchaseListRow, PurchaseReturn } from '../shell/records';
import { purchaseLocalStamp } from '../shell/documents/purchaseDate';
import { formatAmount, localStampText } from '../shell/format';
import { round2 } from '../shell/gst';
import type { Party } from './partyCustomer';
import type { SalesPeriodRow } from './dashboardRules';

export { recentWindow as reportRange } from './dashboardRules';

/** A row of the sales list, as far as the ledger reads it. */
export interface LedgerSale {
  id: number;
  invoice_number: string | null;
  customer_id: number | null;
  total: number | null;
  status: string;
  created_at: string;
}

/** A row of the sales returns list, as far as the ledger reads it. */
export interface LedgerSalesReturn {
  id: number;
  return_number: string | null;
  sale_id: number;
  total: number;
  created_at: string;
}

type LedgerPurchase = Pick<PurchaseListRow, 'id' | 'purchase_number' | 'supplier_name' | 'total' | 'purchase_date'>;
type LedgerPurchaseReturn = Pick<PurchaseReturn, 'id' | 'return_number' | 'party_name' | 'total' | 'created_at'>;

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

/** Money to the paisa, never a negative zero: sums of paise drift in binary (10.10 + 20.20 − 30.30). */
const paise = (amount: number): number => round2(amount) + 0;

/** Total sales less total purchases, to the paisa. */
export function netDifference(totalSales: number, totalPurchases: number): number {
  return paise(totalSales - totalPurchases);
}

/** The sum of the purchases' totals. */
export function purchasesTotal(purchases: readonly Pick<PurchaseListRow, 'total'>[]): number {
  return purchases.reduce((sum, p) => sum + (p.total ?? 0), 0);
}

// ---- the party ledger ----------------------------------------------------------------

export type LedgerType = 'Sale' | 'Purchase' | 'Sales Return' | 'Purchase Return';

export interface LedgerEntry {
  /** Local time "yyyy-MM-dd HH:mm:ss" (or as much of it as the document has); "" when it has none. */
  date: string;
  type: LedgerType;
  ref: string;
  debit: number;
  credit: number;
}

export interface LedgerSources {
  /** The id of the party's customers row; null when it has none (then it has no sales). */
  customerId: number | null;
  sales: readonly LedgerSale[];
  purchases: readonly LedgerPurchase[];
  salesReturns: readonly LedgerSalesReturn[];
  purchaseReturns: readonly LedgerPurchaseReturn[];
}

const stampOf = (utc: string | null | undefined): string => (utc ? localStampText(utc) || utc : '');

/**
 * The party's entries, ordered by their local date and time; entries of the same
 * moment keep the order sales, purchases, sales returns, purchase returns.
 */
export function ledgerEntries(party: Pick<Party, 'name'>, sources: LedgerSources): LedgerEntry[] {
  const entries: LedgerEntry[] = [];
  const saleIds = new Set<number>();
  for (const s of sources.sales) {
    if (sources.customerId === null || s.customer_id !== sources.customerId || s.status === 'cancelled') continue;
    saleIds.add(s.id);
    entries.push({
      date: stampOf(s.created_at),
      type: 'Sale',
      ref: s.invoice_number || `INV-${s.id}`,
      debit: s.total ?? 0,
      credit: 0,
    });
  }
  for (const p of sources.purchases) {
    if (p.supplier_name !== party.name) continue;
    entries.push({
      date: p.purchase_date ? purchaseLocalStamp(p) : '',
      type: 'Purchase',
      ref: p.purchase_number || `PO-${p.id}`,
      debit: 0,
      credit: p.total ?? 0,
    });
  }
  for (const r of sources.salesReturns) {
    if (!saleIds.has(r.sale_id)) continue;
    entries.push({
      date: stampOf(r.created_at),
      type: 'Sales Return',
      ref: r.return_number || `SR-${r.id}`,
      debit: 0,
      credit: r.total ?? 0,
    });
  }
  for (const r of sources.purchaseReturns) {
    if (r.party_name !== party.name) continue;
    entries.push({
      date: stampOf(r.created_at),
      type: 'Purchase Return',
      ref: r.return_number || `PR-${r.id}`,
      debit: r.total ?? 0,
      credit: 0,
    });
  }
  // The sort is stable, so equal dates keep the gathering order.
  return entries.sort((a, b) => a.date.localeCompare(b.date));
}

export interface LedgerRow extends LedgerEntry {
  balance: number;
}

/** Each entry with the balance after it, starting from the opening balance: debits raise it, credits lower it. */
export function runningBalance(openingBalance: number | undefined, entries: readonly LedgerEntry[]): LedgerRow[] {
  let balance = openingBalance ?? 0;
  return entries.map((entry) => {
    balance = paise(balance + entry.debit - entry.credit);
    return { ...entry, balance };
  });
}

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
