// The rules of the billing screen: which products may be added and how many units a
// typed quantity adds, the interstate flag, the bill discount entry, cash tendered and
// the quick amounts, held-bill labels and captions, and the three records one sale
// turns into: the sale sent to the back end, the receipt and the tax invoice.

import type { SettingsMap } from '../accounts';
import { formatDateTime, toDate } from '../shell/format';
import { isInterstateSupply, stateCodeFromGstin, stateOfSupply, type HsnSummaryRow } from '../shell/gst';
import {
  billTotals,
  lineFigures,
  type BillTotals,
  type CartItem,
  type CartLineInput,
  type DiscountType,
  type TaxFlags,
} from '../shell/bill';
import { savedLineCount } from './cartState';
import {
  placeOfSupply,
  printedLine,
  printedSums,
  type BillSums,
  type RoundOffLabel,
  type StoredSale,
  type StoredSaleLine,
} from '../shell/documents/documentText';
import type { CartCustomer } from './partyCustomer';
import type { ReceiptData } from '../shell/documents/receipt';
import type { HeldBill, Product as ProductRecord } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { HeldBill };
export type { ReceiptData, ReceiptLine } from '../shell/documents/receipt';

/** A product as the billing screen reads it. */
export type Product = Pick<ProductRecord, TillFields> & Partial<Pick<ProductRecord, 'sku' | 'category_id' | 'is_raw_material'>>;
type TillFields =
  | 'id'
  | 'item_code'
  | 'name'
  | 'barcode'
  | 'hsn_code'
  | 'price'
  | 'gst_rate'
  | 'cess_rate'
  | 'stock_quantity'
  | 'low_stock_threshold'
  | 'track_inventory';

export type PaymentMethod = 'cash' | 'card' | 'upi' | 'other';

export const paymentMethods: readonly { value: PaymentMethod; label: string }[] = [
  { value: 'cash', label: 'Cash' },
  { value: 'card', label: 'Card' },
  { value: 'upi', label: 'UPI' },
  { value: 'other', label: 'Other' },
];

// ---- adding products --------------------------------------------------------------

/** A tracked product with no stock cannot be sold; the quantity already in the cart is not counted. */
export function canAddProduct(product: Pick<Product, 'track_inventory' | 'stock_quantity'>): boolean {
  return !(product.track_inventory && product.stock_quantity <= 0);
}

export function lineFromProduct(product: Product): CartLineInput {
  return {
    product_id: product.id,
    item_code: product.item_code ?? '',
    product_name: product.name,
    hsn_code: product.hsn_code ?? '',
    unit_price: product.price,
    gst_rate: product.gst_rate,
    cess_rate: product.cess_rate,
  };
}

export const MAX_QUANTITY = 9999;
export const QUANTITY_TOO_LARGE = 'Quantity too large';
export const QUANTITY_NOT_POSITIVE = 'Quantity must be more than 0';

export interface QuantityEntry {
  /** The units Enter in "Qty" adds, all in one step; 0 when the entry is refused. */
  units: number;
  /** Why the entry was refused, or "". */
  error: string;
}

/**
 * What Enter in "Qty" adds: an empty, unreadable or zero field counts as 1 and a fraction
 * adds the next whole unit. A negative number, or one above 9,999 (a barcode scanned into
 * the field), is refused with its reason.
 */
export function unitsToAdd(qtyText: string): QuantityEntry {
  const n = Number(qtyText.trim());
  if (qtyText.trim() === '' || Number.isNaN(n) || n === 0) return { units: 1, error: '' };
  if (n < 0) return { units: 0, error: QUANTITY_NOT_POSITIVE };
  if (n > MAX_QUANTITY) return { units: 0, error: QUANTITY_TOO_LARGE };
  return { units: Math.ceil(n), error: '' };
}

/**
 * A code entered with Enter that is its product's own barcode is a scan: it adds one unit
 * at once and the code field stays ready for the next scan. An item code (typed by hand)
 * still goes through "Qty".
 */
export function isScanOf(product: Pick<Product, 'barcode'>, code: string): boolean {
  return code !== '' && product.barcode === code;
}

/**
 * What a code entered with Enter and looked up comes to, `matches` being how many
 * products the code search found for it. A scan, or any find once something was typed
 * after the Enter (the scanner has moved on), adds one unit ("add"); an item code found
 * with nothing typed since goes on to "Qty" ("choose"). Without a find, a word that
 * some products match stays in the field with their list, for the arrow keys ("pick");
 * a code nothing matches, or one the next keys have already replaced, is named and left
 * out of the field ("missed"), so the next scan starts clean.
 */
