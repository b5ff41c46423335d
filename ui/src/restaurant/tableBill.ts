// The restaurant bill: GST or VAT per line, a flat discount spread over the lines
// by their share of the gross, and a service charge with its own GST. Only the
// GST parts are rounded (per amount, by the shared split); VAT, the service
// charge, its GST and the totals keep full precision and are shown with two
// decimals. There is no round-off line.

import { splitGst } from '../shell/gst';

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

export function computeTableBill(lines: readonly TableBillLine[], options: TableBillOptions): TableBill {
  const amountOf = (line: TableBillLine) => line.price * line.quantity;
  const gross = lines.reduce((sum, line) => sum + amountOf(line), 0);
  const outsideGstGross = lines.reduce((sum, line) => sum + (isVatLine(line) ? amountOf(line) : 0), 0);
  const discount = Math.min(Math.max(options.discount, 0), gross);
  const shareOf = (amount: number) => (gross === 0 ? 0 : (amount / gross) * discount);

  const figures = lines.map((line): TableBillLineFigures => {
    const amount = amountOf(line);
    const taxable = amount - shareOf(amount);
    if (isVatLine(line)) {
      const vat = options.gstEnabled ? (taxable * line.gst_rate) / 100 : 0;
      return { taxable, cgst: 0, sgst: 0, igst: 0, cess: 0, vat, total: vat };
    }
    if (!options.gstEnabled) return { taxable, cgst: 0, sgst: 0, igst: 0, cess: 0, vat: 0, total: 0 };
    const split = splitGst(taxable, line.gst_rate, 0, options.isInterstate ?? false);
    return {
      taxable,
      cgst: split.cgstAmount,
      sgst: split.sgstAmount,
      igst: split.igstAmount,
      cess: split.cessAmount,
      vat: 0,
      total: split.totalTax,
    };
  });

  const sum = (key: keyof TableBillLineFigures) => figures.reduce((total, line) => total + line[key], 0);
  const cgst = sum('cgst');
  const sgst = sum('sgst');
  const igst = sum('igst');
  const cess = sum('cess');
  const vat = sum('vat');
  const taxable = gross - discount;

  const base = options.serviceChargeOutsideGst ? taxable : taxable - (outsideGstGross - shareOf(outsideGstGross));
  const serviceCharge = options.serviceChargeRate > 0 ? Math.max(0, (base * options.serviceChargeRate) / 100) : 0;
  const serviceChargeGst = options.gstEnabled && serviceCharge > 0 ? (serviceCharge * options.serviceChargeGstRate) / 100 : 0;
  const tax = cgst + sgst + igst + cess + vat + serviceChargeGst;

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
    grand: taxable + serviceCharge + tax,
    lines: figures,
  };
}
