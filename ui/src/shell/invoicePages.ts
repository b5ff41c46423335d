// The printable invoice pages shown in the invoice preview. Sales and purchasing
// register theirs when their modules load; until a page is registered the
// preview shows an empty sheet and prints nothing.

import type { ComponentType } from 'react';
import type { PaperSize } from './print';

export type InvoiceKind = 'sales' | 'purchase';

export interface InvoicePageProps {
  data: unknown;
  paperSize: PaperSize;
}

const pages = new Map<InvoiceKind, ComponentType<InvoicePageProps>>();

export function registerInvoicePage(kind: InvoiceKind, page: ComponentType<InvoicePageProps>): void {
  pages.set(kind, page);
}

export function invoicePage(kind: InvoiceKind): ComponentType<InvoicePageProps> | undefined {
  return pages.get(kind);
}
