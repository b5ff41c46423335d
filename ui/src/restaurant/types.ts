// The records of restaurant service as the back end answers them.

/** A dining table (inactive tables are never listed). */
export interface RestaurantTable {
  id: number;
  name: string;
  capacity: number;
  status: string;
  position_x: number;
  position_y: number;
  floor: string;
  is_active: boolean;
}

/** One line of a table order. Pending: no ticket and not voided; sent: a ticket; voided: `voided_at` set. */
export interface TableOrderItem {
  id: number;
  product_id: number;
  name: string;
  code: string | null;
  price: number;
  quantity: number;
  gst_rate: number;
  is_bar: boolean;
  tax_regime: string;
  kot_number: number | null;
  sent_at: string | null;
  voided_at: string | null;
  void_reason: string | null;
}

/** An order with every line, voided ones included, in line order. */
export interface TableOrder {
  id: number;
  order_no: number | null;
  table_id: number;
  status: string;
  opened_at: string;
  items: TableOrderItem[];
}

/** A line as the page sends it to be saved. */
export interface IncomingItem {
  product_id: number;
  name: string;
  code: string | null;
  price: number;
  quantity: number;
  gst_rate: number;
  tax_regime: string;
  is_bar: boolean;
}

/** The answer of sending a round to the kitchen. */
export interface SentKot {
  kot_number: number;
  table_id: number;
  items: TableOrderItem[];
}

/** What the settle dialog is opened for. */
export interface SettleTarget {
  orderId: number;
  orderNo?: number | null;
  tableId: number;
  tableName?: string;
}
