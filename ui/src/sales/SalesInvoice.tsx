// The printable tax invoice of a sale on A4 or A5. Styled inline only, so that the
// invoice preview can copy its markup into the print window as it stands.

import type { CSSProperties } from 'react';
import { amountInWords } from '../shell/amountInWords';
import type { InvoicePageProps } from '../shell/invoicePages';
import type { PaperSize } from '../shell/print';
import type { SalesInvoiceData } from './billingRules';
import { halfRateText, money, plain, rateText, stateText, textLines, totalsLines } from '../shell/documents/documentText';

interface PaperStyle {
  base: string;
  businessName: string;
  small: string;
  cellPadding: string;
  heading: string;
  totalsWidth: string;
  pagePadding: string;
  pageWidth: string;
}

const paperStyles: Record<PaperSize, PaperStyle> = {
  A4: {
    base: '11px',
    businessName: '18px',
    small: '9px',
    cellPadding: '4px 6px',
    heading: '13px',
    totalsWidth: '40%',
    pagePadding: '24px',
    pageWidth: '210mm',
  },
  A5: {
    base: '9px',
    businessName: '14px',
    small: '7.5px',
    cellPadding: '2px 4px',
    heading: '11px',
    totalsWidth: '50%',
    pagePadding: '16px',
    pageWidth: '148mm',
  },
};

const rule: CSSProperties = { borderTop: '1px solid #333', margin: '8px 0' };

export interface SalesInvoiceProps {
  data: SalesInvoiceData;
  paperSize?: PaperSize;
}

