// A sale is printed twice over its life: at the till, from the cart just sent to
// `sales_create`, and from the history, from the stored sale read back. Both prints
// must show the same HSN rows, taxes and round-off, and each totals block must add up
// to its grand total as printed.

import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { SettingsMap } from '../accounts';
import { formatAmount } from '../shell/format';
import type { HsnSummaryRow } from '../shell/gst';
import { billTotals, type BillDiscount, type BillFlags, type CartItem } from '../shell/bill';
import { invoiceData, receiptData, salePayload, type BillSnapshot, type SalePayload } from './billingRules';
import type { CartCustomer } from './partyCustomer';
import { totalsLines, type SaleDetail } from '../shell/documents/documentText';
import { invoiceOfSale, receiptOfSale } from './historyRules';

const originalTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = originalTz;
});

const settings: SettingsMap = { business_name: 'Asha Stores', business_state_code: '29', currency_symbol: '₹' };
const now = new Date(2025, 2, 5, 21, 7);

type Flags = BillFlags;

/**
 * The sale as `sales_get_by_id` answers it once `sales_create` has stored the payload:
 * the back end writes every figure it is sent as it is (its own tests hold it to that),
 * and adds the row's own keys: the customer's name from its customers row as it is now,
 * the GSTIN and state the sale kept, or, for a sale that kept neither, those of that row.
 */
function storedSaleOf(sent: SalePayload, customer: CartCustomer | null): SaleDetail {
  const kept = sent.customer_gstin !== null || sent.customer_state_code !== null;
  return {
    ...sent,
    id: 1,
    invoice_number: 'INV-1',
    customer_name: customer?.name ?? null,
    customer_gstin: kept ? sent.customer_gstin || null : (customer?.gstin ?? null),
    customer_state_code: kept ? sent.customer_state_code || null : (customer?.state_code ?? null),
    is_interstate: Boolean(sent.is_interstate),
    status: 'completed',
    created_at: '2025-03-05 15:37:00',
    items: sent.items.map((line, i) => ({ ...line, id: i + 1 })),
  };
}

/**
 * Both prints of one cart: the till's, from what was sent, and the history's, from what was
 * stored, its customers row by then as `customerNow` (edited since) or as it was.
 */
function printsOf(
  items: CartItem[],
  discount: BillDiscount,
  flags: Flags,
  customer: CartCustomer | null = null,
  customerNow: CartCustomer | null = customer,
) {
  const totals = billTotals(items, discount, flags);
  const bill: BillSnapshot = {
    items,
    customer,
    ...discount,
    notes: '',
    isInterstate: flags.isInterstate,
    priceIncludesGst: flags.priceIncludesGst,
    ...totals,
  };
  const sent = salePayload(bill, flags.gstEnabled, 'cash', 1, null);
  const stored = storedSaleOf(sent, customerNow);
  return {
    live: {
      receipt: receiptData(bill, sent, 'INV-1', { method: 'cash' }, settings, now),
      invoice: invoiceData(bill, sent, 'INV-1', { method: 'cash' }, settings, flags.gstEnabled, now),
    },
    reprint: { receipt: receiptOfSale(stored, settings), invoice: invoiceOfSale(stored, settings, flags.gstEnabled, now) },
    totals,
    sent,
  };
}

type Prints = ReturnType<typeof printsOf>;
type Document = Prints['live']['invoice'] | Prints['live']['receipt'];

/** The totals block as printed: each line's label and text, then the grand total. */
const printedBlock = (doc: Document, gst: boolean) => [
  ...totalsLines(doc, gst, '₹'),
  { label: 'TOTAL', value: '₹' + formatAmount(doc.grandTotal) },
];

/** The HSN table as printed. */
const printedHsn = (rows: readonly HsnSummaryRow[]) =>
  rows.map((r) =>
    [
      r.hsn_code,
      r.cgst_rate,
      r.sgst_rate,
      r.igst_rate,
      r.taxable_value,
      r.cgst_amount,
      r.sgst_amount,
      r.igst_amount,
      r.cess_amount,
      r.total_tax,
    ]
      .map((v) => (typeof v === 'number' ? formatAmount(v) : v))
      .join(' '),
  );

/** The paise of a printed amount, "-₹10.00" and "+₹0.40" included. */
const paiseOf = (text: string) => Math.round(Number(text.replace('₹', '')) * 100);

