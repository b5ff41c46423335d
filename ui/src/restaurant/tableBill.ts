// The restaurant bill: GST or VAT per line, a flat discount shared among the lines
// by value, and a service charge with its own GST. It is the till's bill arithmetic
// (shell/bill.ts): each line is taxed as a till line is, and every figure the sale
// stores is whole paise by the one rounding rule, so the receipt, the invoice, the
// order book and the stored rows agree and a bill paid as printed is settled. There
// is no round-off line.

import { lineBase, lineFigures, shareByValue } from '../shell/bill';
import { round2 } from '../shell/gst';

export interface TableBillLine {
  price: number;
  quantity: number;
  /** The GST rate of a GST line, the VAT rate of a VAT line. */
  gst_rate: number;
  tax_regime?: string | null;
}

export interface TableBillOptions {
  gstEnabled: boolean;
  discount: number;
  serviceChargeRate: number;
  serviceChargeGstRate: number;
  /** The service charge is taken on bar (VAT) lines too. */
  serviceChargeOutsideGst: boolean;
  isInterstate?: boolean;
}

export interface TableBillLineFigures {
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  cess: number;
  vat: number;
  /** The line's tax. */
  total: number;
}

export interface TableBill {
  gross: number;
  outsideGstGross: number;
  discount: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  cess: number;
  vat: number;
  serviceCharge: number;
  serviceChargeGst: number;
  tax: number;
  grand: number;
  lines: TableBillLineFigures[];
}

/** A line taxed outside GST (bar items under VAT). */
export function isVatLine(line: Pick<TableBillLine, 'tax_regime'>): boolean {
  return line.tax_regime === 'vat';
}

/** A percentage of an amount, to the paisa. */
const percentOf = (amount: number, rate: number): number => round2((amount * rate) / 100);

/** A sum of paise, without the binary noise of adding them. */
const sumOf = (values: readonly number[]): number => round2(values.reduce((sum, value) => sum + value, 0));

export function computeTableBill(lines: readonly TableBillLine[], options: TableBillOptions): TableBill {
  const amounts = lines.map((line) => round2(line.price * line.quantity));
  const gross = sumOf(amounts);
  const outsideGstGross = sumOf(amounts.filter((_, index) => isVatLine(lines[index])));
  const discount = round2(Math.min(Math.max(options.discount, 0), gross));
  const shares = shareByValue(amounts, discount);
  const flags = { gstEnabled: options.gstEnabled, priceIncludesGst: false, isInterstate: options.isInterstate ?? false };

  const figures = lines.map((line, index): TableBillLineFigures => {
    // The line as the till bills it: its amount, less its share of the discount.
    const priced = { unit_price: amounts[index], quantity: 1, discount: shares[index], gst_rate: line.gst_rate, cess_rate: 0 };
    if (isVatLine(line)) {
      const taxable = lineBase(priced, flags);
      const vat = options.gstEnabled ? percentOf(taxable, line.gst_rate) : 0;
      return { taxable, cgst: 0, sgst: 0, igst: 0, cess: 0, vat, total: vat };
    }
    const taxed = lineFigures(priced, flags);
    return {
      taxable: taxed.taxable_amount,
      cgst: taxed.cgst_amount,
      sgst: taxed.sgst_amount,
      igst: taxed.igst_amount,
      cess: taxed.cess_amount,
      vat: 0,
      total: round2(taxed.line_total - taxed.taxable_amount),
    };
  });

  const sum = (key: keyof TableBillLineFigures) => sumOf(figures.map((line) => line[key]));
  const cgst = sum('cgst');
  const sgst = sum('sgst');
  const igst = sum('igst');
  const cess = sum('cess');
  const vat = sum('vat');
  const taxable = round2(gross - discount);

  // Without service charge on liquor, the VAT lines' discounted amounts are not charged.
  const outsideGstTaxable = sumOf(figures.filter((_, index) => isVatLine(lines[index])).map((line) => line.taxable));
  const base = options.serviceChargeOutsideGst ? taxable : round2(taxable - outsideGstTaxable);
  const serviceCharge = options.serviceChargeRate > 0 ? Math.max(0, percentOf(base, options.serviceChargeRate)) : 0;
  const serviceChargeGst = options.gstEnabled && serviceCharge > 0 ? percentOf(serviceCharge, options.serviceChargeGstRate) : 0;
  const tax = sumOf([cgst, sgst, igst, cess, vat, serviceChargeGst]);

  return {
    gross,
    outsideGstGross,
    discount,
    taxable,
    cgst,
    sgst,
    igst,
    cess,
    vat,
    serviceCharge,
    serviceChargeGst,
    tax,
    grand: sumOf([taxable, serviceCharge, tax]),
    lines: figures,
  };
}
