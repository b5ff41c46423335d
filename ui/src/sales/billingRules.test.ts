import { describe, expect, test } from 'vitest';
import { billTotals, type CartItem } from '../shell/bill';
import { placeOfSupply } from '../shell/documents/documentText';
import {
  canAddProduct,
  canChargeCart,
  cartFigures,
  counterHeldBills,
  heldBillCaption,
  billBeforeDiscount,
  discountEntry,
  BURST_GAP_MS,
  enteredCodeOutcome,
  FLAT_OVER_BILL,
  isScanOf,
  exactCodeMatch,
  gridColumns,
  holdLabel,
  interstateFor,
  invoiceData,
  ownStateCode,
  missedOnNewCode,
  missedWith,
  NEGATIVE_DISCOUNT,
  notFoundText,
  PERCENT_OVER_100,
  QUANTITY_NOT_POSITIVE,
  QUANTITY_TOO_LARGE,
  quickCashAmounts,
  receiptData,
  salePayload,
  stockLevel,
  tenderOf,
  unitsToAdd,
  type BillSnapshot,
} from './billingRules';
import type { CartCustomer } from './partyCustomer';

describe('quickCashAmounts', () => {
  test.each([
    [237.4, [238, 240, 250, 300]],
    [1200, [1200, 2000]],
    [432, [432, 440, 450, 500]],
    [50, [50, 100, 500, 1000]],
    [1999.5, [2000]],
    [2500, [2500]],
  ])('%s offers %j', (total, amounts) => {
    expect(quickCashAmounts(total)).toEqual(amounts);
  });
});

describe('tenderOf', () => {
  test.each([
    ['', 150, { tendered: null, acceptable: true, change: null }],
    ['100', 150, { tendered: 100, acceptable: false, change: null }],
    ['abc', 150, { tendered: null, acceptable: false, change: null }],
    ['500', 432, { tendered: 500, acceptable: true, change: 68 }],
    ['150', 150, { tendered: 150, acceptable: true, change: 0 }],
  ])('%j on %s', (text, total, want) => {
    expect(tenderOf(text, total)).toEqual(want);
  });
});

describe('unitsToAdd', () => {
  test.each([
    ['3', { units: 3, error: '' }],
    ['2.5', { units: 3, error: '' }],
    ['0', { units: 1, error: '' }],
    ['', { units: 1, error: '' }],
    ['x', { units: 1, error: '' }],
    [' 4 ', { units: 4, error: '' }],
    ['9999', { units: 9999, error: '' }],
    ['9998.5', { units: 9999, error: '' }],
    ['-2', { units: 0, error: QUANTITY_NOT_POSITIVE }],
    ['-0.5', { units: 0, error: QUANTITY_NOT_POSITIVE }],
    ['9999.5', { units: 0, error: QUANTITY_TOO_LARGE }],
    ['10000', { units: 0, error: QUANTITY_TOO_LARGE }],
    // A scan that landed in "Qty".
    ['8901234567890', { units: 0, error: QUANTITY_TOO_LARGE }],
    ['1e400', { units: 0, error: QUANTITY_TOO_LARGE }],
  ])('"%s" adds %j', (text, want) => {
    expect(unitsToAdd(text)).toEqual(want);
  });
});

describe('isScanOf', () => {
  test.each([
    [{ barcode: '8901234567890' }, '8901234567890', true],
    [{ barcode: '8901234567890' }, 'ABC1', false],
    [{ barcode: null }, 'ABC1', false],
    [{ barcode: '' }, '', false],
  ])('%j with the code "%s": %s', (product, code, want) => {
    expect(isScanOf(product, code)).toBe(want);
  });
});

describe('enteredCodeOutcome', () => {
  const rice = { barcode: '8901234567890' };
  test.each([
    // Nothing found and nothing matches: named, whether or not the next scan has begun.
    [null, '8909999999999', false, 0, 'missed'],
    [null, '8909999999999', true, 0, 'missed'],
    // A word some products match: kept with their list, unless the next keys replaced it.
    [null, 'OIL', false, 2, 'pick'],
    [null, 'OIL', false, 1, 'pick'],
    [null, 'OIL', true, 2, 'missed'],
    [rice, '8901234567890', false, 0, 'add'],
    [rice, '8901234567890', true, 3, 'add'],
    // An item code found: on to "Qty", unless keys came after it.
    [rice, 'RCE1', false, 1, 'choose'],
    [rice, 'RCE1', true, 1, 'add'],
    [{ barcode: null }, 'RCE1', false, 2, 'choose'],
  ])('%j for "%s", typed since: %s, %i matches: %s', (product, code, typedSince, matches, want) => {
    expect(enteredCodeOutcome(product, code, typedSince, matches)).toBe(want);
  });
});