/** What the printed lines above the total add up to, in paise; the discount line is printed with its minus. */
function blockAddsUp(doc: Document, gst: boolean): { parts: number; total: number } {
  const block = printedBlock(doc, gst);
  const total = paiseOf(block[block.length - 1].value);
  const parts = block.slice(0, -1).reduce((sum, line) => sum + paiseOf(line.value), 0);
  return { parts, total };
}

const line = (over: Partial<CartItem>): CartItem => ({
  product_id: 1,
  item_code: '',
  product_name: 'Item',
  hsn_code: '1905',
  unit_price: 100,
  gst_rate: 18,
  cess_rate: 0,
  quantity: 1,
  discount: 0,
  notes: '',
  ...over,
});
const flat = (discountAmount = 0): BillDiscount => ({ discountAmount, discountType: 'flat' });
const customerOf = (gstin: string | null, state_code: string | null): CartCustomer => ({
  id: 7,
  name: 'Rao Stores',
  phone: null,
  email: null,
  gstin,
  state_code,
  address: null,
  notes: null,
  total_purchases: 0,
  created_at: '2025-03-01 10:00:00',
});
const delhi = customerOf('07AAACD1234E1Z2', '07');
const flags = (over: Partial<Flags> = {}): Flags => ({
  gstEnabled: true,
  priceIncludesGst: false,
  isInterstate: false,
  autoRoundOff: true,
  ...over,
});

/** The checks every sale's two prints must pass. */
function expectOneDocument(prints: Prints, gst: boolean) {
  const { live, reprint } = prints;
  for (const kind of ['receipt', 'invoice'] as const) {
    expect(printedBlock(reprint[kind], gst)).toEqual(printedBlock(live[kind], gst));
    expect(printedHsn(reprint[kind].hsnSummary)).toEqual(printedHsn(live[kind].hsnSummary));
    for (const doc of [live[kind], reprint[kind]]) {
      const { parts, total } = blockAddsUp(doc, gst);
      expect(parts).toBe(total);
    }
  }
  expect(reprint.invoice.items.map((l) => formatAmount(l.line_total))).toEqual(live.invoice.items.map((l) => formatAmount(l.line_total)));
  expect(reprint.invoice.placeOfSupply).toBe(live.invoice.placeOfSupply);
}

/** The paise of an amount as printed. */
const printed = (amount: number) => Math.round(Number(formatAmount(amount)) * 100);

/**
 * An invoice at prices without GST: each row's amount is its taxable value and taxes as
 * printed, and the rows with the totals block's lines beyond the subtotal and taxes (the
 * discount, the round-off) come to the grand total, when the subtotal and taxes are the
 * rows' own.
 */
function expectRowsAddUp(invoice: Prints['live']['invoice']) {
  let rows = 0;
  for (const row of invoice.items) {
    const pieces = [row.taxable_amount, row.cgst_amount, row.sgst_amount, row.igst_amount, row.cess_amount];
    expect(printed(row.line_total)).toBe(pieces.reduce((sum, piece) => sum + printed(piece), 0));
    rows += printed(row.line_total);
  }
  const pieces = [invoice.subtotal, invoice.cgstTotal, invoice.sgstTotal, invoice.igstTotal, invoice.cessTotal];
  const sum = (list: number[]) => list.reduce((total, piece) => total + printed(piece), 0);
  if (sum(pieces) !== rows) return;
  expect(rows - printed(invoice.discountValue) + printed(invoice.roundOffAmount ?? 0)).toBe(printed(invoice.grandTotal));
}

/** "Round Off" only on a bill that was rounded to the rupee, on every print. */
function expectRoundOffOnlyWhenRounded(prints: Prints, gst: boolean) {
  const rounded = prints.totals.roundOffAmount !== 0;
  for (const doc of [prints.live.receipt, prints.live.invoice, prints.reprint.receipt, prints.reprint.invoice]) {
    const labels = totalsLines(doc, gst, '₹').map((l) => l.label);
    if (!rounded) expect(labels).not.toContain('Round Off');
    else expect(labels).not.toContain('Rounding difference');
  }
}

