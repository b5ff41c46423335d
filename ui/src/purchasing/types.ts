// The purchasing records as the back end answers them, and the catalogue and party
// rows the purchasing screens choose from.

/** A row of the purchase list. */
export interface PurchaseListRow {
  id: number;
  purchase_number: string;
  supplier_id: number | null;
  supplier_name: string | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string | null;
  purchase_date: string;
}

/** A line of a purchase, an order or a return as read back (the tax under `gst_amount`). */
export interface StoredLine {
  product_id: number;
  product_name: string;
  hsn_code: string;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  gst_amount: number;
  line_total: number;
}

/** One purchase with its lines. */
export interface PurchaseDetail {
  id: number;
  purchase_number: string;
  supplier_id: number | null;
  party_id: number | null;
  supplier_name: string;
  party_name: string;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string;
  purchase_date: string;
  items: StoredLine[];
}

export interface PurchaseOrder {
  id: number;
  po_number: string;
  /** 0 when the order has no vendor. */
  party_id: number;
  party_name: string;
  user_id: number;
  items: StoredLine[];
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string;
  expected_date: string | null;
  /** The order's creation time (UTC). */
  purchase_date: string;
  created_at: string;
  updated_at: string;
}

export interface PurchaseReturn {
  id: number;
  return_number: string;
  purchase_id: number;
  purchase_number: string;
  party_id: number;
  party_name: string;
  user_id: number;
  user_name: string;
  reason: string;
  items: StoredLine[];
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  /** UTC. */
  created_at: string;
}

/** A vendor party as the screens use it. */
export interface VendorParty {
  id: number;
  name: string;
  mobile?: string | null;
  gstin?: string | null;
  billing_address?: string | null;
  state_code?: string | null;
}

/** A catalogue product as the line pickers use it. */
export interface ProductChoice {
  id: number;
  name: string;
  item_code?: string | null;
  hsn_code?: string | null;
  cost_price: number;
  gst_rate: number;
  unit?: string | null;
}

/** A list reply, or the empty list when the reply is not one. */
export function listReply<T>(reply: unknown): T[] {
  return Array.isArray(reply) ? (reply as T[]) : [];
}
