import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SettingsMap } from '../accounts';
import type { SaleDetail, SaleDetailItem } from '../shell/documents/documentText';
import { paymentLines } from '../shell/documents/receipt';
import {
  canReturn,
  creditNoteAfterReturn,
  creditNoteOfReturn,
  defaultRange,
  exportSalesCsv,
  historyFigures,
  hsnSummaryOfSale,
  invoiceOfSale,
  paymentChipText,
  receiptOfSale,
  saleStatusColour,
  salesCsv,
  shownDay,
  shownTime,
  type SalesExportRow,
  type SalesReturnRow,
} from './historyRules';
import type { SalesReturnCompletion } from './salesReturnRules';

const originalTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = originalTz;
});

const settings: SettingsMap = {
  business_name: 'Asha Stores',
  business_address: '12 MG Road',
  business_phone: '98450 12345',
  business_gstin: '29ABCDE1234F1ZW',
  business_state_code: '29',
  currency_symbol: '₹',
  invoice_terms: 'No exchange after 7 days',
};

function item(changes: Partial<SaleDetailItem>): SaleDetailItem {
  return {
    id: 1,
    product_id: 1,
    item_code: null,
    product_name: 'Tea',
    hsn_code: null,
    quantity: 1,
    unit_price: 100,
    gst_rate: 18,
    cess_rate: 0,
    cgst_amount: 0,
    sgst_amount: 0,
    igst_amount: 0,
    cess_amount: 0,
    discount: 0,
    taxable_amount: 0,
    line_total: 0,
    ...changes,
  };
}

function sale(changes: Partial<SaleDetail>): SaleDetail {
  return {
    id: 7,
    invoice_number: 'INV/0007',
    customer_name: null,
    customer_gstin: null,
    is_interstate: false,
    subtotal: 0,
    cgst_amount: 0,
    sgst_amount: 0,
    igst_amount: 0,
    cess_amount: 0,
    tax_amount: 0,
    discount_amount: 0,
    total: 0,
    payment_method: 'cash',
    status: 'completed',
    created_at: '2025-03-05 20:15:09',
    items: [],
    ...changes,
  };
}

describe('the list', () => {
  it('starts at the last seven local days', () => {
    expect(defaultRange(new Date(2025, 2, 5, 0, 30))).toEqual({ from: '2025-02-26', to: '2025-03-05' });
    expect(defaultRange(new Date(2025, 0, 3, 23, 59))).toEqual({ from: '2024-12-27', to: '2025-01-03' });
  });

  it.each([
    ['every status counts but cancelled', ['completed', 'held', 'pending', 'cancelled'], [100, 20.5, 5, 1000], 125.5],
    ['nothing listed', [], [], 0],
    ['only cancelled', ['cancelled'], [50], 0],
  ])('Total: %s', (_, statuses, totals, expected) => {
    const rows = statuses.map((status, i) => ({ status, total: totals[i] }));
    const figures = historyFigures(rows, null);
    expect(figures.count).toBe(rows.length);
    expect(figures.total).toBeCloseTo(expected, 10);
  });

  it.each([
    ['the range\u2019s returns, however many are listed', { count: 650, total: 76700 }, 76700, true],
    ['a range without returns', { count: 0, total: 0 }, 0, false],
    ['totals not read yet', null, 0, false],
  ])('the returns chip: %s', (_, totals, returnsTotal, hasReturns) => {
    expect(historyFigures([], totals)).toMatchObject({ returnsTotal, hasReturns });
  });

  it.each([
    ['completed', 'success', true],
    ['cancelled', 'error', false],
    ['held', 'warning', false],
    ['pending', 'warning', false],
  ] as const)('a %s sale: %s chip, return offered %s', (status, colour, returnable) => {
    expect(saleStatusColour(status)).toBe(colour);
    expect(canReturn({ status })).toBe(returnable);
  });

  it.each([
    ['2025-03-05 20:15:09', '2025-03-06 01:45', '2025-03-06'],
    ['2025-03-05 18:29:59', '2025-03-05 23:59', '2025-03-05'],
    ['garbled', 'garbled', 'garbled'],
  ])('stored %j is shown as %j, its day %j', (stored, time, day) => {
    expect(shownTime(stored)).toBe(time);
    expect(shownDay(stored)).toBe(day);
  });
});