describe('a sale printed at the till and reprinted from the history', () => {
  test.each([
    {
      name: 'one HSN code at 5 % and 18 %, prices without GST: two rows on both',
      items: [line({ product_id: 1, gst_rate: 5 }), line({ product_id: 2, gst_rate: 18 })],
      flags: flags(),
      hsn: ['1905 2.50 2.50 0.00 100.00 2.50 2.50 0.00 0.00 5.00', '1905 9.00 9.00 0.00 100.00 9.00 9.00 0.00 0.00 18.00'],
      block: ['Subtotal ₹200.00', 'CGST ₹11.50', 'SGST ₹11.50', 'TOTAL ₹223.00'],
    },
    {
      name: '100 at 18 % with GST in the price: the paisa the per-line rounding leaves is shown',
      items: [line({ unit_price: 100 })],
      flags: flags({ priceIncludesGst: true }),
      hsn: ['1905 9.00 9.00 0.00 84.75 7.63 7.63 0.00 0.00 15.26'],
      block: ['Subtotal ₹84.75', 'CGST ₹7.63', 'SGST ₹7.63', 'Rounding difference -₹0.01', 'TOTAL ₹100.00'],
      lineTotals: ['100.00'],
    },
    {
      name: '15 at 5 % without GST in the price, no rounding: no round-off, tax 0.76 in the totals, the line as stored',
      items: [line({ unit_price: 15, gst_rate: 5 })],
      flags: flags({ autoRoundOff: false }),
      hsn: ['1905 2.50 2.50 0.00 15.00 0.38 0.38 0.00 0.00 0.76'],
      block: ['Subtotal ₹15.00', 'CGST ₹0.38', 'SGST ₹0.38', 'TOTAL ₹15.76'],
      // The row adds up as printed: 15.00 + 0.38 + 0.38 (the stored total rounds its tax once, 15.75).
      lineTotals: ['15.76'],
    },
    {
      name: '3 x 25 at 5 % and 400 at 18 %, prices without GST, rounded: each row its printed pieces, the rows and the round-off the total',
      items: [line({ product_id: 1, unit_price: 25, quantity: 3, gst_rate: 5 }), line({ product_id: 2, unit_price: 400, gst_rate: 18 })],
      flags: flags(),
      hsn: ['1905 2.50 2.50 0.00 75.00 1.88 1.88 0.00 0.00 3.76', '1905 9.00 9.00 0.00 400.00 36.00 36.00 0.00 0.00 72.00'],
      block: ['Subtotal ₹475.00', 'CGST ₹37.88', 'SGST ₹37.88', 'Round Off +₹0.24', 'TOTAL ₹551.00'],
      lineTotals: ['78.76', '472.00'],
    },
    {
      name: '15 at 5 %, rounded to the rupee',
      items: [line({ unit_price: 15, gst_rate: 5 })],
      flags: flags(),
      hsn: ['1905 2.50 2.50 0.00 15.00 0.38 0.38 0.00 0.00 0.76'],
      block: ['Subtotal ₹15.00', 'CGST ₹0.38', 'SGST ₹0.38', 'Round Off +₹0.24', 'TOTAL ₹16.00'],
    },
    {
      // 0.25 × 2376.02 is 594.00499… in binary: it prints, and is taxed, as 594.00.
      name: 'a weighed line on a half paisa, prices without GST: its total holds its tax',
      items: [line({ unit_price: 2376.02, quantity: 0.25, gst_rate: 5 })],
      flags: flags({ autoRoundOff: false }),
      hsn: ['1905 2.50 2.50 0.00 594.00 14.85 14.85 0.00 0.00 29.70'],
      block: ['Subtotal ₹594.00', 'CGST ₹14.85', 'SGST ₹14.85', 'TOTAL ₹623.70'],
      lineTotals: ['623.70'],
    },
    {
      name: 'MRP lines, a discount and rounding to the rupee',
      items: [
        line({ product_id: 1, unit_price: 99.5, quantity: 3, gst_rate: 12 }),
        line({ product_id: 2, hsn_code: '', unit_price: 45, gst_rate: 5, discount: 2.5 }),
      ],
      discount: flat(10),
      flags: flags({ priceIncludesGst: true, isInterstate: true }),
      customer: delhi,
      place: 'Delhi (07)',
      hsn: ['1905 0.00 0.00 12.00 266.52 0.00 0.00 31.98 0.00 31.98', 'N/A 0.00 0.00 5.00 40.48 0.00 0.00 2.02 0.00 2.02'],
      block: ['Subtotal ₹307.00', 'IGST ₹34.00', 'Discount -₹10.00', 'TOTAL ₹331.00'],
      lineTotals: ['298.50', '42.50'],
    },
    {
      name: '40.42 with GST in it, 10 % off, round-off off: the whole-rupee total is no round-off',
      items: [line({ unit_price: 40.42 })],
      discount: { discountAmount: 10, discountType: 'percent' as const },
      flags: flags({ priceIncludesGst: true, autoRoundOff: false }),
      hsn: ['1905 9.00 9.00 0.00 34.25 3.08 3.08 0.00 0.00 6.16'],
      // 10 % of 34.25 is 3.42499… in binary and prints 3.42; 40.42 less it is 37.00.
      block: ['Subtotal ₹34.25', 'CGST ₹3.08', 'SGST ₹3.08', 'Discount -₹3.42', 'Rounding difference +₹0.01', 'TOTAL ₹37.00'],
    },
    {
      name: 'a customer in Delhi from a shop in Karnataka: IGST, supplied to Delhi',
      items: [line({ unit_price: 100 })],
      flags: flags({ isInterstate: true }),
      customer: delhi,
      hsn: ['1905 0.00 0.00 18.00 100.00 0.00 0.00 18.00 0.00 18.00'],
      block: ['Subtotal ₹100.00', 'IGST ₹18.00', 'TOTAL ₹118.00'],
      place: 'Delhi (07)',
    },
    {
      name: 'a GSTIN without a state kept: the state of the GSTIN',
      items: [line({ unit_price: 100 })],
      flags: flags({ isInterstate: true }),
      customer: customerOf('27AABCU9603R1ZN', null),
      hsn: ['1905 0.00 0.00 18.00 100.00 0.00 0.00 18.00 0.00 18.00'],
      block: ['Subtotal ₹100.00', 'IGST ₹18.00', 'TOTAL ₹118.00'],
      place: 'Maharashtra (27)',
    },
    {
      name: 'a customer of the shop’s own state: supplied where the shop is',
      items: [line({ unit_price: 100 })],
      flags: flags(),
      customer: customerOf('29AABCU9603R1ZJ', '29'),
      hsn: ['1905 9.00 9.00 0.00 100.00 9.00 9.00 0.00 0.00 18.00'],
      block: ['Subtotal ₹100.00', 'CGST ₹9.00', 'SGST ₹9.00', 'TOTAL ₹118.00'],
      place: 'Karnataka (29)',
    },
    {
      name: 'a customer in Delhi whose GSTIN is edited to Maharashtra after the sale: the reprint keeps the sale’s own',
      items: [line({ unit_price: 100 })],
      flags: flags({ isInterstate: true }),
      customer: delhi,
      customerNow: customerOf('27AABCU9603R1ZN', '27'),
      hsn: ['1905 0.00 0.00 18.00 100.00 0.00 0.00 18.00 0.00 18.00'],
      block: ['Subtotal ₹100.00', 'IGST ₹18.00', 'TOTAL ₹118.00'],
      place: 'Delhi (07)',
      gstin: '07AAACD1234E1Z2',
    },
    {
      name: 'a customer in Delhi whose GSTIN is cleared after the sale: the reprint keeps it and its place',
      items: [line({ unit_price: 100 })],
      flags: flags({ isInterstate: true }),
      customer: delhi,
      customerNow: customerOf(null, null),
      hsn: ['1905 0.00 0.00 18.00 100.00 0.00 0.00 18.00 0.00 18.00'],
      block: ['Subtotal ₹100.00', 'IGST ₹18.00', 'TOTAL ₹118.00'],
      place: 'Delhi (07)',
      gstin: '07AAACD1234E1Z2',
    },
  ])('$name', ({ items, discount, flags: f, hsn, block, lineTotals, customer, customerNow, place, gstin }) => {
    const prints = printsOf(items, discount ?? flat(), f, customer ?? null, customerNow ?? customer ?? null);
    if (gstin) for (const invoice of [prints.live.invoice, prints.reprint.invoice]) expect(invoice.customerGstin).toBe(gstin);
    expectOneDocument(prints, true);
    expectRoundOffOnlyWhenRounded(prints, true);
    for (const invoice of [prints.live.invoice, prints.reprint.invoice]) expect(invoice.placeOfSupply).toBe(place ?? 'Karnataka (29)');
    for (const doc of [prints.live.invoice, prints.reprint.invoice, prints.live.receipt, prints.reprint.receipt]) {
      expect(printedHsn(doc.hsnSummary)).toEqual(hsn);
      expect(printedBlock(doc, true).map((l) => `${l.label} ${l.value}`)).toEqual(block);
    }
    if (lineTotals) {
      expect(prints.reprint.invoice.items.map((l) => formatAmount(l.line_total))).toEqual(lineTotals);
      expect(prints.live.invoice.items.map((l) => formatAmount(l.line_total))).toEqual(lineTotals);
    }
    if (!f.priceIncludesGst) for (const invoice of [prints.live.invoice, prints.reprint.invoice]) expectRowsAddUp(invoice);
  });
});

