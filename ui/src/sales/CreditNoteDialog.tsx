// The credit note of a sales return: a narrow monospace note, styled inline so its
// markup prints as shown, printed through a small pop-up.
import { useRef, type CSSProperties } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Typography from '@mui/material/Typography';
import CloseIcon from '@mui/icons-material/Close';
import PrintIcon from '@mui/icons-material/Print';
import { ROUNDING_DIFFERENCE, roundingDifferenceText } from '../shell/gst';
import { printDocument, printInPopup } from '../shell/print';
import { money, plain, roundOffText, textLines } from '../shell/documents/documentText';
import { returnedAmount, type CreditNoteData } from './historyRules';
import { roundOffLabel, settlementFigures, shownDiscount } from './salesReturnRules';

export interface CreditNoteDialogProps {
  open: boolean;
  onClose: () => void;
  data: CreditNoteData | null | undefined;
}

const CREDIT_NOTE_STYLE = [
  '* { margin: 0; padding: 0; box-sizing: border-box; }',
  "body { font-family: 'Courier New', monospace; font-size: 12px; padding: 10px; max-width: 400px; margin: 0 auto; }",
  '@media print { body { max-width: none; } }',
  'table { width: 100%; border-collapse: collapse; }',
  'td, th { padding: 2px 0; font-size: 11px; }',
  'th { text-align: left; border-bottom: 1px solid #000; }',
].join('\n');

/** The printed credit note: the note's markup under its own style sheet. */
export function creditNoteDocument(returnNumber: string, innerMarkup: string): string {
  return printDocument('Credit Note - ' + returnNumber, CREDIT_NOTE_STYLE, innerMarkup);
}

const dashed: CSSProperties = { borderTop: '1px dashed #000', margin: '6px 0' };
const row: CSSProperties = { display: 'flex', justifyContent: 'space-between', gap: '8px', fontSize: '11px' };
const cell: CSSProperties = { padding: '2px 0', fontSize: '11px', border: 'none' };
const head: CSSProperties = { ...cell, borderBottom: '1px solid #000', fontWeight: 700 };
const right: CSSProperties = { textAlign: 'right' };

