// The rules of the restaurant reports screen: its figures, the busiest hour, the
// dish margins and the kitchen-against-billing cards, as texts and colours.

import { localDateText, paymentMethodLabel, toDate } from '../shell/format';
import type {
  DishPerformanceRow,
  HourlyServiceRow,
  KotReconciliation,
  KotReconciliationRow,
  PaymentMethodRow,
  RestaurantReport,
  TableTurnoverRow,
  VoidedLine,
} from '../shell/records';

// The replies these rules read, declared once with the records.
export type {
  DishPerformanceRow,
  HourlyServiceRow,
  KotReconciliation,
  KotReconciliationRow,
  PaymentMethodRow,
  RestaurantReport,
  TableTurnoverRow,
  VoidedLine,
};

export type ChipColour = 'default' | 'success' | 'warning' | 'error' | 'info';

export const NOTHING = '—';

/** The range a restaurant screen starts with: today's local date at both ends. */
export function todayRange(now: Date): { from: string; to: string } {
  const today = localDateText(now);
  return { from: today, to: today };
}

/** "₹" and the amount with two decimals, whatever the currency setting; a missing amount is ₹0.00. */
export function rupees(amount: number | null | undefined): string {
  const value = typeof amount === 'number' && Number.isFinite(amount) ? amount : 0;
  return '₹' + value.toFixed(2);
}

/** 0 → "12am", 9 → "9am", 12 → "12pm", 13 → "1pm". */
export function hourLabel(hour: number): string {
  return `${((hour + 11) % 12) + 1}${hour < 12 ? 'am' : 'pm'}`;
}

/** A stored UTC time of an order or a void, in local time ("16/12/25, 7:05 pm"); "—" when unreadable. */
export function orderTimeText(stored: string | null | undefined): string {
  const date = toDate(stored);
  if (!date) return NOTHING;
  return date.toLocaleString('en-IN', { dateStyle: 'short', timeStyle: 'short' });
}

/** The hour with the strictly largest revenue, the earlier one on a tie; none when the best is not above 0. */
export function busiestHour(shape: readonly HourlyServiceRow[]): HourlyServiceRow | null {
  let best: HourlyServiceRow | null = null;
  for (const entry of shape) {
    if (best === null || entry.revenue > best.revenue) best = entry;
  }
  return best !== null && best.revenue > 0 ? best : null;
}

/** "Busiest 1pm", or null when there is no busiest hour to show. */
export function busiestChipText(shape: readonly HourlyServiceRow[]): string | null {
  const best = busiestHour(shape);
  return best ? `Busiest ${hourLabel(best.hour)}` : null;
}

/** Each hour's bar: its revenue as a share (0 to 100) of the largest revenue of the day. */
export function shapeBars(shape: readonly HourlyServiceRow[]): { label: string; percent: number; money: string; bills: string }[] {
  const largest = shape.reduce((most, entry) => Math.max(most, entry.revenue), 0);
  return shape.map((entry) => ({
    label: hourLabel(entry.hour),
    percent: largest > 0 ? (entry.revenue / largest) * 100 : 0,
    money: rupees(entry.revenue),
    bills: `${entry.bills} bill${entry.bills === 1 ? '' : 's'}`,
  }));
}

export interface FigureText {
  label: string;
  value: string;
  note?: string;
  colour?: string;
}

/** The six figure cards of the Service tab. */
export function serviceFigures(report: RestaurantReport): FigureText[] {
  return [
    { label: 'Revenue', value: rupees(report.revenue), note: `${report.bills} bills` },
    { label: 'Average bill', value: rupees(report.average_bill), note: `${report.plates.toFixed(0)} plates served` },
    { label: 'Table turns', value: report.table_turns.toFixed(1), note: 'bills per table used' },
    { label: 'Food / Bar', value: `${rupees(report.food_revenue)} / ${rupees(report.bar_revenue)}` },
    {
      label: 'Sent back',
      value: rupees(report.voided_value),
      note: `${report.voided_plates.toFixed(0)} plates`,
      colour: report.voided_value > 0 ? '#d32f2f' : undefined,
    },
    {
      label: 'Owed',
      value: rupees(report.credit_outstanding),
      note: 'credit and part paid',
      colour: report.credit_outstanding > 0 ? '#ed6c02' : undefined,
    },
  ];
}

