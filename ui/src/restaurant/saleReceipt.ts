// A stored sale rebuilt as receipt data, with its HSN-wise tax summary, for a
// receipt shown again after the sale was made.

import type { SettingsMap } from '../accounts';
import type { ReceiptData } from '../sales';
import { formatDateTime } from '../shell/format';
import type { HsnSummaryRow } from '../shell/gst';

export interface SaleDetailItem {
  product_id: number;
  item_code: string | null;
  product_name: string;
  hsn_code: string | null;
  unit_price: number;
  gst_rate: number;
  cess_rate: number;
  quantity: number;
  discount: number;
  taxable_amount: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
}

export interface SaleDetail {
  invoice_number: string;
  items: SaleDetailItem[];
  subtotal: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  tax_amount: number;
  discount_amount: number;
  total: number;
  is_interstate: boolean;
  payment_method: string;
  customer_name: string | null;
  customer_gstin: string | null;
  created_at: string;
}

/** The sale's items grouped by HSN code ("N/A" when none), in the order codes first occur. */
export function hsnSummaryOfSale(sale: Pick<SaleDetail, 'items' | 'is_interstate'>): HsnSummaryRow[] {
  const groups = new Map<string, HsnSummaryRow>();
  for (const item of sale.items) {
    const code = item.hsn_code || 'N/A';
    let group = groups.get(code);
    if (!group) {
      group = {
        hsn_code: code,
        taxable_value: 0,
        cgst_rate: sale.is_interstate ? 0 : item.gst_rate / 2,
        cgst_amount: 0,
        sgst_rate: sale.is_interstate ? 0 : item.gst_rate / 2,
        sgst_amount: 0,
        igst_rate: sale.is_interstate ? item.gst_rate : 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 0,
      };
      groups.set(code, group);
    }
    group.taxable_value += item.taxable_amount;
    group.cgst_amount += item.cgst_amount;
    group.sgst_amount += item.sgst_amount;
    group.igst_amount += item.igst_amount;
    group.cess_amount += item.cess_amount;
    group.total_tax += item.cgst_amount + item.sgst_amount + item.igst_amount + item.cess_amount;
  }
  return [...groups.values()];
}

export function saleToReceiptData(sale: SaleDetail, settings: SettingsMap, currencySymbol: string): ReceiptData {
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
    // Stored times are UTC; the receipt shows the local time.
    date: formatDateTime(sale.created_at),
    termsAndConditions: settings.invoice_terms ?? '',
    footerNote: settings.invoice_footer_note ?? '',
  };
}
