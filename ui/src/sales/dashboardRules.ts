// The dashboard's figures: its dates, the counts of the module lists, what the parties
// owe and are owed, the best customers, the recent sales trend, the stock by category
// and the stock overview. The stock figures are added up by the back end; the rest is
// worked out from the list replies as they came.
import type { DailySummary, SalesPeriodRow, StockSummary, TopProductRow } from '../shell/records';
import { localDateText } from '../shell/format';
import type { Party } from './partyCustomer';

// The replies these rules read, declared once with the records.
export type { DailySummary, SalesPeriodRow, TopProductRow };

/** Today and the day 30 days before, local dates "yyyy-MM-dd": a window of 31 days. */
export function recentWindow(now: Date): { from: string; to: string } {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 30);
  return { from: localDateText(start), to: localDateText(now) };
}

/** The number of rows of a list reply; 0 for anything that is not a list. */
export function replyCount(reply: unknown): number {
  return Array.isArray(reply) ? reply.length : 0;
}

/** The line under the heading. */
export function greeting(businessMode: string | undefined): string {
  return `Welcome back! Here's an overview of your ${businessMode === 'restaurant' ? 'restaurant' : 'store'}.`;
}

type PartyTotals = Pick<Party, 'name' | 'type' | 'total_sales' | 'total_purchases'>;

/**
 * Each party's sales less its purchases: a positive balance is owed to the shop,
 * a negative one is owed by it. The opening balance does not enter.
 */
export function partyBalances(parties: readonly PartyTotals[]): { receivables: number; payables: number } {
  let receivables = 0;
  let payables = 0;
  for (const party of parties) {
    const balance = (party.total_sales ?? 0) - (party.total_purchases ?? 0);
    if (balance > 0) receivables += balance;
    else if (balance < 0) payables -= balance;
  }
  return { receivables, payables };
}

export interface TopCustomer {
  name: string;
  total: number;
}

/**
 * The customers (and parties that are both) with the highest sales, at most five;
 * ties keep the list's order. A party that has bought nothing is no top customer.
 */
export function topCustomers(parties: readonly PartyTotals[], count = 5): TopCustomer[] {
  return parties
    .filter((p) => (p.type === 'customer' || p.type === 'both') && (p.total_sales ?? 0) > 0)
    .map((p) => ({ name: p.name, total: p.total_sales ?? 0 }))
    .sort((a, b) => b.total - a.total)
    .slice(0, count);
}

/** The seven latest days that had sales, oldest first (the report lists only such days, in order). */
export function salesTrend(rows: readonly SalesPeriodRow[]): SalesPeriodRow[] {
  return rows.slice(-7);
}

/** What the stock would sell for less what it cost. */
export function potentialMargin(stock: Pick<StockSummary, 'cost_value' | 'retail_value'>): number {
  return stock.retail_value - stock.cost_value;
}

/** The restock chip's colour: nothing left is an error, some left a warning. */
export function restockChipColour(stock: number): 'error' | 'warning' {
  return stock <= 0 ? 'error' : 'warning';
}
