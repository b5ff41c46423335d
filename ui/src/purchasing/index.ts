// Purchasing: purchases with their printed bills, purchase orders, and purchase returns
// under debit notes.
import { registerInvoicePage } from '../shell/invoicePages';
import { PurchaseInvoicePage } from './PurchaseInvoice';

registerInvoicePage('purchase', PurchaseInvoicePage);

export { PurchasesPage } from './PurchasesPage';
