// A saved purchase return as its debit note, and its printout. The note is drawn with
// plain elements, inline styles and the class names of the printout's style sheet, so
// the printed note reads as the one on screen.
import { useRef, type CSSProperties } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import PrintIcon from '@mui/icons-material/Print';
import { formatMoney } from '../shell/format';
import { ROUNDING_DIFFERENCE, roundingDifferenceText } from '../shell/gst';
import { printInPopup } from '../shell/print';
import type { DebitNoteData } from './purchaseRules';
import { DEBIT_NOTE_POPUP, debitNoteCells, debitNoteDocument } from './returnRules';

export interface DebitNoteDialogProps {
  open: boolean;
  onClose: () => void;
  data: DebitNoteData | null;
}

const rule: CSSProperties = { borderTop: '1px dashed #000', margin: '6px 0' };
const row: CSSProperties = { display: 'flex', justifyContent: 'space-between', fontSize: 11 };
const cell: CSSProperties = { padding: '2px 0', fontSize: 11 };
const head: CSSProperties = { ...cell, borderBottom: '1px solid #000', fontWeight: 'bold' };
const right: CSSProperties = { textAlign: 'right' };

function DebitNote({ data }: { data: DebitNoteData }) {
  const money = (amount: number) => formatMoney(amount, data.currencySymbol);
  const rounding = roundingDifferenceText(data.total, [data.subtotal, data.taxAmount], data.currencySymbol);
  return (
    <>
      <div className="center" style={{ textAlign: 'center' }}>
        <div className="bold" style={{ fontWeight: 'bold', textTransform: 'uppercase', letterSpacing: 2 }}>
          Debit Note
        </div>
        <div className="bold" style={{ fontWeight: 'bold' }}>
          {data.businessName}
        </div>
        {data.businessAddress && <div>{data.businessAddress}</div>}
        {data.businessPhone && <div>Ph: {data.businessPhone}</div>}
        {data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      </div>
      <div className="dashed" style={rule} />
      <div style={{ fontSize: 11 }}>
        <div style={row}>
          <span>
            <b>DN No:</b> {data.returnNumber}
          </span>
          <span>{data.date}</span>
        </div>
        <div>
          <b>Against Purchase:</b> {data.purchaseNumber}
        </div>
        {data.vendorName && (
          <div>
            <b>Vendor:</b> {data.vendorName}
          </div>
        )}
        {data.reason && (
          <div>
            <b>Reason:</b> {data.reason}
          </div>
        )}
      </div>
      <div className="dashed" style={rule} />
      <table style={{ width: '100%', borderCollapse: 'collapse', fontFamily: 'inherit' }}>
        <thead>
          <tr>
            <th style={{ ...head, textAlign: 'left' }}>Item</th>
            <th style={{ ...head, ...right }}>Qty</th>
            <th style={{ ...head, ...right }}>Rate</th>
            <th style={{ ...head, ...right }}>Tax</th>
            <th style={{ ...head, ...right }}>Amt</th>
          </tr>
        </thead>
        <tbody>
          {debitNoteCells(data.items).map((cells, i) => (
            <tr key={i}>
              {cells.map((text, c) => (
                <td key={c} style={c === 0 ? cell : { ...cell, ...right }}>
                  {text}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <div className="dashed" style={rule} />
      <div style={row}>
        <span>Subtotal</span>
        <span>{money(data.subtotal)}</span>
      </div>
      <div style={row}>
        <span>Tax</span>
        <span>{money(data.taxAmount)}</span>
      </div>
      {rounding !== null && (
        <div style={row}>
          <span>{ROUNDING_DIFFERENCE}</span>
          <span>{rounding}</span>
        </div>
      )}
      <div style={{ borderTop: '2px solid #000', margin: '6px 0' }} />
      <div className="bold" style={{ ...row, fontSize: 16, fontWeight: 'bold' }} data-testid="debit-total">
        <span>DEBIT TOTAL</span>
        <span>{money(data.total)}</span>
      </div>
      <div className="dashed" style={rule} />
      <div className="center" style={{ textAlign: 'center', fontSize: 10 }}>
        This is a computer generated debit note.
      </div>
    </>
  );
}

export function DebitNoteDialog({ open, onClose, data }: DebitNoteDialogProps) {
  const note = useRef<HTMLDivElement | null>(null);
  if (!data) return null;

  const print = () => {
    if (!note.current) return;
    printInPopup(
      debitNoteDocument(data.returnNumber, note.current.outerHTML),
      DEBIT_NOTE_POPUP.width,
      DEBIT_NOTE_POPUP.height,
      DEBIT_NOTE_POPUP.waitMs,
      'after',
    );
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
        <span>Debit Note — {data.returnNumber}</span>
        <Button size="small" startIcon={<PrintIcon />} onClick={print}>
          Print
        </Button>
      </DialogTitle>
      <DialogContent>
        <Box
          ref={note}
          data-testid="debit-note"
          sx={{
            maxWidth: 420,
            mx: 'auto',
            border: '1px dashed',
            borderColor: 'text.secondary',
            p: 2,
            fontFamily: "'Roboto Mono', 'Courier New', monospace",
            fontSize: 12,
          }}
        >
          <DebitNote data={data} />
        </Box>
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Close</Button>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print
        </Button>
      </DialogActions>
    </Dialog>
  );
}
