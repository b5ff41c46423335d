// The print frame of sales and purchase invoices: the invoice on an A4 or A5
// sheet, with a paper toggle and Print.

import { useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import CloseIcon from '@mui/icons-material/Close';
import PrintIcon from '@mui/icons-material/Print';
import { invoicePage, type InvoiceKind } from './invoicePages';
import { INVOICE_POPUP, invoicePrintDocument, paperSizes, printInPopup, type PaperSize } from './print';

export interface InvoicePreviewDialogProps {
  open: boolean;
  onClose: () => void;
  type: InvoiceKind;
  salesData?: unknown;
  purchaseData?: unknown;
}

export function InvoicePreviewDialog({ open, onClose, type, salesData, purchaseData }: InvoicePreviewDialogProps) {
  // Kept while the screen holding the dialog stays mounted, also across closing.
  const [paper, setPaper] = useState<PaperSize>('A4');
  const invoiceRef = useRef<HTMLDivElement | null>(null);

  if (salesData == null && purchaseData == null) return null;

  const data = type === 'sales' ? salesData : purchaseData;
  const Page = data != null ? invoicePage(type) : undefined;
  const size = paperSizes[paper];

  const print = () => {
    const element = invoiceRef.current;
    if (!element || !element.isConnected) return;
    printInPopup(
      invoicePrintDocument(element.innerHTML, paper),
      INVOICE_POPUP.width,
      INVOICE_POPUP.height,
      INVOICE_POPUP.waitMs,
      INVOICE_POPUP.focus,
    );
  };

  const printButton = (
    <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
      Print
    </Button>
  );

  return (
    <Dialog open={open} onClose={() => onClose()} maxWidth={false} fullWidth sx={{ '& .MuiDialog-paper': { maxWidth: 1200 } }}>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 2 }}>
        <Typography variant="h6" component="span" sx={{ fontWeight: 600, flexGrow: 1 }}>
          {type === 'sales' ? 'Sales Invoice Preview' : 'Purchase Invoice Preview'}
        </Typography>
        <ToggleButtonGroup
          size="small"
          exclusive
          value={paper}
          onChange={(_event, value: PaperSize | null) => {
            if (value) setPaper(value);
          }}
        >
          <ToggleButton value="A4">A4</ToggleButton>
          <ToggleButton value="A5">A5</ToggleButton>
        </ToggleButtonGroup>
        {printButton}
      </DialogTitle>
      <DialogContent>
        {/* The page scrolls within its frame: the keyboard can take it and scroll it too. */}
        <Box
          tabIndex={0}
          role="region"
          aria-label="Invoice preview"
          sx={{
            bgcolor: '#f0f0f0',
            p: 2,
            borderRadius: 2,
            display: 'flex',
            justifyContent: 'center',
            maxHeight: '70vh',
            overflow: 'auto',
          }}
        >
          <Box
            sx={{
              bgcolor: '#fff',
              color: '#000',
              boxShadow: '0 2px 8px rgba(0,0,0,0.15)',
              width: size.width,
              minHeight: size.height,
              flexShrink: 0,
            }}
          >
            {Page && (
              <div ref={invoiceRef} data-testid="invoice-page">
                <Page data={data} paperSize={paper} />
              </div>
            )}
          </Box>
        </Box>
      </DialogContent>
      <DialogActions>
        <Button startIcon={<CloseIcon />} onClick={() => onClose()}>
          Close
        </Button>
        {printButton}
      </DialogActions>
    </Dialog>
  );
}