describe('hsnSummaryOfSale', () => {
  it('groups by code and rate in order of first appearance, stored amounts summed and rounded once', () => {
    const rows = hsnSummaryOfSale(
      sale({
        items: [
          item({ hsn_code: '0902', gst_rate: 5, taxable_amount: 100, cgst_amount: 2.5, sgst_amount: 2.5 }),
          item({ hsn_code: null, gst_rate: 18, taxable_amount: 50, cgst_amount: 4.5, sgst_amount: 4.5, cess_amount: 1 }),
          item({ hsn_code: '0902', gst_rate: 12, taxable_amount: 0.1, cgst_amount: 0.2, sgst_amount: 0.1 }),
          item({ hsn_code: '0902', gst_rate: 5, taxable_amount: 0.1, cgst_amount: 0.2, sgst_amount: 0.1 }),
        ],
      }),
    );
    expect(rows.map((r) => [r.hsn_code, r.cgst_rate, r.sgst_rate, r.igst_rate])).toEqual([
      ['0902', 2.5, 2.5, 0],
      ['N/A', 9, 9, 0],
      ['0902', 6, 6, 0],
    ]);
    expect(rows[0]).toMatchObject({ taxable_value: 100.1, cgst_amount: 2.7, sgst_amount: 2.6, total_tax: 5.3 });
    expect(rows[1]).toMatchObject({ cess_amount: 1, total_tax: 10 });
    expect(rows[2]).toMatchObject({ taxable_value: 0.1, total_tax: 0.3 });
  });

  it('puts the whole rate on IGST for an interstate sale', () => {
    const [row] = hsnSummaryOfSale(
      sale({ is_interstate: true, items: [item({ hsn_code: '6109', gst_rate: 12, igst_amount: 12, taxable_amount: 100 })] }),
    );
    expect([row.cgst_rate, row.sgst_rate, row.igst_rate, row.igst_amount, row.total_tax]).toEqual([0, 0, 12, 12, 12]);
  });
});

describe('a bill not paid in full', () => {
  // A table of 10.70 with VAT 5 % stores 11.235 and prints 11.23; what is owed comes from the back end.
  it.each<[string, { total: number; paid?: number; due?: number }, string[], string]>([
    ['paid in full', { total: 100, paid: 100, due: 0 }, ['Payment: CASH'], 'CASH'],
    ['on credit', { total: 11.235, paid: 0, due: 11.23 }, ['Payment: Credit', 'Owed ₹11.23'], 'Credit · owed ₹11.23'],
    [
      'part paid',
      { total: 277.2, paid: 100, due: 177.2 },
      ['Payment: Part paid', 'Paid (CASH) ₹100.00', 'Owed ₹177.20'],
      'CASH ₹100.00 paid · owed ₹177.20',
    ],
    ['a sale read without the figures', { total: 50 }, ['Payment: CASH'], 'CASH'],
  ])('%s: the receipt and the list say how it was paid', (_name, figures, lines, chip) => {
    const receipt = receiptOfSale(sale(figures), settings);
    expect(paymentLines(receipt, '₹').map((line) => (line.value === undefined ? line.label : `${line.label} ${line.value}`))).toEqual(
      lines,
    );
    expect(paymentChipText({ payment_method: 'cash', paid: figures.paid ?? figures.total, due: figures.due ?? 0 }, '₹')).toBe(chip);
  });
});

describe('reprints of a stored sale', () => {
  const stored = sale({
    customer_name: 'Ravi',
    customer_gstin: '27AAAAA0000A1Z5',
    subtotal: 200.2,
    cgst_amount: 18.02,
    sgst_amount: 18.02,
    tax_amount: 36.04,
    total: 236,
    items: [
      item({
        product_name: 'Tea',
        hsn_code: '0902',
        item_code: 'T1',
        quantity: 2,
        unit_price: 118.12,
        taxable_amount: 200.2,
        cgst_amount: 18.02,
        sgst_amount: 18.02,
        line_total: 236.24,
      }),
    ],
  });

  it('builds the receipt from the stored figures, dated in local time, its round-off closing the gap', () => {
    const receipt = receiptOfSale(stored, settings);
    expect(receipt).toMatchObject({
      invoiceNumber: 'INV/0007',
      date: '06-Mar-25, 1:45 am',
      subtotal: 200.2,
      taxTotal: 36.04,
      grandTotal: 236,
      roundOffAmount: -0.24,
      customerName: 'Ravi',
      currencySymbol: '₹',
      paymentMethod: 'cash',
    });
    expect(receipt.items[0]).toEqual({
      product_id: 1,
      item_code: 'T1',
      product_name: 'Tea',
      hsn_code: '0902',
      unit_price: 118.12,
      gst_rate: 18,
      cess_rate: 0,
      quantity: 2,
      discount: 0,
      notes: '',
    });
    expect(receipt.amountTendered).toBeUndefined();
  });

  it('builds the invoice on the local day of the sale, every line in "Nos"', () => {
    const invoice = invoiceOfSale(stored, settings, true, new Date(2030, 0, 1));
    expect(invoice).toMatchObject({
      date: '2025-03-06',
      placeOfSupply: 'Karnataka (29)',
      roundOffAmount: -0.24,
      grandTotal: 236,
      gstEnabled: true,
    });
    expect(invoice.items[0]).toMatchObject({ unit: 'Nos', taxable_amount: 200.2, line_total: 236.24 });
    expect(
      invoiceOfSale({ ...stored, created_at: '' }, { ...settings, business_state_code: '00' }, false, new Date(2030, 0, 1, 2)),
    ).toMatchObject({
      date: '2030-01-01',
      placeOfSupply: undefined,
    });
  });
});