export function enteredCodeOutcome(
  product: Pick<Product, 'barcode'> | null,
  code: string,
  typedSince: boolean,
  matches: number,
): 'missed' | 'add' | 'choose' | 'pick' {
  if (product) return isScanOf(product, code) || typedSince ? 'add' : 'choose';
  return matches > 0 && !typedSince ? 'pick' : 'missed';
}

/**
 * Codes whose keys follow the Enter of the one before within this time are one burst,
 * a scanner's: the codes of a burst that find nothing are named together.
 */
export const BURST_GAP_MS = 100;

/**
 * The codes still named as not found when a new code's first key comes at `now`: the
 * message belongs to the codes it names, so a code started after the burst they came
 * in clears it; one started within the burst (the scanner's next code) keeps it.
 * `lastEnterAt` is when the last code was entered, or null before any.
 */
export function missedOnNewCode(missed: readonly string[], lastEnterAt: number | null, now: number): readonly string[] {
  if (missed.length === 0) return missed;
  return lastEnterAt !== null && now - lastEnterAt <= BURST_GAP_MS ? missed : [];
}

/** The codes named as not found, with one more: each named once, in the order they came. */
export function missedWith(missed: readonly string[], code: string): readonly string[] {
  return missed.includes(code) ? missed : [...missed, code];
}

/** The message under the code field for a code that found nothing. */
export function notFoundText(code: string): string {
  return `No product found for ${code}`;
}

/** The product whose item code or barcode is exactly the text. */
export function exactCodeMatch<T extends Pick<Product, 'item_code' | 'barcode'>>(products: readonly T[], code: string): T | null {
  return products.find((p) => p.item_code === code || p.barcode === code) ?? null;
}

/** The grid leaves out raw materials: they only go into recipes. */
export function saleableProducts<T extends Pick<Product, 'is_raw_material'>>(products: readonly T[]): T[] {
  return products.filter((p) => !p.is_raw_material);
}

export type StockLevel = 'out' | 'low' | 'ok';

export function stockLevel(product: Pick<Product, 'stock_quantity' | 'low_stock_threshold'>): StockLevel {
  if (product.stock_quantity <= 0) return 'out';
  if (product.stock_quantity <= product.low_stock_threshold) return 'low';
  return 'ok';
}

/** Columns of cards at least `minWidth` wide that fit in `width` (at least one). */
export function gridColumns(width: number, minWidth: number, gap: number): number {
  return Math.max(1, Math.floor((width + gap) / (minWidth + gap)));
}

// ---- customer and tax -------------------------------------------------------------

/** The shop's state: its state code setting, else the first two characters of its GSTIN. */
export function ownStateCode(settings: SettingsMap): string {
  return settings.business_state_code || stateCodeFromGstin(settings.business_gstin);
}

/** Interstate when the state of supply (`stateOfSupply`) is known and not the shop's own. */
export function interstateFor(settings: SettingsMap, customer: Pick<CartCustomer, 'state_code' | 'gstin'> | null): boolean {
  if (!customer) return false;
  const own = ownStateCode(settings);
  return isInterstateSupply(own, stateOfSupply(customer.gstin, customer.state_code, own));
}

// ---- the bill discount ------------------------------------------------------------

export interface DiscountEntry {
  /** The discount asked for: the number typed, 0 when the text is empty or unreadable. */
  amount: number;
  /** Why it cannot be given, or "". */
  error: string;
}

export const NEGATIVE_DISCOUNT = 'A discount cannot be less than 0.';
export const PERCENT_OVER_100 = 'A discount cannot be more than 100%.';
export const FLAT_OVER_BILL = 'A discount cannot be more than the bill.';

/**
 * Why a bill discount cannot be given, or "": below 0, a percentage above 100, or money
 * above `bill` (what the bill comes to before the discount).
 */
export function discountRefusal(amount: number, type: DiscountType, bill: number): string {
  if (amount < 0) return NEGATIVE_DISCOUNT;
  if (type === 'percent' && amount > 100) return PERCENT_OVER_100;
  if (type === 'flat' && amount > bill) return FLAT_OVER_BILL;
  return '';
}

