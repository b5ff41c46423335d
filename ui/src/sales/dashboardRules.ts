// The dashboard's figures: its dates, the counts of the module lists, what the parties
// owe and are owed, the best customers, the recent sales trend, the stock by category
// and the stock overview. The counts, the parties' figures and the stock figures are
// worked out by the back end; the rest from the report replies as they came.
import type { DailySummary, SalesPeriodRow, StockSummary, TopCustomer, TopProductRow } from '../shell/records';
import { localDateText } from '../shell/format';

// The replies these rules read, declared once with the records.
export type { DailySummary, SalesPeriodRow, TopCustomer, TopProductRow };

/** Today and the day 30 days before, local dates "yyyy-MM-dd": a window of 31 days. */
export function recentWindow(now: Date): { from: string; to: string } {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 30);
  return { from: localDateText(start), to: localDateText(now) };
}

/** The number a count command answered; 0 for anything else. */
export function countReply(reply: unknown): number {
  return typeof reply === 'number' && Number.isInteger(reply) && reply >= 0 ? reply : 0;
}

/** The line under the heading. */
export function greeting(businessMode: string | undefined): string {
  return `Welcome back! Here's an overview of your ${businessMode === 'restaurant' ? 'restaurant' : 'store'}.`;
}

export interface PartyFigures {
  /** What the parties owe the shop and what it owes them (each party's sales less its purchases). */
  receivables: number;
  payables: number;
  /** At most five, the highest sales first. */
  customers: TopCustomer[];
}

const amountOf = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** The parties' figures as the back end answered them; zeros and no customers for anything else. */
export function partyFigures(reply: unknown): PartyFigures {
  const r = reply !== null && typeof reply === 'object' ? (reply as Record<string, unknown>) : {};
  const customers = Array.isArray(r.top_customers)
    ? (r.top_customers as unknown[])
        .filter((c): c is Record<string, unknown> => c !== null && typeof c === 'object' && typeof (c as TopCustomer).name === 'string')
        .map((c) => ({ name: c.name as string, total: amountOf(c.total) }))
    : [];
  return { receivables: amountOf(r.receivables), payables: amountOf(r.payables), customers };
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