/** A small seeded generator, so a failing cart can be found again. */
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1));
  const pick = <T>(list: readonly T[]): T => list[int(0, list.length - 1)];
  return { next, int, pick };
}

/** A random cart; `percentOff` gives every cart a bill discount in percent. */
function randomSale(seed: number, percentOff = false) {
  const g = generator(seed);
  const lineCount = g.int(1, 6);
  const items: CartItem[] = [];
  for (let i = 0; i < lineCount; i++) {
    const unit_price = g.int(1, 250000) / 100;
    // Loose goods weigh to the gram; counted goods come in whole units.
    const quantity = g.next() < 0.4 ? g.int(1, 5000) / 1000 : g.int(1, 12);
    const amount = unit_price * quantity;
    const discount = g.next() < 0.25 ? Math.floor(amount * g.next() * 10) / 100 : 0;
    items.push(
      line({
        product_id: i + 1,
        hsn_code: g.pick(['1905', '1905', '2202', '0902', '']),
        unit_price,
        quantity,
        gst_rate: g.pick([0, 0.25, 3, 5, 5, 12, 18, 18, 28]),
        cess_rate: g.pick([0, 0, 0, 0, 1, 12, 15]),
        discount,
      }),
    );
  }
  const discount: BillDiscount = percentOff
    ? { discountAmount: g.int(1, 999) / g.pick([1, 10, 100]), discountType: 'percent' }
    : g.next() < 0.5
      ? flat()
      : g.next() < 0.5
        ? flat(g.int(1, 5000) / 100)
        : { discountAmount: g.int(1, 200) / 10, discountType: 'percent' };
  const f = flags({
    gstEnabled: g.next() < 0.9,
    priceIncludesGst: g.next() < 0.5,
    isInterstate: g.next() < 0.3,
    autoRoundOff: g.next() < 0.5,
  });
  // An interstate bill is for a customer of another state; some others name one of the shop's.
  const customer = f.isInterstate
    ? g.pick([delhi, customerOf(null, '27'), customerOf('33AABCU9603R1ZX', null)])
    : g.next() < 0.3
      ? customerOf('29AABCU9603R1ZJ', '29')
      : null;
  return { items, discount, flags: f, customer };
}

