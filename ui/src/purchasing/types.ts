// The catalogue and party rows the purchasing screens choose from (the replies are in
// shell/records).

/** A vendor party as the screens use it. */
export interface VendorParty {
  id: number;
  name: string;
  mobile?: string | null;
  gstin?: string | null;
  billing_address?: string | null;
  state_code?: string | null;
}

/** The vendor a dialog has chosen: the party's id, and its name to show. */
export type VendorChoice = Pick<VendorParty, 'id' | 'name'>;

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