/**
 * A typed discount: the number typed (empty or unreadable is 0) and why it cannot be
 * given. A refused discount is kept as typed, never dropped: the bill cannot be charged
 * until it is mended (see `cartFigures`).
 */
export function discountEntry(text: string, type: DiscountType, bill: number): DiscountEntry {
  const amount = discountTyped(text);
  return { amount, error: discountRefusal(amount, type, bill) };
}

/** The number a typed discount asks for: 0 when the text is empty or unreadable. */
export function discountTyped(text: string): number {
  const n = Number(text.trim());
  return text.trim() === '' || Number.isNaN(n) ? 0 : n;
}

export interface CartFigures extends BillTotals {
  /** Why the cart's discount cannot be given, or "": while it is not, the bill is not charged. */
  discountRefusal: string;
}

/**
 * A cart's totals with its discount, or, while the discount cannot be given, without it
 * and with the reason: the bill is then shown as it stands, and is not charged.
 */
export function cartFigures(
  items: readonly CartItem[],
  discount: { discountAmount: number; discountType: DiscountType },
  flags: TaxFlags & { autoRoundOff: boolean },
): CartFigures {
  const refusal = discountRefusal(discount.discountAmount, discount.discountType, billBeforeDiscount(items, flags));
  const given = refusal === '' ? discount : { discountAmount: 0, discountType: discount.discountType };
  return { ...billTotals(items, given, flags), discountRefusal: refusal };
}

/** Whether the bill can be charged: it has lines and its discount can be given. */
export function canChargeCart(cart: { items: readonly unknown[]; discountRefusal: string }): boolean {
  return cart.items.length > 0 && cart.discountRefusal === '';
}

/** What the bill comes to before its discount and the round-off. */
export function billBeforeDiscount(items: readonly CartItem[], flags: TaxFlags): number {
  return billTotals(items, { discountAmount: 0, discountType: 'flat' }, { ...flags, autoRoundOff: false }).grandTotal;
}

// ---- payment ----------------------------------------------------------------------

/** At most four amounts to tender at a click, none below the total, no repeats. */
export function quickCashAmounts(total: number): number[] {
  const candidates = [
    Math.ceil(total),
    Math.ceil(total / 10) * 10,
    Math.ceil(total / 50) * 50,
    Math.ceil(total / 100) * 100,
    500,
    1000,
    2000,
  ];
  const picked: number[] = [];
  for (const value of candidates) {
    if (value >= total && !picked.includes(value)) picked.push(value);
  }
  return picked.slice(0, 4);
}

export interface Tender {
  /** The amount entered, or null when the field is empty (exact payment). */
  tendered: number | null;
  /** The sale may be completed with it. */
  acceptable: boolean;
  /** The change to hand back, when the tendered amount covers the total. */
  change: number | null;
}

/** What the "Amount Tendered" field says for a cash payment of `total`. */
export function tenderOf(text: string, total: number): Tender {
  if (text.trim() === '') return { tendered: null, acceptable: true, change: null };
  const n = Number(text.trim());
  if (Number.isNaN(n)) return { tendered: null, acceptable: false, change: null };
  if (n < total) return { tendered: n, acceptable: false, change: null };
  return { tendered: n, acceptable: true, change: Math.max(0, n - total) };
}

export function itemsCaption(lines: number): string {
  return `${lines} ${lines === 1 ? 'item' : 'items'}`;
}

// ---- held bills -------------------------------------------------------------------

/** The billing screen's own held bills: those that name no table. */
export function counterHeldBills(rows: unknown): HeldBill[] {
  if (!Array.isArray(rows)) return [];
  return (rows as HeldBill[]).filter((row) => row.table_id === null || row.table_id === undefined);
}

export function defaultHoldLabel(heldCount: number): string {
  return `Bill #${heldCount + 1}`;
}

/** The label a bill is held under: the field, or "Bill #" and the time when it was emptied. */
export function holdLabel(typed: string, nowMs: number): string {
  return typed === '' ? `Bill #${nowMs}` : typed;
}

export const AUTO_HELD_LABEL = 'Auto-held';

/** "3 items — 2025-03-05 21:07": the lines of a held bill and when it was held, in local time. */
export function heldBillCaption(bill: Pick<HeldBill, 'items_json' | 'created_at'>): string {
  const held = toDate(bill.created_at);
  const when = held
    ? `${localDateText(held)} ${two(held.getHours())}:${two(held.getMinutes())}`
    : String(bill.created_at ?? '').slice(0, 16);
  return `${savedLineCount(bill.items_json)} items — ${when}`;
}