describe('the codes named as not found', () => {
  test.each([
    // The scanner's next code, keys 3 ms after the Enter: one burst, the names stay.
    [['A1'], 1000, 1003, ['A1']],
    [['A1', 'B2'], 1000, 1000 + BURST_GAP_MS, ['A1', 'B2']],
    // A code started after the burst clears them.
    [['A1'], 1000, 1000 + BURST_GAP_MS + 1, []],
    [['A1'], 1000, 1700, []],
    [['A1'], null, 5, []],
    [[], 1000, 1003, []],
  ])('%j, entered at %s, a new code at %s: %j', (missed, lastEnterAt, now, want) => {
    expect(missedOnNewCode(missed, lastEnterAt, now)).toEqual(want);
  });

  test('each code is named once, in the order it came', () => {
    expect(missedWith(missedWith(missedWith([], 'A1'), 'B2'), 'A1')).toEqual(['A1', 'B2']);
    expect(notFoundText('B2')).toBe('No product found for B2');
  });
});

describe('products at the counter', () => {
  test.each([
    [{ track_inventory: true, stock_quantity: 0 }, false],
    [{ track_inventory: true, stock_quantity: -3 }, false],
    [{ track_inventory: true, stock_quantity: 0.5 }, true],
    [{ track_inventory: false, stock_quantity: 0 }, true],
  ])('%j may be added: %s', (product, allowed) => {
    expect(canAddProduct(product)).toBe(allowed);
  });

  test('an exact code is the item code or the barcode, case and all', () => {
    const products = [
      { id: 1, item_code: 'ABC10', barcode: null },
      { id: 2, item_code: 'ABC1', barcode: '8901' },
    ];
    expect(exactCodeMatch(products, 'ABC1')?.id).toBe(2);
    expect(exactCodeMatch(products, '8901')?.id).toBe(2);
    expect(exactCodeMatch(products, 'abc1')).toBeNull();
  });

  test.each([
    [{ stock_quantity: 0, low_stock_threshold: 10 }, 'out'],
    [{ stock_quantity: 10, low_stock_threshold: 10 }, 'low'],
    [{ stock_quantity: 11, low_stock_threshold: 10 }, 'ok'],
  ])('%j is %s', (product, level) => {
    expect(stockLevel(product)).toBe(level);
  });

  test.each([
    [900, 170, 12, 5],
    [170, 170, 12, 1],
    [100, 170, 12, 1],
    [1000, 170, 12, 5],
  ])('%s px hold %s px cards (gap %s) %s to a row', (width, min, gap, columns) => {
    expect(gridColumns(width, min, gap)).toBe(columns);
  });
});

describe('interstateFor', () => {
  const customer = (state_code: string | null, gstin: string | null) => ({ state_code, gstin });
  test.each([
    [{ business_state_code: '29' }, customer(null, '27AABCU9603R1ZN'), true],
    [{ business_gstin: '29AAACR5055K1Z3' }, customer(null, '27AABCU9603R1ZN'), true],
    [{ business_state_code: '29' }, customer('29', '27AABCU9603R1ZN'), true], // the GSTIN's state rules
    [{ business_state_code: '27', business_gstin: '29AAACR5055K1Z3' }, customer('27', null), false],
    [{ business_state_code: '29' }, customer(null, null), false],
    [{}, customer('27', null), false],
    [{ business_state_code: '29' }, null, false],
  ])('shop %j, customer %j: %s', (settings, c, want) => {
    expect(interstateFor(settings, c)).toBe(want);
  });

  // The tax follows the same state of supply as the printed place (placeOfSupply): a valid
  // GSTIN's state first, then a kept state that is a place of supply, then the shop's.
  test.each([
    ['GSTIN 29 with a kept 07, shop 29: CGST + SGST', customer('07', '29ABCDE1234F1ZW'), false, 'Karnataka (29)'],
    ['unregistered, kept "KA": the shop\'s state', customer('KA', null), false, 'Karnataka (29)'],
    ['unregistered, kept "7"', customer('7', null), false, 'Karnataka (29)'],
    ['unregistered, kept "00"', customer('00', null), false, 'Karnataka (29)'],
    ['unregistered, kept 99', customer('99', null), false, 'Karnataka (29)'],
    ['kept 97: IGST, Other Territory', customer('97', null), true, 'Other Territory (97)'],
    ['GSTIN 97: IGST, Other Territory', customer(null, '97AAPFU0939F1ZO'), true, 'Other Territory (97)'],
    ['GSTIN 27: IGST, Maharashtra', customer('29', '27AABCU9603R1ZN'), true, 'Maharashtra (27)'],
  ])('%s', (_name, c, interstate, place) => {
    const settings = { business_state_code: '29' };
    expect(interstateFor(settings, c)).toBe(interstate);
    const sale = { is_interstate: interstate, customer_gstin: c.gstin, customer_state_code: c.state_code };
    expect(placeOfSupply(sale, ownStateCode(settings))).toBe(place);
  });
});