/** The food-cost note, when there is a food cost: its lead text and the share in bold. */
export function foodCostNote(report: RestaurantReport): { lead: string; share: string } | null {
  if (!(report.food_cost > 0)) return null;
  const share = (report.food_cost / Math.max(report.revenue, 1)) * 100;
  return {
    lead: `Food cost ${rupees(report.food_cost)} against ${rupees(report.revenue)} taken — `,
    share: `${share.toFixed(1)}%`,
  };
}

/** A row of "How they paid": the method as people write it ("Cash", "UPI"), bills, amount and its share of revenue. */
export function paymentRow(row: PaymentMethodRow, revenue: number): { method: string; bills: number; amount: string; share: string } {
  return {
    method: paymentMethodLabel(row.method),
    bills: row.bills,
    amount: rupees(row.amount),
    share: revenue > 0 ? `${((row.amount / revenue) * 100).toFixed(0)}%` : NOTHING,
  };
}

/** A dish's cost and margin: "no recipe" and no margin without a cost. */
export function dishMargin(dish: DishPerformanceRow): { cost: string | null; margin: string | null; colour: ChipColour } {
  if (!(dish.cost > 0)) return { cost: null, margin: null, colour: 'default' };
  const m = dish.revenue > 0 ? ((dish.revenue - dish.cost) / dish.revenue) * 100 : 0;
  return {
    cost: rupees(dish.cost),
    margin: `${m.toFixed(0)}%`,
    colour: m > 60 ? 'success' : m > 30 ? 'warning' : 'error',
  };
}

/** A row of the Tables tab. */
export function tableTurnoverCells(row: TableTurnoverRow): {
  name: string;
  seats: string;
  turns: number;
  revenue: string;
  averageBill: string;
  sitting: string;
} {
  return {
    name: row.table_name,
    seats: row.covers === 0 ? NOTHING : String(row.covers),
    turns: row.turns,
    revenue: rupees(row.revenue),
    averageBill: rupees(row.average_bill),
    sitting: `${Math.round(row.average_minutes)} min`,
  };
}

// ---- kitchen against billing -------------------------------------------------

export interface ReconciliationCard {
  caption: string;
  value: string;
  /** The palette colour the value is written in (a shade of it that reads on the card); plain text without one. */
  tone?: 'success' | 'warning' | 'error';
  /** The card's border is drawn in the error colour. */
  alarm?: boolean;
}

export function reconciliationCards(r: KotReconciliation): ReconciliationCard[] {
  const unaccounted = r.unaccounted_value > 0;
  return [
    { caption: 'Sent to the kitchen', value: rupees(r.sent_value) },
    { caption: 'Billed in the ledger', value: rupees(r.billed_value), tone: 'success' },
    { caption: 'Sent back by guests', value: rupees(r.voided_value) },
    { caption: 'On credit / part paid', value: rupees(r.credit_value), tone: 'warning' },
    {
      caption: 'Unaccounted for',
      value: rupees(r.unaccounted_value),
      ...(unaccounted ? { tone: 'error' as const } : {}),
      alarm: unaccounted,
    },
  ];
}

/** The warning about orders still open, or null when none is. */
export function openOrdersWarning(openOrders: number): string | null {
  if (!(openOrders > 0)) return null;
  return (
    `${openOrders} table${openOrders === 1 ? ' is' : 's are'} still open in this period. ` +
    'Their food has gone out and no bill has been taken — settle or cancel them before closing the day, ' +
    'or this figure will never balance.'
  );
}

export function orderStatusColour(status: string): ChipColour {
  if (status === 'closed') return 'success';
  if (status === 'open') return 'warning';
  if (status === 'cancelled') return 'error';
  return 'default';
}

const PAYMENT_LABELS: Record<string, string> = {
  completed: 'Paid',
  partial: 'Part paid',
  pending: 'Credit',
  refunded: 'Refunded',
};

/** The payment chip of a reconciliation row, or null when the order has no sale. */
export function paymentChip(status: string | null | undefined): { label: string; colour: ChipColour } | null {
  if (status === null || status === undefined) return null;
  return {
    label: Object.hasOwn(PAYMENT_LABELS, status) ? PAYMENT_LABELS[status] : status,
    colour: status === 'completed' ? 'success' : 'warning',
  };
}

export const reconciliationHeading = (voids: number) => `Taken off bills (${voids})`;
