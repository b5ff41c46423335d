// What the restaurant screens send and pass between them (the replies are in shell/records).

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

/** What the settle dialog is opened for. */
export interface SettleTarget {
  orderId: number;
  orderNo?: number | null;
  tableId: number;
  tableName?: string;
}
