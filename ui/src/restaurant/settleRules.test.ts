import { describe, expect, test } from 'vitest';
import {
  amountReceived,
  changeDue,
  linesChanged,
  liveLines,
  mainCaption,
  paymentStatus,
  readNumber,
  serviceChargeGstRate,
  settleBill,
  settleReceipt,
  settleSaleData,
  storedSaleFor,
  subtotalCaption,
  taxCaption,
  typeAmount,
  type SettleMethod,
  type SettleMode,
} from './settleRules';
import { formatAmount } from '../shell/format';
import { round2 } from '../shell/gst';
import { totalsLines } from '../shell/documents/documentText';
import { saleToReceiptData, type SaleDetail } from './saleReceipt';
import type { TableOrderItem } from '../shell/records';
import { orderItem } from './testKit';

const line = (id: number, price: number, quantity: number, changes: Partial<TableOrderItem> = {}): TableOrderItem =>
  orderItem(id, { price, quantity, ...changes });

const lines = [line(1, 100, 1, { code: 'D1' }), line(2, 100, 3)];
const settings = { currency_symbol: '', service_charge_gst_rate: '18', service_charge_on_liquor: 'false' };
const bill = settleBill(lines, settings, true, '40', '10');

describe('reading typed amounts', () => {
  test.each<[string, number | null]>([
    ['500', 500],
    ['  12.5 rupees', 12.5],
    ['.5', 0.5],
    ['7.', 7],
    ['-3', -3],
    ['abc', null],
    ['', null],
    ['1e3', 1],
  ])('%j reads %s', (text, value) => {
    expect(readNumber(text)).toBe(value);
  });

  test.each<[string | undefined, number]>([
    ['', 5],
    [undefined, 5],
    ['12', 12],
    ['n/a', 0],
  ])('service-charge GST rate setting %j is %s', (text, rate) => {
    expect(serviceChargeGstRate({ service_charge_gst_rate: text as string })).toBe(rate);
  });
});

describe('what the guest pays', () => {
  test('the bill of the dialog: discount 40, service 10 % at 18 %', () => {
    expect(bill.grand).toBeCloseTo(420.48, 9);
  });

  test.each<[SettleMode, string, number, string]>([
    ['paid', '', 420.48, 'completed'],
    ['credit', '100', 0, 'pending'],
    ['partial', '200', 200, 'partial'],
    ['partial', '500', 420.48, 'completed'],
    // A payment is whole paise: what is typed is taken to the paisa as it prints.
    ['partial', '420.476', 420.48, 'completed'],
    ['partial', '100.125', 100.13, 'partial'],
    ['partial', '420.47', 420.47, 'partial'],
    ['partial', '', 0, 'partial'],
  ])('%s with paid-now %j receives %s (%s)', (mode, paidNow, received, status) => {
    const got = amountReceived(mode, paidNow, bill.grand);
    expect(got).toBe(received);
    expect(paymentStatus(mode, got, bill.grand)).toBe(status);
  });

  test.each<[SettleMethod, SettleMode, string, number]>([
    ['cash', 'paid', '500', 79.52],
    ['cash', 'paid', '400', 0],
    ['cash', 'paid', '', 0],
    ['card', 'paid', '500', 0],
    ['cash', 'partial', '500', 0],
  ])('%s %s with %j tendered gives change %s', (method, mode, cash, change) => {
    expect(changeDue(method, mode, cash, bill.grand)).toBeCloseTo(change, 9);
  });

  test.each<[SettleMode, number, string]>([
    ['paid', 0, 'Take ₹420.48 (Enter)'],
    ['partial', 200, 'Take ₹200.00 (Enter)'],
    ['credit', 0, 'Close on credit (Enter)'],
  ])('main button in mode %s', (mode, received, caption) => {
    expect(mainCaption(mode, received, bill.grand, '₹')).toBe(caption);
  });

  test('captions of the sums', () => {
    expect(subtotalCaption(bill, '₹')).toBe('Subtotal ₹400.00 · less ₹40.00 · service ₹36.00');
    expect(taxCaption(bill, true, '₹')).toBe('GST ₹24.48');
    expect(taxCaption(bill, false, '₹')).toBe('');
    const withBar = settleBill([line(1, 100, 1), line(2, 200, 1, { tax_regime: 'vat', gst_rate: 10 })], settings, true, '', '0');
    expect(taxCaption(withBar, true, '₹')).toBe('VAT ₹20.00 · GST ₹5.00');
  });
});

