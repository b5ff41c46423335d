// The counter receipt of a sale: a narrow monospace preview with the UPI payment code,
// printed through a small pop-up. The receipt box is styled inline only, so its markup
// prints as it is shown. The till, the sales history and a settled table all show it,
// each handing over the shop's settings.

import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Typography from '@mui/material/Typography';
import PrintIcon from '@mui/icons-material/Print';
import ReceiptLongIcon from '@mui/icons-material/ReceiptLong';
import { printDocument, printInPopup } from '../print';
import { upiQrDataUrl } from '../upi';
import { paymentLines, type ReceiptData } from './receipt';
import { lineRateText, money, plain, rateText, textLines, totalsLines } from './documentText';

export interface ReceiptDialogProps {
  open: boolean;
  onClose: () => void;
  data: ReceiptData | null | undefined;
  onPrintInvoice?: () => void;
  /** The shop's settings: its UPI id and business mode. */
  settings: Readonly<Record<string, string>>;
  gstEnabled: boolean;
}

const RECEIPT_STYLE = [
  '* { margin: 0; padding: 0; box-sizing: border-box; }',
  "body { font-family: 'Courier New', monospace; font-size: 12px; padding: 8px; width: 302px; }",
  '@media print { body { width: 100%; } }',
  'table { width: 100%; border-collapse: collapse; }',
  'td, th { padding: 2px 0; font-size: 11px; }',
  'th { text-align: left; border-bottom: 1px solid #000; }',
].join('\n');

/** The receipt printout: the receipt box in its own small document. */
export function receiptPrintDocument(invoiceNumber: string, boxMarkup: string): string {
  return printDocument('Receipt - ' + invoiceNumber, RECEIPT_STYLE, boxMarkup);
}

const dashed: CSSProperties = { borderTop: '1px dashed #000', margin: '6px 0' };
const row: CSSProperties = { display: 'flex', justifyContent: 'space-between', gap: '8px' };
// Figures never wrap; a long name wraps inside its own column, so Qty and Amount stay on the paper.
const right: CSSProperties = { textAlign: 'right', whiteSpace: 'nowrap', paddingLeft: '6px' };