describe('discountEntry', () => {
  // A refused discount is kept as typed, with the reason; it is never turned into 0.
  test.each([
    ['10', 'flat', 300, { amount: 10, error: '' }],
    ['', 'flat', 300, { amount: 0, error: '' }],
    ['abc', 'percent', 300, { amount: 0, error: '' }],
    ['-5', 'flat', 300, { amount: -5, error: NEGATIVE_DISCOUNT }],
    ['-5', 'percent', 300, { amount: -5, error: NEGATIVE_DISCOUNT }],
    ['100', 'percent', 300, { amount: 100, error: '' }],
    ['100.5', 'percent', 300, { amount: 100.5, error: PERCENT_OVER_100 }],
    ['150', 'percent', 165, { amount: 150, error: PERCENT_OVER_100 }],
    ['250', 'flat', 300, { amount: 250, error: '' }],
    ['300', 'flat', 300, { amount: 300, error: '' }],
    ['300.01', 'flat', 300, { amount: 300.01, error: FLAT_OVER_BILL }],
    ['500', 'flat', 165, { amount: 500, error: FLAT_OVER_BILL }],
    ['5', 'flat', 0, { amount: 5, error: FLAT_OVER_BILL }],
    // A percentage never exceeds the bill, whatever the bill.
    ['50', 'percent', 0, { amount: 50, error: '' }],
  ] as const)('"%s" as %s on a bill of %s', (text, type, bill, want) => {
    expect(discountEntry(text, type, bill)).toEqual(want);
  });
});

describe('held bills', () => {
  test('the counter keeps the bills that name no table', () => {
    const rows = [{ id: 1, table_id: null }, { id: 2, table_id: 4 }, { id: 3 }];
    expect(counterHeldBills(rows).map((b) => b.id)).toEqual([1, 3]);
    expect(counterHeldBills('nonsense')).toEqual([]);
  });

  test.each([
    ['Table 5', 'Table 5'],
    ['', 'Bill #1700000000000'],
  ])('held as "%s" gives "%s"', (typed, label) => {
    expect(holdLabel(typed, 1700000000000)).toBe(label);
  });
});

// ---- one sale, three records ------------------------------------------------------

const items: CartItem[] = [
  {
    product_id: 11,
    item_code: 'ABC1',
    product_name: 'Basmati 1kg',
    hsn_code: '1006',
    unit_price: 118,
    gst_rate: 18,
    cess_rate: 0,
    quantity: 3,
    discount: 0,
    notes: '',
  },
  {
    product_id: 12,
    item_code: '',
    product_name: 'Loose sugar',
    hsn_code: '',
    unit_price: 45,
    gst_rate: 5,
    cess_rate: 0,
    quantity: 1,
    discount: 0,
    notes: '',
  },
];

describe('cartFigures', () => {
  // 3 × 118 and 45 without GST: 399 before the discount, 400 rounded off.
  const flags = { gstEnabled: false, priceIncludesGst: false, isInterstate: false, autoRoundOff: false };
  test.each([
    [{ discountAmount: 0, discountType: 'flat' }, 399, 0, ''],
    [{ discountAmount: 99, discountType: 'flat' }, 300, 99, ''],
    [{ discountAmount: 399, discountType: 'flat' }, 0, 399, ''],
    [{ discountAmount: 10, discountType: 'percent' }, 359.1, 39.9, ''],
    // Refused: the bill stands without it, and the reason keeps it from being charged.
    [{ discountAmount: 500, discountType: 'flat' }, 399, 0, FLAT_OVER_BILL],
    [{ discountAmount: 150, discountType: 'percent' }, 399, 0, PERCENT_OVER_100],
    [{ discountAmount: -10, discountType: 'flat' }, 399, 0, NEGATIVE_DISCOUNT],
  ] as const)('%j: total %s, discount %s, refused "%s"', (discount, total, value, refusal) => {
    const figures = cartFigures(items, discount, flags);
    expect([figures.grandTotal, figures.discountValue, figures.discountRefusal]).toEqual([total, value, refusal]);
    expect(canChargeCart({ items, discountRefusal: figures.discountRefusal })).toBe(refusal === '');
  });
  test('a bill that shrinks under a sum of money off it refuses it', () => {
    const discount = { discountAmount: 100, discountType: 'flat' } as const;
    expect(cartFigures(items, discount, flags).discountRefusal).toBe('');
    expect(cartFigures(items.slice(1), discount, flags).discountRefusal).toBe(FLAT_OVER_BILL);
  });
  test('an empty cart is not charged', () => {
    expect(canChargeCart({ items: [], discountRefusal: '' })).toBe(false);
  });
});