describe('the sale and the receipt', () => {
  const choice = {
    tableId: 7,
    tableName: 'T1',
    userId: 3,
    invoiceNumber: 'INV-5',
    mode: 'partial' as const,
    method: 'upi' as const,
    paidNowText: '500',
  };

  test('a dine-in sale with the bill’s figures, one item per line', () => {
    const sale = settleSaleData(lines, bill, choice);
    expect(sale).toMatchObject({
      order_type: 'dine_in',
      table_id: 7,
      customer_id: null,
      user_id: 3,
      subtotal: 400,
      discount_amount: 40,
      discount_type: 'flat',
      service_charge: 36,
      igst_amount: 0,
      invoice_number: 'INV-5',
      payment_method: 'upi',
      payment_status: 'completed',
      status: 'completed',
      notes: 'Table T1',
      is_interstate: false,
    });
    expect(sale.amount_received).toBeCloseTo(420.48, 9);
    expect(sale.total).toBeCloseTo(420.48, 9);
    const items = sale.items;
    expect(items.map((i) => [i.product_id, i.item_code, i.hsn_code, i.tax_regime])).toEqual([
      [101, 'D1', null, 'gst'],
      [102, null, null, 'gst'],
    ]);
    expect(items[1].discount).toBeCloseTo(30, 9);
    expect(items[1].taxable_amount).toBeCloseTo(270, 9);
    expect(items[1].line_total).toBeCloseTo(283.5, 9);
  });

  test('no discount and no number: no discount type, the sale numbers itself', () => {
    const plain = settleBill(lines, settings, true, '', '0');
    const sale = settleSaleData(lines, plain, { ...choice, invoiceNumber: '', mode: 'credit' });
    expect(sale).toMatchObject({ discount_type: null, invoice_number: null, amount_received: 0, payment_status: 'pending' });
  });

  test('the receipt carries service charge, its GST and VAT, tendered cash and change', () => {
    const receipt = settleReceipt(lines, bill, 'INV-5', 'cash', '500', 79.52, settings, new Date(2025, 0, 1, 21, 5));
    expect(receipt).toMatchObject({
      invoiceNumber: 'INV-5',
      subtotal: 400,
      discountValue: 40,
      serviceCharge: 36,
      amountTendered: 500,
      change: 79.52,
      currencySymbol: '₹',
      date: '01-Jan-25, 9:05 pm',
    });
    expect(receipt.serviceChargeGst).toBeCloseTo(6.48, 9);
    expect(receipt.items[0]).toMatchObject({ item_code: 'D1', hsn_code: '', discount: 0, cess_rate: 0, tax_regime: 'gst' });
    // A bar line keeps its VAT, so the receipt labels its rate as VAT.
    const bar = [line(3, 300, 1, { tax_regime: 'vat', is_bar: true })];
    const barReceipt = settleReceipt(bar, settleBill(bar, settings, true, '', '0'), 'INV-6', 'upi', '', 0, settings, new Date());
    expect(barReceipt.items[0].tax_regime).toBe('vat');
    const noCash = settleReceipt(lines, bill, 'INV-5', 'card', '', 0, settings, new Date());
    expect('amountTendered' in noCash || 'change' in noCash).toBe(false);
  });
});

