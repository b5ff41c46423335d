// The printable purchase bill on A4 or A5. Every style is inline, so the printout
// (the bill's markup in a pop-up of its own) looks as the preview does.
import type { CSSProperties } from 'react';
import { ROUNDING_DIFFERENCE } from '../shell/gst';
import type { InvoicePageProps } from '../shell/invoicePages';
import type { PaperSize } from '../shell/print';
import { invoiceItemCells, invoiceSizes, invoiceTotals, stateLine } from './invoiceRules';
import type { PurchaseBillData } from './purchaseRules';

export interface PurchaseInvoiceProps {
  data: PurchaseBillData;
  paperSize?: PaperSize;
}

const divider: CSSProperties = { borderTop: '1px solid #333', margin: '8px 0' };
// Sr, item, HSN, quantity, unit, rate, GST %, tax, total.
const cellAlign: CSSProperties['textAlign'][] = ['center', 'left', 'center', 'right', 'center', 'right', 'center', 'right', 'right'];

export function PurchaseInvoice({ data, paperSize = 'A4' }: PurchaseInvoiceProps) {
  const size = invoiceSizes(paperSize);
  const symbol = data.currencySymbol;
  const totals = invoiceTotals(data);
  const cell: CSSProperties = { border: '1px solid #333', padding: size.cellPadding, fontSize: size.body };
  const headCell: CSSProperties = { ...cell, fontWeight: 'bold', textAlign: 'center', background: '#f5f5f5' };
  const small: CSSProperties = { fontSize: size.small };
  const table: CSSProperties = { width: '100%', borderCollapse: 'collapse' };
  const vendorState = stateLine(data.vendorStateCode);
  const businessState = stateLine(data.businessStateCode);

  return (
    <div
      data-testid="purchase-invoice"
      style={{
        fontFamily: "'Segoe UI', Arial, sans-serif",
        color: '#000',
        background: '#fff',
        maxWidth: size.pageWidth,
        margin: '0 auto',
        padding: 12,
        fontSize: size.body,
      }}
    >
      <div style={{ textAlign: 'center', fontWeight: 'bold', textTransform: 'uppercase', letterSpacing: 1, fontSize: size.title }}>
        Purchase Invoice / Bill of Supply
      </div>
      <div style={divider} />

      <div style={{ display: 'flex', justifyContent: 'space-between', gap: 12 }}>
        <div>
          <div style={{ fontWeight: 'bold' }}>Supplier / Seller:</div>
          <div style={{ fontWeight: 'bold', fontSize: size.vendorName }} data-testid="invoice-vendor">
            {data.vendorName}
          </div>
          {data.vendorAddress && <div>{data.vendorAddress}</div>}
          {data.vendorPhone && <div>Phone: {data.vendorPhone}</div>}
          {data.vendorGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.vendorGstin}</div>}
          {vendorState && <div>State: {vendorState}</div>}
        </div>
        <div style={{ textAlign: 'right' }}>
          <div>
            PO No: <span style={{ fontWeight: 600 }}>{data.purchaseNumber}</span>
          </div>
          <div>Date: {data.date}</div>
        </div>
      </div>

      <div style={divider} />
      <div style={{ fontWeight: 'bold' }}>Buyer:</div>
      <div style={{ fontWeight: 600 }}>{data.businessName}</div>
      {data.businessAddress && <div>{data.businessAddress}</div>}
      {data.businessPhone && <div>Phone: {data.businessPhone}</div>}
      {data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      {businessState && <div>State: {businessState}</div>}

      <div style={divider} />
      <table style={table}>
        <thead>
          <tr>
            <th style={headCell}>Sr</th>
            <th style={{ ...headCell, textAlign: 'left' }}>Item Description</th>
            <th style={headCell}>HSN</th>
            <th style={headCell}>Qty</th>
            <th style={headCell}>Unit</th>
            <th style={headCell}>Rate ({symbol})</th>
            <th style={headCell}>GST %</th>
            <th style={headCell}>Tax ({symbol})</th>
            <th style={headCell}>Total ({symbol})</th>
          </tr>
        </thead>
        <tbody>
          {invoiceItemCells(data.items).map((cells, row) => (
            <tr key={row}>
              {cells.map((text, i) => (
                <td key={i} style={{ ...cell, textAlign: cellAlign[i], fontWeight: i === 8 ? 600 : undefined }}>
                  {text}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>

      <table style={{ ...table, width: size.totalsWidth, marginLeft: 'auto', marginTop: 8 }} data-testid="invoice-totals">
        <tbody>
          <tr>
            <td style={{ ...cell, fontWeight: 600 }}>Subtotal</td>
            <td style={{ ...cell, textAlign: 'right' }}>{totals.subtotal}</td>
          </tr>
          <tr>
            <td style={cell}>Tax</td>
            <td style={{ ...cell, textAlign: 'right' }}>{totals.tax}</td>
          </tr>
          {totals.rounding !== null && (
            <tr>
              <td style={cell}>{ROUNDING_DIFFERENCE}</td>
              <td style={{ ...cell, textAlign: 'right' }}>{totals.rounding}</td>
            </tr>
          )}
          <tr>
            <td style={{ ...cell, fontWeight: 'bold', fontSize: size.title }}>Grand Total</td>
            <td style={{ ...cell, fontWeight: 'bold', fontSize: size.title, textAlign: 'right' }}>{totals.total}</td>
          </tr>
        </tbody>
      </table>

      <div style={{ border: '1px solid #333', background: '#fafafa', padding: size.cellPadding, marginTop: 8 }}>
        Amount in Words: <span style={{ fontWeight: 600 }}>{totals.words}</span>
      </div>

      {data.notes && (
        <div style={{ marginTop: 8 }}>
          <div style={{ fontWeight: 'bold' }}>Notes:</div>
          <div style={small}>{data.notes}</div>
        </div>
      )}

      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-end', marginTop: 24 }}>
        <div style={{ ...small, color: '#666' }}>This is a computer-generated purchase record.</div>
        <div style={{ minWidth: 150, textAlign: 'center' }}>
          <div style={{ height: 40, borderBottom: '1px solid #333' }} />
          <div style={{ ...small, fontWeight: 600 }}>Received By</div>
        </div>
      </div>
    </div>
  );
}

/** The bill as the invoice preview shows it. */
export function PurchaseInvoicePage({ data, paperSize }: InvoicePageProps) {
  return <PurchaseInvoice data={data as PurchaseBillData} paperSize={paperSize} />;
}