// ---- what a sale becomes ----------------------------------------------------------

/** What a bill is made of: its lines, customer, discount, note and tax flags. */
export interface BillInputs {
  items: CartItem[];
  customer: CartCustomer | null;
  discountAmount: number;
  discountType: DiscountType;
  notes: string;
  isInterstate: boolean;
  priceIncludesGst: boolean;
}

/** The cart as the sale is completed. */
export interface BillSnapshot extends BillInputs, BillTotals {}

/** The bill of a cart, taken before the cart is cleared. */
export function snapshotOf(cart: BillSnapshot): BillSnapshot {
  return {
    items: cart.items,
    customer: cart.customer,
    discountAmount: cart.discountAmount,
    discountType: cart.discountType,
    notes: cart.notes,
    isInterstate: cart.isInterstate,
    priceIncludesGst: cart.priceIncludesGst,
    subtotal: cart.subtotal,
    cgstTotal: cart.cgstTotal,
    sgstTotal: cart.sgstTotal,
    igstTotal: cart.igstTotal,
    cessTotal: cart.cessTotal,
    taxTotal: cart.taxTotal,
    discountValue: cart.discountValue,
    roundOffAmount: cart.roundOffAmount,
    grandTotal: cart.grandTotal,
    hsnSummary: cart.hsnSummary,
    itemCount: cart.itemCount,
  };
}

/** One line of the sale sent to `sales_create`. */
export type SalePayloadLine = StoredSaleLine & {
  product_id: number;
  item_code: string | null;
  product_name: string;
};

/**
 * The sale sent to `sales_create`, which stores its figures as they are; it keeps the
 * customer's GSTIN and state as they were (the place of supply of its invoice) and what
 * its total was rounded by.
 */
export type SalePayload = Omit<StoredSale, 'items'> & {
  order_type: string;
  customer_id: number | null;
  customer_gstin: string | null;
  customer_state_code: string | null;
  round_off_amount: number;
  user_id: number;
  discount_type: DiscountType | null;
  payment_method: PaymentMethod;
  notes: string | null;
  items: SalePayloadLine[];
};

/** The sale's payload for `sales_create`. `customerId` is the customers row of the chosen party. */
export function salePayload(
  bill: BillSnapshot,
  gstEnabled: boolean,
  method: PaymentMethod,
  userId: number,
  customerId: number | null,
): SalePayload {
  const flags = taxFlags(bill, gstEnabled);
  return {
    order_type: 'standard',
    customer_id: customerId,
    customer_gstin: bill.customer?.gstin || null,
    customer_state_code: bill.customer?.state_code || null,
    is_interstate: bill.isInterstate,
    user_id: userId,
    subtotal: bill.subtotal,
    tax_amount: bill.taxTotal,
    cgst_amount: bill.cgstTotal,
    sgst_amount: bill.sgstTotal,
    igst_amount: bill.igstTotal,
    cess_amount: bill.cessTotal,
    discount_amount: bill.discountValue,
    discount_type: bill.discountAmount > 0 ? bill.discountType : null,
    round_off_amount: bill.roundOffAmount,
    total: bill.grandTotal,
    payment_method: method,
    notes: bill.notes === '' ? null : bill.notes,
    items: bill.items.map((item) => {
      const figures = lineFigures(item, flags);
      return {
        product_id: item.product_id,
        item_code: item.item_code === '' ? null : item.item_code,
        product_name: item.product_name,
        hsn_code: item.hsn_code === '' ? null : item.hsn_code,
        quantity: item.quantity,
        unit_price: item.unit_price,
        gst_rate: item.gst_rate,
        cess_rate: item.cess_rate,
        cgst_amount: figures.cgst_amount,
        sgst_amount: figures.sgst_amount,
        igst_amount: figures.igst_amount,
        cess_amount: figures.cess_amount,
        discount: item.discount,
        taxable_amount: figures.taxable_amount,
        line_total: figures.line_total,
      };
    }),
  };
}

function taxFlags(bill: Pick<BillSnapshot, 'priceIncludesGst' | 'isInterstate'>, gstEnabled: boolean): TaxFlags {
  return { gstEnabled, priceIncludesGst: bill.priceIncludesGst, isInterstate: bill.isInterstate };
}