describe('a settled table printed at settling and reprinted from the order list', () => {
  const choiceFor = {
    tableId: 7,
    tableName: 'T1',
    userId: 3,
    invoiceNumber: 'INV-5',
    mode: 'paid' as const,
    method: 'cash' as const,
    paidNowText: '',
  };
  test.each([
    ['a discount and 10 % service', [line(1, 33.33, 1), line(2, 12.25, 2)], '7.77', '10'],
    ['a bar line under VAT', [line(1, 33.33, 1), line(2, 12.25, 2, { tax_regime: 'vat', gst_rate: 5 })], '', '0'],
    ['a bar line, a discount and service', [line(1, 33.33, 1), line(2, 80.5, 2, { tax_regime: 'vat', gst_rate: 10 })], '15', '12.5'],
    ['1 × 10.70 under VAT 5 %', [line(1, 10.7, 1, { tax_regime: 'vat', gst_rate: 5 })], '', '0'],
    ['1 × 10.70 at GST 5 % with 10 % service', [line(1, 10.7, 1)], '', '10'],
    ['half a plate of 10.75', [line(1, 10.75, 0.5)], '', '0'],
    ['half a plate of 10.75 and a discount', [line(1, 10.75, 0.5), line(2, 40, 1)], '5', '0'],
  ])('%s: one receipt, adding up as printed', (_name, tableLines, discountText, serviceText) => {
    const tableBill = settleBill(tableLines, settings, true, discountText, serviceText);
    const sent = settleSaleData(tableLines, tableBill, choiceFor);
    // The sale as the order list reads it back: every figure as it was sent.
    const stored = {
      ...sent,
      id: 9,
      invoice_number: 'INV-5',
      customer_name: null,
      customer_gstin: null,
      created_at: '2025-01-01 15:35:00',
    } as unknown as SaleDetail;
    const live = settleReceipt(tableLines, tableBill, 'INV-5', 'cash', '', 0, settings, new Date());
    const reprint = saleToReceiptData(stored, settings, '₹');
    const block = (receipt: typeof live) => [
      ...totalsLines(receipt, true, '₹'),
      { label: 'TOTAL', value: formatAmount(receipt.grandTotal) },
    ];
    expect(block(reprint)).toEqual(block(live));
    // Its lines carry no HSN code: neither print has an HSN summary (no "N/A" row).
    expect(live.hsnSummary).toEqual([]);
    expect(reprint.hsnSummary).toEqual([]);
    const paise = (text: string) => Math.round(Number(text.replace('₹', '')) * 100);
    const printed = block(live);
    const total = paise(printed.pop()!.value);
    expect(printed.reduce((sum, l) => sum + paise(l.value), 0)).toBe(total);
    // The stored figures are the printed ones: no line makes up for a rounding.
    expect(printed.map((l) => l.label)).not.toContain('Rounding difference');
    for (const [key, value] of Object.entries(sent)) if (typeof value === 'number') expect(value, key).toBe(round2(value));
    sent.items.forEach((item, index) => {
      for (const key of ['discount', 'taxable_amount', 'cgst_amount', 'sgst_amount', 'vat_amount', 'line_total'] as const) {
        expect(item[key], `line ${index} ${key}`).toBe(round2(item[key] ?? 0));
      }
      expect(item.discount, `line ${index} discount`).toBeGreaterThanOrEqual(0);
    });
    expect(formatAmount(live.grandTotal)).toBe(formatAmount(sent.total));
    expect(sent.amount_received).toBe(sent.total);
  });

  test('99 tables of one dish from 10.01 to 10.99 under VAT 5 %, paid: each payment is the printed total in whole paise', () => {
    const unsettled = [];
    for (let paise = 1001; paise <= 1099; paise += 1) {
      const dish = [line(1, paise / 100, 1, { tax_regime: 'vat', gst_rate: 5, is_bar: true })];
      const dishBill = settleBill(dish, settings, true, '', '0');
      const sent = settleSaleData(dish, dishBill, choiceFor);
      const printed = settleReceipt(dish, dishBill, 'INV-8', 'cash', '', 0, settings, new Date()).grandTotal;
      const paid = sent.amount_received ?? 0;
      if (paid !== round2(paid) || formatAmount(paid) !== formatAmount(printed)) {
        unsettled.push(`${dish[0].price}: paid ${paid}, printed ${formatAmount(printed)}`);
      }
    }
    expect(unsettled).toEqual([]);
  });

  test('1 × 10.70 under VAT 5 %, paid: the sale, its payment and its receipt say 11.24', () => {
    const beer = [line(1, 10.7, 1, { tax_regime: 'vat', gst_rate: 5, is_bar: true })];
    const beerBill = settleBill(beer, settings, true, '', '0');
    const sent = settleSaleData(beer, beerBill, choiceFor);
    expect(sent).toMatchObject({ subtotal: 10.7, vat_amount: 0.54, tax_amount: 0.54, total: 11.24, amount_received: 11.24 });
    expect(sent.items[0]).toMatchObject({ taxable_amount: 10.7, vat_amount: 0.54, line_total: 11.24, discount: 0 });
    const receipt = settleReceipt(beer, beerBill, 'INV-7', 'cash', '', 0, settings, new Date());
    expect(totalsLines(receipt, true, '₹').map((l) => `${l.label} ${l.value}`)).toEqual([
      'Subtotal ₹10.70',
      'CGST ₹0.00',
      'SGST ₹0.00',
      'VAT ₹0.54',
    ]);
    expect(receipt.grandTotal).toBe(11.24);
  });
});