export function SalesInvoice({ data, paperSize = 'A4' }: SalesInvoiceProps) {
  const p = paperStyles[paperSize];
  const gst = data.gstEnabled !== false;
  const sym = data.currencySymbol;
  const inter = data.isInterstate;
  const showCess = gst && data.cessTotal > 0;
  const showDisc = data.discountValue > 0;

  const table: CSSProperties = { width: '100%', borderCollapse: 'collapse' };
  const cell = (align: CSSProperties['textAlign'] = 'left', extra: CSSProperties = {}): CSSProperties => ({
    border: '1px solid #333',
    fontSize: p.base,
    padding: p.cellPadding,
    textAlign: align,
    ...extra,
  });
  const th: CSSProperties = { ...cell('center'), fontWeight: 700, background: '#f5f5f5' };
  const small: CSSProperties = { fontSize: p.small };

  const businessState = stateText(data.businessStateCode);
  const customerState = stateText(data.customerStateCode);
  const billTo = !!data.customerName || (gst && !!data.customerGstin);

  const heads: string[] = ['Sr', 'Item Description'];
  if (gst) heads.push('HSN');
  heads.push('Qty', 'Unit', `Rate (${sym})`);
  if (showDisc) heads.push(`Disc (${sym})`);
  if (gst) {
    heads.push(`Taxable (${sym})`);
    if (inter) heads.push('IGST %', `IGST (${sym})`);
    else heads.push('CGST %', `CGST (${sym})`, 'SGST %', `SGST (${sym})`);
    if (showCess) heads.push(`Cess (${sym})`);
  }
  heads.push(gst ? `Total (${sym})` : `Amount (${sym})`);

  const totals = totalsLines(data, gst, sym);

  return (
    <div
      data-testid="sales-invoice"
      style={{
        fontFamily: "'Segoe UI', Arial, sans-serif",
        color: '#000',
        background: '#fff',
        fontSize: p.base,
        padding: p.pagePadding,
        maxWidth: p.pageWidth,
        margin: '0 auto',
      }}
    >
      <div style={{ textAlign: 'center', fontWeight: 700, fontSize: p.heading, textTransform: 'uppercase', letterSpacing: '1px' }}>
        {gst ? 'Tax Invoice' : 'Invoice'}
      </div>
      <div style={rule} />

      <div style={{ display: 'flex', justifyContent: 'space-between', gap: '16px' }}>
        <div>
          <div style={{ fontWeight: 700, fontSize: p.businessName }}>{data.businessName}</div>
          {data.businessAddress && <div>{data.businessAddress}</div>}
          {data.businessPhone && <div>Phone: {data.businessPhone}</div>}
          {data.businessEmail && <div>Email: {data.businessEmail}</div>}
          {gst && data.businessGstin && (
            <div>
              GSTIN: <span style={{ fontWeight: 600 }}>{data.businessGstin}</span>
            </div>
          )}
          {gst && businessState && <div>State: {businessState}</div>}
        </div>
        <div style={{ textAlign: 'right' }}>
          <div>
            Invoice No: <span style={{ fontWeight: 600 }}>{data.invoiceNumber}</span>
          </div>
          <div>Date: {data.date}</div>
          {gst && data.placeOfSupply && <div>Place of Supply: {data.placeOfSupply}</div>}
        </div>
      </div>
      <div style={rule} />

      {billTo && (
        <>
          <div data-testid="invoice-bill-to">
            <div style={{ fontWeight: 700 }}>Bill To:</div>
            {data.customerName && <div style={{ fontWeight: 600 }}>{data.customerName}</div>}
            {data.customerAddress && <div>{data.customerAddress}</div>}
            {data.customerPhone && <div>Phone: {data.customerPhone}</div>}
            {gst && data.customerGstin && <div>GSTIN: {data.customerGstin}</div>}
            {gst && customerState && <div>State: {customerState}</div>}
          </div>
          <div style={rule} />
        </>
      )}

      <table style={table} data-testid="invoice-items">
        <thead>
          <tr>
            {heads.map((head) => (
              <th key={head} style={th}>
                {head}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {data.items.map((line, index) => (
            <tr key={index}>
              <td style={cell('center')}>{index + 1}</td>
              <td style={cell('left', { overflowWrap: 'anywhere' })}>
                {line.product_name}
                {line.item_code && <div style={{ ...small, color: '#666' }}>Code: {line.item_code}</div>}
              </td>
              {gst && <td style={cell('center')}>{line.hsn_code || '-'}</td>}
              <td style={cell('right')}>{plain(line.quantity)}</td>
              <td style={cell('center')}>{line.unit || 'Nos'}</td>
              <td style={cell('right')}>{money(line.unit_price, '')}</td>
              {showDisc && <td style={cell('right')}>{money(line.discount ?? 0, '')}</td>}
              {gst && <td style={cell('right')}>{money(line.taxable_amount, '')}</td>}
              {gst && inter && (
                <>
                  <td style={cell('center')}>{rateText(line.gst_rate)}</td>
                  <td style={cell('right')}>{money(line.igst_amount, '')}</td>
                </>
              )}
              {gst && !inter && (
                <>
                  <td style={cell('center')}>{halfRateText(line.gst_rate)}</td>
                  <td style={cell('right')}>{money(line.cgst_amount, '')}</td>
                  <td style={cell('center')}>{halfRateText(line.gst_rate)}</td>
                  <td style={cell('right')}>{money(line.sgst_amount, '')}</td>
                </>
              )}
              {showCess && <td style={cell('right')}>{money(line.cess_amount, '')}</td>}
              <td style={cell('right', { fontWeight: 600 })}>{money(line.line_total, '')}</td>
            </tr>
          ))}
        </tbody>
      </table>

      <div style={{ display: 'flex', justifyContent: 'flex-end', marginTop: '8px' }}>
        <table style={{ ...table, width: p.totalsWidth }} data-testid="invoice-totals">
          <tbody>
            {totals.map(({ label, value }) => (
              <tr key={label}>
                <td style={cell('left', label === 'Subtotal' ? { fontWeight: 600 } : {})}>{label}</td>
                <td style={cell('right')}>{value}</td>
              </tr>
            ))}
            <tr>
              <td style={cell('left', { fontWeight: 700, fontSize: p.heading })}>Grand Total</td>
              <td style={cell('right', { fontWeight: 700, fontSize: p.heading })}>{money(data.grandTotal, sym)}</td>
            </tr>
          </tbody>
        </table>
      </div>

      <div
        style={{ border: '1px solid #333', background: '#fafafa', padding: p.cellPadding, marginTop: '8px' }}
        data-testid="invoice-words"
      >
        Amount in Words: <span style={{ fontWeight: 600 }}>{amountInWords(data.grandTotal)}</span>
      </div>

      {gst && data.hsnSummary.length > 0 && (
        <div style={{ marginTop: '8px' }}>
          <div style={{ fontWeight: 700, marginBottom: '4px' }}>HSN/SAC-wise Tax Summary</div>
          <table style={table} data-testid="invoice-hsn">
            <thead>
              <tr>
                <th style={th}>HSN/SAC</th>
                <th style={th}>Taxable Value ({sym})</th>
                {inter ? (
                  <>
                    <th style={th}>IGST Rate</th>
                    <th style={th}>IGST Amount ({sym})</th>
                  </>
                ) : (
                  <>
                    <th style={th}>CGST Rate</th>
                    <th style={th}>CGST Amt ({sym})</th>
                    <th style={th}>SGST Rate</th>
                    <th style={th}>SGST Amt ({sym})</th>
                  </>
                )}
                {showCess && <th style={th}>Cess ({sym})</th>}
                <th style={th}>Total Tax ({sym})</th>
              </tr>
            </thead>
            <tbody>
              {data.hsnSummary.map((row, index) => (
                <tr key={index}>
                  <td style={cell('center')}>{row.hsn_code}</td>
                  <td style={cell('right')}>{money(row.taxable_value, '')}</td>
                  {inter ? (
                    <>
                      <td style={cell('center')}>{rateText(row.igst_rate)}</td>
                      <td style={cell('right')}>{money(row.igst_amount, '')}</td>
                    </>
                  ) : (
                    <>
                      <td style={cell('center')}>{rateText(row.cgst_rate)}</td>
                      <td style={cell('right')}>{money(row.cgst_amount, '')}</td>
                      <td style={cell('center')}>{rateText(row.sgst_rate)}</td>
                      <td style={cell('right')}>{money(row.sgst_amount, '')}</td>
                    </>
                  )}
                  {showCess && <td style={cell('right')}>{money(row.cess_amount, '')}</td>}
                  <td style={cell('right', { fontWeight: 600 })}>{money(row.total_tax, '')}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}

      {data.paymentMethod && (
        <div style={{ marginTop: '8px' }}>
          <span style={{ fontWeight: 700 }}>Payment Mode:</span> {data.paymentMethod.toUpperCase()}
        </div>
      )}

      {data.bankDetails && (
        <div style={{ border: '1px solid #ccc', padding: p.cellPadding, marginTop: '8px' }}>
          <div style={{ fontWeight: 700 }}>Bank Details</div>
          {textLines(data.bankDetails).map((line, index) => (
            <div key={index}>{line}</div>
          ))}
        </div>
      )}

      {data.termsAndConditions && (
        <div style={{ marginTop: '8px', ...small }}>
          <div style={{ fontWeight: 700 }}>Terms &amp; Conditions:</div>
          {textLines(data.termsAndConditions).map((line, index) => (
            <div key={index}>{line}</div>
          ))}
        </div>
      )}

      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-end', gap: '16px', marginTop: '16px' }}>
        <div>
          {data.footerNote && <div style={{ ...small, color: '#666' }}>{data.footerNote}</div>}
          <div style={{ ...small, color: '#666' }}>This is a computer-generated invoice and does not require a physical signature.</div>
        </div>
        <div style={{ minWidth: '150px', textAlign: 'center' }}>
          <div style={{ height: '40px', borderBottom: '1px solid #333' }} />
          <div style={{ ...small, fontWeight: 600 }}>Authorized Signatory</div>
          <div style={small}>{data.businessName}</div>
        </div>
      </div>
    </div>
  );
}

/** The invoice as the preview frame shows it. */
export function SalesInvoicePage({ data, paperSize }: InvoicePageProps) {
  return <SalesInvoice data={data as SalesInvoiceData} paperSize={paperSize} />;
}
