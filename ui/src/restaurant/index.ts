// Restaurant service on screen: order taking (F2), settling a table, and the
// restaurant bill arithmetic and printouts shared by the restaurant screens.

export { computeTableBill, isVatLine, type TableBill, type TableBillLine, type TableBillOptions } from './tableBill';
export {
  printKitchenTicket,
  printTableBill,
  type KitchenTicket,
  type KitchenTicketItem,
  type TableBillPrint,
  type TableBillPrintLine,
} from './printouts';
export { useRestaurantOrders, type RestaurantOrderContext } from './orderContext';
export { fireOrdersChanged, ORDERS_CHANGED } from '../shell/settle';
export type { IncomingItem, SettleTarget } from './types';
export type { RestaurantTable, SentKot, TableOrder, TableOrderItem } from '../shell/records';
export { RestaurantOrderProvider } from './RestaurantOrderProvider';
export { saleToReceiptData, hsnSummaryOfSale, type SaleDetail, type SaleDetailItem } from './saleReceipt';
