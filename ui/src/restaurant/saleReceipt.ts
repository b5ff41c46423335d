// A stored sale rebuilt as receipt data for a receipt shown again after the sale was
// made: the shop's reprint, with the restaurant's terms and footer.

import type { SettingsMap } from '../accounts';
import { receiptOfSale, type SaleDetail } from '../sales/historyRules';
import type { ReceiptData } from '../sales';

export { hsnSummaryOfSale, type SaleDetail, type SaleDetailItem } from '../sales/historyRules';

export function saleToReceiptData(sale: SaleDetail, settings: SettingsMap, currencySymbol: string): ReceiptData {
  return {
    ...receiptOfSale(sale, settings),
    currencySymbol,
    termsAndConditions: settings.invoice_terms ?? '',
    footerNote: settings.invoice_footer_note ?? '',
  };
}