describe('credit notes', () => {
  const row: SalesReturnRow = {
    id: 3,
    return_number: 'CN/0003',
    sale_id: 7,
    invoice_number: 'INV/0007',
    subtotal: 100,
    tax_amount: 18,
    total: 118,
    reason: null,
    status: 'completed',
    created_at: '2025-03-05 20:15:09',
    user_name: 'Asha',
    customer_name: 'Ravi',
    customer_gstin: null,
    items: [{ product_name: 'Tea', quantity: 1, unit_price: 100, tax_amount: 18, line_total: 100 }],
  };

  it('prints a stored return with its customer and lines, in local time', () => {
    expect(creditNoteOfReturn(row, settings)).toMatchObject({
      returnNumber: 'CN/0003',
      invoiceNumber: 'INV/0007',
      date: '06-Mar-25, 1:45 am',
      reason: '',
      items: row.items,
      subtotal: 100,
      taxAmount: 18,
      total: 118,
      customerName: 'Ravi',
      customerGstin: undefined,
      termsAndConditions: 'No exchange after 7 days',
    });
    expect(creditNoteOfReturn({ ...row, items: null }, settings).items).toEqual([]);
  });

  it("prints a settled table's service charge and its GST taken back", () => {
    expect(creditNoteOfReturn({ ...row, service_charge: 15, service_charge_gst: 0.75, total: 133.75 }, settings)).toMatchObject({
      serviceCharge: 15,
      serviceChargeGst: 0.75,
      total: 133.75,
    });
    expect(creditNoteOfReturn(row, settings)).toMatchObject({ serviceCharge: 0, serviceChargeGst: 0 });
  });

  it("prints the bill's rounding up taken back, and what was set against what was owed", () => {
    expect(creditNoteOfReturn({ ...row, round_off: 0.24, adjusted: 72, total: 118.24 }, settings)).toMatchObject({
      roundOff: 0.24,
      adjusted: 72,
      total: 118.24,
    });
    expect(creditNoteOfReturn(row, settings)).toMatchObject({ roundOff: 0, adjusted: 0 });
  });

  it('names the round-off by whether the sale was rounded to the rupee', () => {
    expect(creditNoteOfReturn({ ...row, round_off: -0.2, sale_rounded: true, total: 117.8 }, settings)).toMatchObject({
      roundOff: -0.2,
      saleRounded: true,
    });
    expect(creditNoteOfReturn({ ...row, round_off: 0.01, sale_rounded: false, total: 118.01 }, settings)).toMatchObject({
      roundOff: 0.01,
      saleRounded: false,
    });
    expect(creditNoteAfterReturn({ ...completion, round_off: 0.01 }, [], settings, new Date(2030, 0, 1))).toMatchObject({
      roundOff: 0.01,
      saleRounded: false,
    });
  });

  // One tea sold at 118.00 with GST in it, taken back as the review showed it.
  const pieces = {
    cgst_amount: 9,
    sgst_amount: 9,
    igst_amount: 0,
    cess_amount: 0,
    vat_amount: 0,
    tax_amount: 18,
    service_charge: 0,
    service_charge_gst: 0,
    round_off: 0,
  };
  const booked = {
    ...pieces,
    rounding_difference: 0,
    sale_item_id: 11,
    id: 0,
    product_id: 1,
    product_name: 'Tea',
    hsn_code: '0902',
    quantity: 1,
    unit_price: 100,
    discount: 0,
    line_total: 100,
  };
  const completion: SalesReturnCompletion = {
    id: 3,
    invoice_number: 'INV/0007',
    return_number: 'CN/0003',
    subtotal: 100,
    tax_amount: 18,
    service_charge: 0,
    service_charge_gst: 0,
    round_off: 0,
    total: 118,
    adjusted: 0,
    reason: 'Damaged',
    notes: '',
    customerName: 'Ravi',
    customerGstin: null,
    items: [],
    preview: { ...pieces, items: [booked], subtotal: 100, total: 118, adjusted: 0, sale_rounded: false },
  };

  it('after a return prints the stored return when the list has it', () => {
    const note = creditNoteAfterReturn(completion, [{ ...row, reason: 'Damaged' }], settings, new Date(2030, 0, 1));
    expect(note).toMatchObject({ date: '06-Mar-25, 1:45 am', reason: 'Damaged', items: row.items });
  });

  it('else prints the lines as they were booked, dated now', () => {
    const note = creditNoteAfterReturn(completion, [], settings, new Date(2030, 0, 1, 9, 5));
    expect(note).toMatchObject({ date: '01-Jan-30, 9:05 am', reason: 'Damaged', customerName: 'Ravi', total: 118 });
    expect(note.items).toEqual([booked]);
    expect(creditNoteAfterReturn({ ...completion, adjusted: 118 }, [], settings, new Date(2030, 0, 1))).toMatchObject({ adjusted: 118 });
  });
});

