// The cart's lines and its saved form: adding, changing and removing lines, and the
// text a held bill keeps (lines, discount and note; never the customer or the tax flags).

import type { CartItem, CartLineInput, DiscountType } from '../shell/bill';

/** What a held bill keeps of a cart. */
export interface SavedCart {
  items: CartItem[];
  discountAmount: number;
  discountType: DiscountType;
  notes: string;
}

/** A second addition of the same product adds to its line and changes nothing else of it. */
export function withItemAdded(items: readonly CartItem[], line: CartLineInput, quantity = 1): CartItem[] {
  const index = items.findIndex((item) => item.product_id === line.product_id);
  if (index >= 0) {
    return items.map((item, i) => (i === index ? { ...item, quantity: item.quantity + quantity } : item));
  }
  return [
    ...items,
    {
      product_id: line.product_id,
      item_code: line.item_code,
      product_name: line.product_name,
      hsn_code: line.hsn_code,
      unit_price: line.unit_price,
      gst_rate: line.gst_rate,
      cess_rate: line.cess_rate,
      quantity,
      discount: 0,
      notes: '',
    },
  ];
}

/** A quantity of 0 or less removes the line. */
export function withQuantity(items: readonly CartItem[], productId: number, quantity: number): CartItem[] {
  if (quantity <= 0) return withoutItem(items, productId);
  return items.map((item) => (item.product_id === productId ? { ...item, quantity } : item));
}

export function withItemField<K extends 'discount' | 'notes'>(
  items: readonly CartItem[],
  productId: number,
  field: K,
  value: CartItem[K],
): CartItem[] {
  return items.map((item) => (item.product_id === productId ? { ...item, [field]: value } : item));
}

/**
 * The product of the line a change added or changed the quantity of: the one the cart
 * keeps in view. A removal, or no change to any line's quantity, names none; a change to
 * several (a held bill resumed) names the last of them.
 */
export function lineJustChanged(before: readonly CartItem[], after: readonly CartItem[]): number | null {
  const quantities = new Map(before.map((item) => [item.product_id, item.quantity]));
  let changed: number | null = null;
  for (const item of after) if (quantities.get(item.product_id) !== item.quantity) changed = item.product_id;
  return changed;
}

export function withoutItem(items: readonly CartItem[], productId: number): CartItem[] {
  return items.filter((item) => item.product_id !== productId);
}

/** The saved text: keys in a fixed order, each line's keys in the order of `CartItem`. */
export function cartStateText(cart: SavedCart): string {
  return JSON.stringify({
    items: cart.items.map((item) => ({
      product_id: item.product_id,
      item_code: item.item_code,
      product_name: item.product_name,
      hsn_code: item.hsn_code,
      unit_price: item.unit_price,
      gst_rate: item.gst_rate,
      cess_rate: item.cess_rate,
      quantity: item.quantity,
      discount: item.discount,
      notes: item.notes,
    })),
    discountAmount: cart.discountAmount,
    discountType: cart.discountType,
    notes: cart.notes,
  });
}

const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const textOr = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
const numberOr = (value: unknown, fallback: number) => (isNumber(value) ? value : fallback);

/**
 * One saved line, or null when it cannot be billed: it needs a product id, a price and a
 * quantity above 0, or its figures would come out as not-a-number.
 */
function savedLine(value: unknown): CartItem | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (!isNumber(v.product_id) || !isNumber(v.unit_price) || !isNumber(v.quantity) || v.quantity <= 0) return null;
  return {
    product_id: v.product_id,
    item_code: textOr(v.item_code, ''),
    product_name: textOr(v.product_name, ''),
    hsn_code: textOr(v.hsn_code, ''),
    unit_price: v.unit_price,
    gst_rate: numberOr(v.gst_rate, 0),
    cess_rate: numberOr(v.cess_rate, 0),
    quantity: v.quantity,
    discount: numberOr(v.discount, 0),
    notes: textOr(v.notes, ''),
  };
}

/**
 * Reads a saved text back. Throws when the text is not the JSON of an object; missing
 * parts take the values of an empty cart.
 */
export function parseCartState(text: string): SavedCart {
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    throw new Error('the saved cart is not an object');
  }
  const saved = parsed as Record<string, unknown>;
  const items = Array.isArray(saved.items) ? saved.items.map(savedLine).filter((line): line is CartItem => line !== null) : [];
  return {
    items,
    discountAmount: numberOr(saved.discountAmount, 0),
    discountType: saved.discountType === 'percent' ? 'percent' : 'flat',
    notes: textOr(saved.notes, ''),
  };
}

/** The number of lines in a held bill's saved text; 0 when it has none or cannot be read. */
export function savedLineCount(text: string | null | undefined): number {
  try {
    const parsed: unknown = JSON.parse(text ?? '');
    const items = typeof parsed === 'object' && parsed !== null ? (parsed as { items?: unknown }).items : undefined;
    return Array.isArray(items) ? items.length : 0;
  } catch {
    return 0;
  }
}
