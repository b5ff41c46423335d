// A stored sale rebuilt as receipt data for a receipt shown again after the sale was
// made: the shop's reprint, with the restaurant's terms and footer.

import type { SettingsMap } from '../accounts';
import { receiptOfSale, type ReceiptData } from '../sales';
import type { SaleDetail } from '../shell/documents/documentText';

export { storedHsnRows as hsnSummaryOfSale, type SaleDetail, type SaleDetailItem } from '../shell/documents/documentText';

export function saleToReceiptData(sale: SaleDetail, settings: SettingsMap, currencySymbol: string): ReceiptData {
  return {
    ...receiptOfSale(sale, settings),
    currencySymbol,
    termsAndConditions: settings.invoice_terms ?? '',
    footerNote: settings.invoice_footer_note ?? '',
  };
}