describe('billBeforeDiscount', () => {
  // 3 × 118 at 18 % and 45 at 5 %: the 5 % halves round up on each side within the state.
  test.each([
    [{ gstEnabled: false, priceIncludesGst: false, isInterstate: false }, 399],
    [{ gstEnabled: true, priceIncludesGst: false, isInterstate: false }, 464.98],
    [{ gstEnabled: true, priceIncludesGst: false, isInterstate: true }, 464.97],
    [{ gstEnabled: true, priceIncludesGst: true, isInterstate: false }, 399],
  ])('%j: %s, not rounded off', (flags, want) => {
    expect(billBeforeDiscount(items, flags)).toBe(want);
  });
  test('an empty bill comes to 0', () => {
    expect(billBeforeDiscount([], { gstEnabled: true, priceIncludesGst: false, isInterstate: false })).toBe(0);
  });
});

const customer: CartCustomer = {
  id: 7,
  name: 'Rao Stores',
  phone: '9845012345',
  email: null,
  gstin: '27AABCU9603R1ZN',
  state_code: '27',
  address: null,
  notes: null,
  total_purchases: 0,
  created_at: '2025-03-01 10:00:00',
};

function snapshot(changes: Partial<BillSnapshot> = {}, gstEnabled = true): BillSnapshot {
  const base = {
    items,
    customer,
    discountAmount: 10,
    discountType: 'flat' as const,
    notes: '',
    isInterstate: true,
    priceIncludesGst: true,
    ...changes,
  };
  const totals = billTotals(
    base.items,
    { discountAmount: base.discountAmount, discountType: base.discountType },
    { gstEnabled, priceIncludesGst: base.priceIncludesGst, isInterstate: base.isInterstate, autoRoundOff: true },
  );
  return { ...base, ...totals };
}

const settings = {
  business_name: 'Kiran Kirana',
  business_address: '4 Market Rd',
  business_phone: '080-2345',
  business_email: '',
  business_gstin: '29AAACR5055K1Z3',
  business_state_code: '29',
  currency_symbol: '₹',
  invoice_terms: 'Goods once sold are not taken back.',
  invoice_footer_note: '',
  bank_details: 'SBI 0001',
};

describe('salePayload', () => {
  test('the figures of the cart, each line with its own, keys in the order of the sale', () => {
    const bill = snapshot();
    const payload = salePayload(bill, true, 'cash', 1, 55);
    expect(Object.keys(payload)).toEqual([
      'order_type',
      'customer_id',
      'customer_gstin',
      'customer_state_code',
      'is_interstate',
      'user_id',
      'subtotal',
      'tax_amount',
      'cgst_amount',
      'sgst_amount',
      'igst_amount',
      'cess_amount',
      'discount_amount',
      'discount_type',
      'round_off_amount',
      'total',
      'payment_method',
      'notes',
      'items',
    ]);
    expect(payload).toMatchObject({
      order_type: 'standard',
      customer_id: 55,
      customer_gstin: '27AABCU9603R1ZN',
      customer_state_code: '27',
      is_interstate: true,
      user_id: 1,
      subtotal: 342.86,
      tax_amount: 56.14,
      cgst_amount: 0,
      sgst_amount: 0,
      igst_amount: 56.14,
      cess_amount: 0,
      discount_amount: 10,
      discount_type: 'flat',
      round_off_amount: 0,
      total: 389,
      payment_method: 'cash',
      notes: null,
    });
    expect(payload.items).toEqual([
      {
        product_id: 11,
        item_code: 'ABC1',
        product_name: 'Basmati 1kg',
        hsn_code: '1006',
        quantity: 3,
        unit_price: 118,
        gst_rate: 18,
        cess_rate: 0,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 54,
        cess_amount: 0,
        discount: 0,
        taxable_amount: 300,
        line_total: 354,
      },
      {
        product_id: 12,
        item_code: null,
        product_name: 'Loose sugar',
        hsn_code: null,
        quantity: 1,
        unit_price: 45,
        gst_rate: 5,
        cess_rate: 0,
        cgst_amount: 0,
        sgst_amount: 0,
        igst_amount: 2.14,
        cess_amount: 0,
        discount: 0,
        taxable_amount: 42.86,
        line_total: 45,
      },
    ]);
  });

  test('no discount sends no discount type; GST off sends lines without tax', () => {
    const payload = salePayload(snapshot({ discountAmount: 0 }, false), false, 'upi', 1, null);
    expect(payload).toMatchObject({ discount_type: null, customer_id: null, tax_amount: 0, subtotal: 399, total: 399 });
    for (const line of payload.items) {
      expect(line.line_total).toBe(line.unit_price * line.quantity);
      expect(line.cgst_amount + line.sgst_amount + line.igst_amount + line.cess_amount).toBe(0);
    }
  });
});

