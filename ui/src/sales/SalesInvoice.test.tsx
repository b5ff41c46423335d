// The tax invoice states the rates charged as they are: the CGST and SGST of a line are
// the halves of its rate, printed with every decimal they have, in the line table as in
// the HSN table.

import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, test } from 'vitest';
import { SalesInvoice } from './SalesInvoice';
import type { SalesInvoiceData } from './billingRules';

function invoiceOf(rate: number): SalesInvoiceData {
  const half = Math.round(1000 * (rate / 200)) / 100;
  return {
    invoiceNumber: 'INV-7',
    date: '2025-03-05',
    isInterstate: false,
    businessName: 'Asha Jewellers',
    businessGstin: '29ABCDE1234F1Z5',
    businessStateCode: '29',
    items: [
      {
        product_name: 'Gold chain',
        hsn_code: '7113',
        quantity: 1,
        unit_price: 1000,
        taxable_amount: 1000,
        gst_rate: rate,
        cess_rate: 0,
        cgst_amount: half,
        sgst_amount: half,
        igst_amount: 0,
        cess_amount: 0,
        line_total: 1000 + 2 * half,
      },
    ],
    hsnSummary: [
      {
        hsn_code: '7113',
        taxable_value: 1000,
        cgst_rate: rate / 2,
        cgst_amount: half,
        sgst_rate: rate / 2,
        sgst_amount: half,
        igst_rate: 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 2 * half,
      },
    ],
    subtotal: 1000,
    cgstTotal: half,
    sgstTotal: half,
    igstTotal: 0,
    cessTotal: 0,
    taxTotal: 2 * half,
    discountValue: 0,
    grandTotal: 1000 + 2 * half,
    currencySymbol: '₹',
    gstEnabled: true,
  };
}

/** The texts of the page's table cells, in order. */
const cells = (html: string) => [...html.matchAll(/<td[^>]*>([^<]*)<\/td>/g)].map((match) => match[1]);

describe('the A4 tax invoice prints each rate as charged', () => {
  test.each([
    // The line's CGST % and SGST % (at least one decimal), then the HSN row's rates.
    [0.25, '0.125%', '0.125%'],
    [3, '1.5%', '1.5%'],
    [5, '2.5%', '2.5%'],
    [18, '9.0%', '9%'],
  ])('a line at %s per cent prints %s for each half, its HSN row %s', (rate, lineHalf, rowHalf) => {
    const printed = cells(renderToStaticMarkup(<SalesInvoice data={invoiceOf(rate)} paperSize="A4" />));
    expect(printed.filter((text) => text.endsWith('%'))).toEqual([lineHalf, lineHalf, rowHalf, rowHalf]);
  });
});