function Line({ label, value, style }: { label: ReactNode; value: ReactNode; style?: CSSProperties }) {
  return (
    <div style={{ ...row, fontSize: '11px', ...style }}>
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
}

export function ReceiptDialog({ open, onClose, data, onPrintInvoice, settings, gstEnabled }: ReceiptDialogProps) {
  const upiId = settings.upi_id ?? '';
  const [qr, setQr] = useState<string | null>(null);
  const boxRef = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    setQr(null);
    if (!open || !data) return;
    let current = true;
    void upiQrDataUrl({ vpa: upiId, payeeName: data.businessName, amount: data.grandTotal, note: data.invoiceNumber }).then((url) => {
      if (current) setQr(url);
    });
    return () => {
      current = false;
    };
  }, [open, data, upiId]);

  if (!data) return null;
  const sym = data.currencySymbol;

  const print = () => {
    const box = boxRef.current;
    if (!box) return;
    printInPopup(receiptPrintDocument(data.invoiceNumber, box.outerHTML), 400, 600, 250, 'before');
  };

  const printButton = (
    <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
      Print Receipt
    </Button>
  );
  // A restaurant's receipt follows a settled table, not a sale at the counter: it closes.
  const restaurant = settings.business_mode === 'restaurant';

  return (
    <Dialog open={open} onClose={() => onClose()} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 2 }}>
        <Typography variant="h6" component="span" sx={{ flexGrow: 1, fontWeight: 600 }} data-testid="receipt-title">
          Receipt — {data.invoiceNumber}
        </Typography>
      </DialogTitle>
      {/* A receipt taller than the window scrolls: the keyboard can take it and scroll it too. */}
      <DialogContent tabIndex={0} role="region" aria-label="Receipt">
        <div
          ref={boxRef}
          data-testid="receipt-box"
          style={{
            maxWidth: '400px',
            margin: '0 auto',
            padding: '16px',
            border: '1px dashed #999',
            fontFamily: "'Courier New', monospace",
            fontSize: '12px',
            color: '#000',
            background: '#fff',
            overflowWrap: 'anywhere',
          }}
        >
          <div style={{ textAlign: 'center' }}>
            <div style={{ fontWeight: 700 }}>{data.businessName}</div>
            {data.businessAddress && <div>{data.businessAddress}</div>}
            {data.businessPhone && <div>Ph: {data.businessPhone}</div>}
            {gstEnabled && data.businessGstin && (
              <div>
                GSTIN: <span style={{ fontWeight: 600 }}>{data.businessGstin}</span>
              </div>
            )}
          </div>
          <div style={dashed} />
          <div style={row}>
            <span>Inv: {data.invoiceNumber}</span>
            <span>{data.date}</span>
          </div>
          {data.customerName && <div>Customer: {data.customerName}</div>}
          {gstEnabled && data.customerGstin && <div>GSTIN: {data.customerGstin}</div>}
          <div style={dashed} />

          <table style={{ width: '100%', borderCollapse: 'collapse', fontSize: '11px' }} data-testid="receipt-items">
            <thead>
              <tr>
                <th style={{ textAlign: 'left', borderBottom: '1px solid #000' }}>Item</th>
                <th style={{ ...right, borderBottom: '1px solid #000' }}>Qty</th>
                <th style={{ ...right, borderBottom: '1px solid #000' }}>Rate</th>
                {gstEnabled && <th style={{ ...right, borderBottom: '1px solid #000' }}>GST%</th>}
                <th style={{ ...right, borderBottom: '1px solid #000' }}>Amt</th>
              </tr>
            </thead>
            <tbody>
              {data.items.map((item) => (
                <tr key={item.product_id}>
                  <td>
                    {item.product_name}
                    {gstEnabled && item.hsn_code && <div style={{ fontSize: '9px', color: '#666' }}>HSN:{item.hsn_code}</div>}
                  </td>
                  <td style={right}>{plain(item.quantity)}</td>
                  <td style={right}>{money(item.unit_price, '')}</td>
                  {gstEnabled && <td style={right}>{lineRateText(item)}</td>}
                  <td style={right}>{money(item.unit_price * item.quantity, '')}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <div style={dashed} />

          <div data-testid="receipt-totals">
            {totalsLines(data, gstEnabled, sym).map((line) => (
              <Line key={line.label} label={line.label} value={line.value} />
            ))}
          </div>
          <div style={{ borderTop: '2px solid #000', margin: '6px 0' }} />
          <div style={{ ...row, fontWeight: 700, fontSize: '16px' }} data-testid="receipt-total">
            <span>TOTAL</span>
            <span>{money(data.grandTotal, sym)}</span>
          </div>
          <div data-testid="receipt-payment">
            {paymentLines(data, sym).map((line) =>
              line.value === undefined ? (
                <div key={line.label}>{line.label}</div>
              ) : (
                <Line key={line.label} label={line.label} value={line.value} />
              ),
            )}
          </div>
          {data.amountTendered !== undefined && data.amountTendered > 0 && (
            <>
              <Line label="Tendered" value={money(data.amountTendered, sym)} />
              <Line label="Change" value={money(data.change ?? 0, sym)} />
            </>
          )}
          <div style={dashed} />

          {gstEnabled && data.hsnSummary.length > 0 && (
            <div>
              <div style={{ fontWeight: 700 }}>TAX SUMMARY (HSN-wise)</div>
              <table style={{ width: '100%', borderCollapse: 'collapse', fontSize: '9px' }} data-testid="receipt-hsn">
                <thead>
                  <tr>
                    {(data.isInterstate
                      ? ['HSN', 'Taxable', 'IGST%', 'IGST', 'Total']
                      : ['HSN', 'Taxable', 'CGST%', 'CGST', 'SGST%', 'SGST', 'Total']
                    ).map((head) => (
                      <th key={head} style={{ border: '1px solid #ccc', fontSize: '9px' }}>
                        {head}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {data.hsnSummary.map((r, index) => {
                    const cells = data.isInterstate
                      ? [r.hsn_code, money(r.taxable_value, ''), rateText(r.igst_rate), money(r.igst_amount, ''), money(r.total_tax, '')]
                      : [
                          r.hsn_code,
                          money(r.taxable_value, ''),
                          rateText(r.cgst_rate),
                          money(r.cgst_amount, ''),
                          rateText(r.sgst_rate),
                          money(r.sgst_amount, ''),
                          money(r.total_tax, ''),
                        ];
                    return (
                      <tr key={index}>
                        {cells.map((text, i) => (
                          <td key={i} style={{ border: '1px solid #ccc', fontSize: '9px' }}>
                            {text}
                          </td>
                        ))}
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
          <div style={dashed} />

          {data.termsAndConditions && (
            <div>
              <div style={{ fontWeight: 600 }}>Terms &amp; Conditions:</div>
              {textLines(data.termsAndConditions).map((line, index) => (
                <div key={index} style={{ fontSize: '9px' }}>
                  {line}
                </div>
              ))}
            </div>
          )}
          <div style={dashed} />

          {qr && (
            <div style={{ textAlign: 'center' }} data-testid="receipt-qr">
              <img src={qr} width={120} height={120} alt="Scan to pay by UPI" style={{ width: '120px', height: '120px' }} />
              <div>
                Scan to pay · <span style={{ fontWeight: 600 }}>{data.businessName}</span>
              </div>
              <div>{upiId}</div>
            </div>
          )}
          <div style={{ textAlign: 'center', marginTop: '6px' }}>{data.footerNote || 'Thank you for your purchase!'}</div>
        </div>
      </DialogContent>
      <DialogActions>
        <Button onClick={() => onClose()}>{restaurant ? 'Close' : 'New Sale'}</Button>
        {onPrintInvoice && (
          <Button variant="outlined" startIcon={<ReceiptLongIcon />} onClick={() => onPrintInvoice()}>
            Print Invoice (A4/A5)
          </Button>
        )}
        {printButton}
      </DialogActions>
    </Dialog>
  );
}