export interface SalesInvoiceLine {
  product_name: string;
  item_code?: string;
  hsn_code?: string;
  quantity: number;
  unit?: string;
  unit_price: number;
  discount?: number;
  taxable_amount: number;
  gst_rate: number;
  cess_rate: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  line_total: number;
}

export interface SalesInvoiceData extends BillSums {
  invoiceNumber: string;
  date: string;
  placeOfSupply?: string;
  isInterstate: boolean;
  businessName: string;
  businessAddress?: string;
  businessPhone?: string;
  businessEmail?: string;
  businessGstin?: string;
  businessStateCode?: string;
  customerName?: string;
  customerAddress?: string;
  customerPhone?: string;
  customerGstin?: string;
  customerStateCode?: string;
  items: SalesInvoiceLine[];
  hsnSummary: HsnSummaryRow[];
  roundOffAmount?: number;
  roundOffLabel?: RoundOffLabel;
  /** A settled table's extras, as on its receipt. */
  serviceCharge?: number;
  serviceChargeGst?: number;
  vatTotal?: number;
  paymentMethod?: string;
  currencySymbol: string;
  termsAndConditions?: string;
  footerNote?: string;
  bankDetails?: string;
  gstEnabled?: boolean;
}

/** How the sale was paid, as the payment dialog hands it over. */
export interface Payment {
  method: PaymentMethod;
  /** Only for cash with an amount entered. */
  amountTendered?: number;
  change?: number;
}

const given = (text: string | null | undefined): string | undefined => (text ? text : undefined);

/** The receipt of a completed sale: its figures are those of the sale as sent (and stored). */
export function receiptData(
  bill: BillSnapshot,
  sent: SalePayload,
  invoiceNumber: string,
  payment: Payment,
  settings: SettingsMap,
  now: Date,
): ReceiptData {
  const receipt: ReceiptData = {
    invoiceNumber,
    date: formatDateTime(now),
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address,
    businessPhone: settings.business_phone,
    businessGstin: settings.business_gstin || '',
    customerName: bill.customer ? bill.customer.name : undefined,
    customerGstin: given(bill.customer?.gstin),
    items: bill.items,
    ...printedSums(sent),
    isInterstate: bill.isInterstate,
    paymentMethod: payment.method,
    currencySymbol: settings.currency_symbol ?? '',
    termsAndConditions: settings.invoice_terms || '',
    footerNote: settings.invoice_footer_note || '',
  };
  if (payment.amountTendered !== undefined) {
    receipt.amountTendered = payment.amountTendered;
    receipt.change = payment.change;
  }
  return receipt;
}

const two = (n: number) => String(n).padStart(2, '0');

/** The local calendar date as year-month-day. */
export function localDateText(moment: Date): string {
  return `${String(moment.getFullYear()).padStart(4, '0')}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}`;
}

/** The tax invoice of a completed sale, dated with the shop's local date; its figures are those of the sale as sent. */
export function invoiceData(
  bill: BillSnapshot,
  sent: SalePayload,
  invoiceNumber: string,
  payment: Payment,
  settings: SettingsMap,
  gstEnabled: boolean,
  now: Date,
): SalesInvoiceData {
  return {
    invoiceNumber,
    date: localDateText(now),
    placeOfSupply: placeOfSupply(sent, ownStateCode(settings)),
    isInterstate: bill.isInterstate,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address,
    businessPhone: settings.business_phone,
    businessEmail: given(settings.business_email),
    businessGstin: settings.business_gstin || '',
    businessStateCode: given(settings.business_state_code),
    customerName: given(bill.customer?.name),
    customerGstin: given(bill.customer?.gstin),
    customerStateCode: given(bill.customer?.state_code),
    items: bill.items.map((item, i) => ({
      product_name: item.product_name,
      item_code: given(item.item_code),
      hsn_code: given(item.hsn_code),
      quantity: item.quantity,
      unit_price: item.unit_price,
      discount: item.discount,
      gst_rate: item.gst_rate,
      cess_rate: item.cess_rate,
      ...printedLine(sent.items[i], sent),
    })),
    ...printedSums(sent),
    paymentMethod: payment.method,
    currencySymbol: settings.currency_symbol ?? '',
    termsAndConditions: given(settings.invoice_terms),
    footerNote: given(settings.invoice_footer_note),
    bankDetails: given(settings.bank_details),
    gstEnabled,
  };
}