describe('storedSaleFor', () => {
  const sales = [
    { id: 1, invoice_number: 'INV-5', order_type: 'standard', table_id: null },
    { id: 2, invoice_number: 'INV-5', order_type: 'dine_in', table_id: 8 },
    { id: 3, invoice_number: 'INV-5', order_type: 'dine_in', table_id: 7 },
    { id: 4, invoice_number: 'inv-6', order_type: 'dine_in', table_id: 7 },
  ];
  test.each<[string, number, number | null]>([
    ['INV-5', 7, 3],
    [' INV-5 ', 7, 3],
    ['INV-6', 7, null],
    ['INV-5', 9, null],
    ['', 7, null],
  ])('number %j on table %s finds sale %s', (number, table, id) => {
    expect(storedSaleFor(sales, number, table)?.id ?? null).toBe(id);
  });
});

describe('the order read again before billing', () => {
  const shown = [line(1, 250, 2), line(2, 40, 1, { code: 'BN' })];
  test.each<[string, TableOrderItem[], boolean]>([
    ['the same lines', shown.map((l) => ({ ...l })), false],
    ['stored again under new ids', shown.map((l) => ({ ...l, id: l.id + 10 })), false],
    ['sent to the kitchen since', shown.map((l) => ({ ...l, kot_number: 2, sent_at: '2026-01-01 20:00:00' })), false],
    ['a round added', [...shown, line(3, 200, 2, { is_bar: true })], true],
    ['a quantity changed', [shown[0], { ...shown[1], quantity: 2 }], true],
    ['a line taken off', [shown[0]], true],
    ['the same lines in another order', [shown[1], shown[0]], true],
    ['a price changed', [{ ...shown[0], price: 260 }, shown[1]], true],
    ['nothing left', [], true],
  ])('%s: changed %s', (_name, stored, changed) => {
    expect(linesChanged(shown, stored)).toBe(changed);
  });

  test('the lines billed are the live ones; no order bills none', () => {
    const order = {
      id: 1,
      order_no: 1,
      table_id: 1,
      status: 'open',
      opened_at: '2026-01-01 19:00:00',
      items: [line(1, 250, 2), line(2, 40, 1, { voided_at: '2026-01-01 19:30:00', void_reason: 'cold' })],
    };
    expect(liveLines(order).map((l) => l.id)).toEqual([1]);
    expect(liveLines(null)).toEqual([]);
  });
});

describe('keys typed before the amount field is ready', () => {
  test.each([
    ['nothing typed', '', [], '', false],
    ['an amount', '', ['5', '0', '0'], '500', false],
    ['an amount and Enter', '', ['5', '0', '0', 'Enter'], '500', true],
    ['a slip mended with Backspace', '', ['5', '9', 'Backspace', '0', '0'], '500', false],
    ['Backspace on nothing', '', ['Backspace', '2'], '2', false],
    ['added to a text already there', '1', ['0', '.', '5'], '10.5', false],
    ['keys after the Enter are not typed', '', ['2', 'Enter', '9'], '2', true],
    ['Enter alone takes the exact amount', '', ['Enter'], '', true],
  ])('%s', (_, text, keys, expected, settle) => {
    expect(typeAmount(text, keys)).toEqual({ text: expected, settle });
  });
});