describe('the receipt and the invoice of a sale', () => {
  const now = new Date(2025, 2, 5, 21, 7); // local time

  test('the receipt carries the cart, the payment and the shop', () => {
    const bill = snapshot();
    const receipt = receiptData(
      bill,
      salePayload(bill, true, 'cash', 1, 55),
      'INV-0007',
      { method: 'cash', amountTendered: 500, change: 111 },
      settings,
      now,
    );
    expect(receipt).toMatchObject({
      invoiceNumber: 'INV-0007',
      date: '05-Mar-25, 9:07 pm',
      businessName: 'Kiran Kirana',
      businessGstin: '29AAACR5055K1Z3',
      customerName: 'Rao Stores',
      customerGstin: '27AABCU9603R1ZN',
      items,
      grandTotal: 389,
      roundOffAmount: bill.roundOffAmount,
      paymentMethod: 'cash',
      amountTendered: 500,
      change: 111,
      termsAndConditions: 'Goods once sold are not taken back.',
      footerNote: '',
    });
  });

  test('a card receipt has no tendered amount or change; no customer, no customer lines', () => {
    const bill = snapshot({ customer: null });
    const receipt = receiptData(bill, salePayload(bill, true, 'card', 1, null), 'INV-8', { method: 'card' }, settings, now);
    expect('amountTendered' in receipt).toBe(false);
    expect('change' in receipt).toBe(false);
    expect(receipt.customerName).toBeUndefined();
    expect(receipt.customerGstin).toBeUndefined();
  });

  test('the invoice has the stored line figures, the local date and no empty optional texts', () => {
    const bill = snapshot();
    const sent = salePayload(bill, true, 'cash', 1, 55);
    const invoice = invoiceData(bill, sent, 'INV-0007', { method: 'cash' }, settings, true, new Date(2025, 3, 1, 0, 30));
    expect(invoice.date).toBe('2025-04-01');
    expect(invoice.businessEmail).toBeUndefined();
    expect(invoice.footerNote).toBeUndefined();
    expect(invoice.bankDetails).toBe('SBI 0001');
    expect(invoice.customerStateCode).toBe('27');
    invoice.items.forEach((line, i) => {
      for (const key of ['taxable_amount', 'cgst_amount', 'sgst_amount', 'igst_amount', 'cess_amount'] as const) {
        expect(line[key]).toBe(sent.items[i][key]);
      }
      // MRP lines: the line prints what it was sold at.
      expect(line.line_total).toBe(line.unit_price * line.quantity - (line.discount ?? 0));
    });
    expect(invoice.items[1].item_code).toBeUndefined();
    expect(invoice.items[1].hsn_code).toBeUndefined();
    expect(invoice.gstEnabled).toBe(true);
  });
});

describe('heldBillCaption', () => {
  test('the line count and the local time the bill was held', () => {
    const stored = '2025-03-05 15:37:09';
    const local = new Date(Date.UTC(2025, 2, 5, 15, 37, 9));
    const two = (n: number) => String(n).padStart(2, '0');
    const when = `${local.getFullYear()}-${two(local.getMonth() + 1)}-${two(local.getDate())} ${two(local.getHours())}:${two(local.getMinutes())}`;
    expect(heldBillCaption({ items_json: '{"items":[{},{}]}', created_at: stored })).toBe(`2 items — ${when}`);
    expect(heldBillCaption({ items_json: 'broken', created_at: 'yesterday-ish time' })).toBe('0 items — yesterday-ish ti');
  });
});
