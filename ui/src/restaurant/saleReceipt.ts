// A stored sale read back into receipt data, for reprinting a table's receipt.

import type { SettingsMap } from '../accounts';
import type { ReceiptData } from '../sales';
import { formatDateTime } from '../shell/format';
import type { HsnSummaryRow } from '../shell/gst';

export interface SaleDetailItem {
  product_id: number;
  item_code: string | null;
  product_name: string;
  hsn_code: string | null;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  cess_rate: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  discount: number;
  taxable_amount: number;
}

export interface SaleDetail {
  invoice_number: string;
  is_interstate: boolean;
  subtotal: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  tax_amount: number;
  discount_amount: number;
  total: number;
  payment_method: string;
  customer_name: string | null;
  customer_gstin: string | null;
  created_at: string;
  vat_amount?: number | null;
  service_charge?: number | null;
  items: SaleDetailItem[];
}

/** The HSN groups of a stored sale, in the order each code first occurs; nothing rounded. */
export function hsnSummaryOfSale(sale: Pick<SaleDetail, 'items' | 'is_interstate'>): HsnSummaryRow[] {
  const groups = new Map<string, HsnSummaryRow>();
  for (const item of sale.items) {
    const code = item.hsn_code ? item.hsn_code : 'N/A';
    const tax = item.cgst_amount + item.sgst_amount + item.igst_amount + item.cess_amount;
    const group = groups.get(code);
    if (group) {
      group.taxable_value += item.taxable_amount;
      group.cgst_amount += item.cgst_amount;
      group.sgst_amount += item.sgst_amount;
      group.igst_amount += item.igst_amount;
      group.cess_amount += item.cess_amount;
      group.total_tax += tax;
    } else {
      groups.set(code, {
        hsn_code: code,
        taxable_value: item.taxable_amount,
        cgst_rate: sale.is_interstate ? 0 : item.gst_rate / 2,
        cgst_amount: item.cgst_amount,
        sgst_rate: sale.is_interstate ? 0 : item.gst_rate / 2,
        sgst_amount: item.sgst_amount,
        igst_rate: sale.is_interstate ? item.gst_rate : 0,
        igst_amount: item.igst_amount,
        cess_amount: item.cess_amount,
        total_tax: tax,
      });
    }
  }
  return [...groups.values()];
}

export type ReprintReceipt = ReceiptData & { serviceCharge: number; vatTotal: number };

/** The receipt of a stored sale; its date is the sale's time, shown in local time. */
export function saleToReceiptData(sale: SaleDetail, settings: SettingsMap, currencySymbol: string): ReprintReceipt {
  return {
    invoiceNumber: sale.invoice_number,
    items: sale.items.map((item) => ({
      product_id: item.product_id,
      item_code: item.item_code ?? '',
      product_name: item.product_name,
      hsn_code: item.hsn_code ?? '',
      unit_price: item.unit_price,
      gst_rate: item.gst_rate,
      cess_rate: item.cess_rate,
      quantity: item.quantity,
      discount: item.discount,
      notes: '',
    })),
    subtotal: sale.subtotal,
    cgstTotal: sale.cgst_amount,
    sgstTotal: sale.sgst_amount,
    igstTotal: sale.igst_amount,
    cessTotal: sale.cess_amount,
    taxTotal: sale.tax_amount,
    discountValue: sale.discount_amount,
    grandTotal: sale.total,
    isInterstate: sale.is_interstate,
    hsnSummary: hsnSummaryOfSale(sale),
    paymentMethod: sale.payment_method,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin ?? '',
    currencySymbol,
    customerName: sale.customer_name ?? undefined,
    customerGstin: sale.customer_gstin ?? undefined,
    date: formatDateTime(sale.created_at),
    termsAndConditions: settings.invoice_terms ?? '',
    footerNote: settings.invoice_footer_note ?? '',
    serviceCharge: sale.service_charge ?? 0,
    vatTotal: sale.vat_amount ?? 0,
  };
}
