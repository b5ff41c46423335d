// The product page's rules: the colour of its stock figure, its margin, and the walk
// through the latest sales that finds the ones holding this product.

import type { Product, SaleDetail as SaleRecord, SaleDetailItem as SaleLineRecord, SaleListRow as SaleRow } from '../shell/records';

export function stockColour(product: Pick<Product, 'track_inventory' | 'stock_quantity' | 'low_stock_threshold'>): string {
  if (product.track_inventory && product.stock_quantity <= 0) return '#C62828';
  if (product.track_inventory && product.stock_quantity <= product.low_stock_threshold) return '#E65100';
  return '#2E7D32';
}

/** The margin on cost: "50.0%", or "--" without a cost. */
export function marginText(product: Pick<Product, 'price' | 'cost_price'>): string {
  if (!(product.cost_price > 0)) return '--';
  return `${(((product.price - product.cost_price) / product.cost_price) * 100).toFixed(1)}%`;
}

/** What the walk reads of a sale, of its list row and of its detail. */
export type SaleListRow = Pick<SaleRow, 'id'> & Partial<Pick<SaleRow, 'invoice_number' | 'created_at' | 'customer_name'>>;

export type SaleDetailItem = Pick<SaleLineRecord, 'product_id' | 'quantity' | 'unit_price'> & Partial<Pick<SaleLineRecord, 'line_total'>>;

export type SaleDetail = Partial<Pick<SaleRecord, 'invoice_number' | 'customer_name'>> & { items?: SaleDetailItem[] | null };

export interface SalesHistoryRow {
  saleId: number;
  invoiceNumber: string;
  date: string;
  quantity: number;
  unitPrice: number;
  total: number;
  customerName: string | null;
}

export const SALES_SCANNED = 200;
export const SALES_SHOWN = 50;

/**
 * Walks the latest sales one at a time and keeps, for each that holds the product,
 * its first such line; stops at 50 rows. A sale whose detail fails is passed over;
 * a failing list gives no rows.
 */
export async function productSalesHistory(
  productId: number,
  listSales: (limit: number) => Promise<readonly SaleListRow[]>,
  getSale: (id: number) => Promise<unknown>,
): Promise<SalesHistoryRow[]> {
  let sales: readonly SaleListRow[];
  try {
    sales = await listSales(SALES_SCANNED);
  } catch {
    return [];
  }
  const rows: SalesHistoryRow[] = [];
  for (const sale of sales) {
    let detail: SaleDetail | null = null;
    try {
      detail = (await getSale(sale.id)) as SaleDetail | null;
    } catch {
      detail = null;
    }
    const item = Array.isArray(detail?.items) ? detail.items.find((i) => i.product_id === productId) : undefined;
    if (detail && item) {
      rows.push({
        saleId: sale.id,
        invoiceNumber: sale.invoice_number || detail.invoice_number || '',
        date: sale.created_at ?? '',
        quantity: item.quantity,
        unitPrice: item.unit_price,
        total: item.line_total ? item.line_total : item.quantity * item.unit_price,
        customerName: sale.customer_name || detail.customer_name || null,
      });
    }
    if (rows.length >= SALES_SHOWN) break;
  }
  return rows;
}