function CreditNote({ data }: { data: CreditNoteData }) {
  const sym = data.currencySymbol;
  const roundOff = data.roundOff ?? 0;
  const rounding = roundingDifferenceText(
    data.total,
    [data.subtotal, data.taxAmount, data.serviceCharge, data.serviceChargeGst, roundOff],
    sym,
  );
  const [first, ...settled] = settlementFigures(data.total, data.adjusted ?? 0);
  return (
    <>
      <div style={{ textAlign: 'center' }}>
        <div style={{ fontWeight: 700, textTransform: 'uppercase', letterSpacing: '2px' }}>Credit Note</div>
        <div style={{ fontWeight: 700 }}>{data.businessName}</div>
        {data.businessAddress && <div>{data.businessAddress}</div>}
        {data.businessPhone && <div>Ph: {data.businessPhone}</div>}
        {data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      </div>
      <div style={dashed} />
      <div style={{ fontSize: '11px' }}>
        <div style={row}>
          <span>
            <b>CN No:</b> {data.returnNumber}
          </span>
          <span>{data.date}</span>
        </div>
        <div>
          <b>Against Invoice:</b> {data.invoiceNumber}
        </div>
        {data.customerName && <div>Customer: {data.customerName}</div>}
        {data.customerGstin && <div>GSTIN: {data.customerGstin}</div>}
        {data.reason && <div>Reason: {data.reason}</div>}
      </div>
      <div style={dashed} />
      <table style={{ width: '100%', borderCollapse: 'collapse', fontFamily: 'inherit', fontSize: '11px' }} data-testid="credit-note-items">
        <thead>
          <tr>
            <th style={{ ...head, textAlign: 'left' }}>Item</th>
            <th style={{ ...head, ...right }}>Qty</th>
            <th style={{ ...head, ...right }}>Rate</th>
            <th style={{ ...head, ...right }}>Disc</th>
            <th style={{ ...head, ...right }}>Tax</th>
            <th style={{ ...head, ...right }}>Amt</th>
          </tr>
        </thead>
        <tbody>
          {data.items.map((item, index) => (
            <tr key={index}>
              <td style={cell}>{item.product_name}</td>
              <td style={{ ...cell, ...right }}>{plain(item.quantity)}</td>
              <td style={{ ...cell, ...right }}>{money(item.unit_price, '')}</td>
              <td style={{ ...cell, ...right }}>{money(shownDiscount(item.discount), '')}</td>
              <td style={{ ...cell, ...right }}>{money(item.tax_amount ?? 0, '')}</td>
              <td style={{ ...cell, ...right }}>{money(returnedAmount(item), '')}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div style={dashed} />
      <div style={row}>
        <span>Subtotal</span>
        <span>{money(data.subtotal, sym)}</span>
      </div>
      <div style={row}>
        <span>Tax</span>
        <span>{money(data.taxAmount, sym)}</span>
      </div>
      {data.serviceCharge > 0 && (
        <div style={row}>
          <span>Service charge</span>
          <span>{money(data.serviceCharge, sym)}</span>
        </div>
      )}
      {data.serviceChargeGst > 0 && (
        <div style={row}>
          <span>GST on service charge</span>
          <span>{money(data.serviceChargeGst, sym)}</span>
        </div>
      )}
      {roundOff !== 0 && (
        <div style={row}>
          <span>{roundOffLabel(data.saleRounded)}</span>
          <span>{roundOffText(roundOff, sym)}</span>
        </div>
      )}
      {rounding !== null && (
        <div style={row}>
          <span>{ROUNDING_DIFFERENCE}</span>
          <span>{rounding}</span>
        </div>
      )}
      <div style={{ borderTop: '2px solid #000', margin: '6px 0' }} />
      <div style={{ ...row, fontWeight: 700, fontSize: '16px' }} data-testid="credit-note-total">
        <span>{first.label === 'Refund' ? 'REFUND TOTAL' : 'CREDIT NOTE TOTAL'}</span>
        <span>{money(data.total, sym)}</span>
      </div>
      {settled.map(({ label, amount }) => (
        <div key={label} style={{ ...row, fontWeight: 700 }}>
          <span>{label}</span>
          <span>{money(amount, sym)}</span>
        </div>
      ))}
      {data.termsAndConditions && (
        <>
          <div style={dashed} />
          <div style={{ fontSize: '9px', fontWeight: 600 }}>Terms:</div>
          {textLines(data.termsAndConditions).map((line, index) => (
            <div key={index} style={{ fontSize: '9px' }}>
              {line}
            </div>
          ))}
        </>
      )}
      <div style={dashed} />
      <div style={{ textAlign: 'center' }}>This is a computer generated credit note.</div>
    </>
  );
}

export function CreditNoteDialog({ open, onClose, data }: CreditNoteDialogProps) {
  const box = useRef<HTMLDivElement | null>(null);
  if (!data) return null;

  const print = () => {
    if (!box.current) return;
    printInPopup(creditNoteDocument(data.returnNumber, box.current.innerHTML), 500, 700, 250, 'after');
  };

  return (
    <Dialog open={open} onClose={() => onClose()} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 2 }}>
        <Typography variant="h6" component="span" sx={{ flexGrow: 1, fontWeight: 600 }}>
          Credit Note — {data.returnNumber}
        </Typography>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print
        </Button>
      </DialogTitle>
      <DialogContent>
        <Box
          ref={box}
          data-testid="credit-note"
          sx={{
            maxWidth: 420,
            mx: 'auto',
            p: 2,
            border: '1px dashed #999',
            fontFamily: "'Roboto Mono', 'Courier New', monospace",
            fontSize: 12,
            color: '#000',
            bgcolor: '#fff',
          }}
        >
          <CreditNote data={data} />
        </Box>
      </DialogContent>
      <DialogActions>
        <Button startIcon={<CloseIcon />} onClick={() => onClose()}>
          Close
        </Button>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print
        </Button>
      </DialogActions>
    </Dialog>
  );
}