describe('1,000 random carts', () => {
  const seeds = Array.from({ length: 1000 }, (_, i) => 20260 + i);

  test('print one document at the till and from the history, each totals block adding up to its grand total', () => {
    for (const seed of seeds) {
      const { items, discount, flags: f, customer } = randomSale(seed);
      const prints = printsOf(items, discount, f, customer);
      try {
        expectOneDocument(prints, f.gstEnabled);
        // Only a bill rounded to the rupee has a line that calls itself a round-off.
        expectRoundOffOnlyWhenRounded(prints, f.gstEnabled);
        // An MRP line is printed at what it was sold for; any other line at its taxable
        // value and taxes as printed.
        prints.reprint.invoice.items.forEach((l, i) => {
          if (f.priceIncludesGst && f.gstEnabled) {
            expect(formatAmount(l.line_total)).toBe(formatAmount(items[i].unit_price * items[i].quantity - items[i].discount));
          }
        });
        if (!(f.priceIncludesGst && f.gstEnabled))
          for (const invoice of [prints.live.invoice, prints.reprint.invoice]) expectRowsAddUp(invoice);
      } catch (error) {
        throw new Error(`cart of seed ${seed}: ${(error as Error).message}`);
      }
    }
    // A thousand carts take a second or two; more on a machine under load.
  }, 60_000);

  // A percent off is taken of the unrounded subtotal and kept to the paisa: the total can
  // fall on a whole rupee that the kept figures miss by a paisa or two.
  test('with a percent off each: "Round Off" only on a bill rounded to the rupee', () => {
    for (const seed of seeds) {
      const { items, discount, flags: f, customer } = randomSale(seed, true);
      const prints = printsOf(items, discount, f, customer);
      try {
        expectOneDocument(prints, f.gstEnabled);
        expectRoundOffOnlyWhenRounded(prints, f.gstEnabled);
      } catch (error) {
        throw new Error(`cart of seed ${seed}: ${(error as Error).message}`);
      }
    }
  }, 60_000);
});