describe('the sales CSV', () => {
  const row = (changes: Partial<SalesExportRow>): SalesExportRow => ({
    invoice_number: 'INV/0001',
    date: '2025-03-05 20:15:09',
    customer_name: null,
    customer_gstin: null,
    customer_state_code: null,
    billed_by: 'Asha Rao',
    subtotal: 100,
    cgst: 9,
    sgst: 9,
    igst: 0,
    cess: 0,
    tax_amount: 18,
    discount: 0,
    total: 118,
    payment_method: 'cash',
    status: 'completed',
    ...changes,
  });
  const header = 'Invoice,Date,Customer,GSTIN,State,Billed By,Subtotal,CGST,SGST,IGST,Cess,Tax,Discount,Total,Payment,Status';

  it('writes the header bare and each sale quoted, local times, shortest numbers, no trailing line feed', () => {
    const text = salesCsv([
      row({}),
      row({
        invoice_number: 'INV/0002',
        customer_name: 'Rao, "Big" Stores',
        customer_gstin: '29ABCDE1234F1ZW',
        customer_state_code: '29',
        subtotal: 0.1 + 0.2,
        discount: 12.5,
        status: 'cancelled',
      }),
    ]);
    expect(text).toBe(
      header +
        '\n"INV/0001","2025-03-06 01:45:09","","","","Asha Rao","100","9","9","0","0","18","0","118","cash","completed"' +
        '\n"INV/0002","2025-03-06 01:45:09","Rao, ""Big"" Stores","29ABCDE1234F1ZW","29","Asha Rao","0.30000000000000004","9","9","0","0","18","12.5","118","cash","cancelled"',
    );
    expect(text.charCodeAt(0)).not.toBe(0xfeff);
  });

  it.each([
    ['=HYPERLINK("x")', `"'=HYPERLINK(""x"")"`],
    ['+91 98450', `"'+91 98450"`],
    ['@SUM', `"'@SUM"`],
    ['-Walk in', `"'-Walk in"`],
  ])('guards a customer named %j', (name, cell) => {
    expect(
      salesCsv([row({ customer_name: name })])
        .split('\n')[1]
        .split(',')[2],
    ).toBe(cell);
  });

  it('is the header alone for no sales', () => {
    expect(salesCsv([])).toBe(header);
  });

  it('downloads the range as "sales_<from>_to_<to>.csv", and writes nothing when the fetch fails', async () => {
    const download = vi.fn();
    const fetch = vi.fn().mockResolvedValue([row({})]);
    await exportSalesCsv('2025-03-01', '', fetch, download);
    expect(fetch).toHaveBeenCalledWith('2025-03-01', '');
    expect(download).toHaveBeenCalledWith(salesCsv([row({})]), 'sales_2025-03-01_to_.csv', 'text/csv');

    const failing = vi.fn().mockRejectedValue('Database is busy');
    await expect(exportSalesCsv('a', 'b', failing, download)).rejects.toBe('Database is busy');
    expect(download).toHaveBeenCalledTimes(1);
  });
});
