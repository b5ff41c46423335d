// Selling: the billing cart and screen, the receipt and the tax invoice, and the
// record-payment dialog that the restaurant's order list also opens.
import { registerInvoicePage } from '../shell/invoicePages';
import { SalesInvoicePage } from './SalesInvoice';

registerInvoicePage('sales', SalesInvoicePage);

export { BillingPage } from './BillingPage';
export { DashboardPage } from './DashboardPage';
export { ReportsPage } from './ReportsPage';
export { SalesHistoryPage } from './SalesHistoryPage';
export { CartProvider, useCart, type CartContextValue } from './CartContext';
export { RecordPaymentDialog, type RecordPaymentDialogProps } from './RecordPaymentDialog';
export { SalesInvoice } from './SalesInvoice';
export type { ReceiptData, SalesInvoiceData, SalesInvoiceLine } from './billingRules';
export type { CartItem } from '../shell/bill';
export { customerIdForParty, findCustomerForParty } from './partyCustomer';
export { receiptOfSale } from './historyRules';
export { discountRefusal, FLAT_OVER_BILL, NEGATIVE_DISCOUNT } from './billingRules';
export { amountProblem, SUB_PAISA } from './paymentRules';
