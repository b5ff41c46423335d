// Barcode labels of one product: a preview, the copies and size, and the printout.

import { useEffect, useState } from 'react';
import JsBarcode from 'jsbarcode';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import Typography from '@mui/material/Typography';
import PrintIcon from '@mui/icons-material/Print';
import { useAppSettings } from '../accounts';
import { formatMoney } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { printInPopup } from '../shell/print';
import {
  LABEL_POPUP,
  barcodeOptions,
  copiesProblem,
  labelOptions,
  labelValue,
  labelsDocument,
  printButtonText,
  type LabelOptionsText,
} from './labels';
import type { Product } from '../shell/records';

const SVG = 'http://www.w3.org/2000/svg';

/** Draws the bars into `svg`; false when the value cannot be encoded. */
function drawBarcode(svg: SVGSVGElement, value: string, textMargin: number): boolean {
  let ok = true;
  try {
    JsBarcode(svg, value, { ...barcodeOptions(textMargin), valid: (valid) => (ok = ok && valid) });
  } catch {
    ok = false;
  }
  return ok;
}

export interface BarcodeLabelDialogProps {
  open: boolean;
  onClose: () => void;
  product: Product | null;
}

export function BarcodeLabelDialog({ open, onClose, product }: BarcodeLabelDialogProps) {
  const { settings } = useAppSettings();
  const businessName = settings.business_name ?? '';
  const currency = settings.currency_symbol ?? '';
  const [text, setText] = useState<LabelOptionsText>({ copies: '1', width: '50', height: '25' });
  const [showPrice, setShowPrice] = useState(true);
  const [preview, setPreview] = useState<SVGSVGElement | null>(null);
  const [drawn, setDrawn] = useState(false);
  const value = product ? labelValue(product) : '';
  const options = labelOptions(text);
  const refused = copiesProblem(text.copies);

  useEffect(() => {
    if (!preview) return;
    while (preview.firstChild) preview.removeChild(preview.firstChild);
    const ok = value !== '' && drawBarcode(preview, value, 3);
    if (!ok) while (preview.firstChild) preview.removeChild(preview.firstChild);
    setDrawn(ok);
  }, [preview, value]);

  if (!product) return null;

  const print = () => {
    if (value === '' || refused) return;
    const svg = document.createElementNS(SVG, 'svg');
    if (!drawBarcode(svg, value, 2)) return;
    const html = labelsDocument(
      {
        businessName,
        productName: product.name,
        barcodeSvg: new XMLSerializer().serializeToString(svg),
        price: showPrice ? product.price : null,
        currencySymbol: currency,
      },
      options,
    );
    printInPopup(html, LABEL_POPUP.width, LABEL_POPUP.height, LABEL_POPUP.waitMs);
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="sm" fullWidth>
      <DialogTitle>{`Print Barcode — ${product.name}`}</DialogTitle>
      <DialogContent>
        {value === '' ? (
          <Typography color="error">No barcode, item code, or SKU set for this product.</Typography>
        ) : (
          <>
            <Box
              data-testid="label-preview"
              sx={{
                border: '1px dashed #999',
                bgcolor: '#fff',
                color: '#000',
                p: 1.5,
                mb: 2,
                display: 'flex',
                flexDirection: 'column',
                alignItems: 'center',
              }}
            >
              {businessName !== '' && (
                <Typography variant="caption" sx={{ textTransform: 'uppercase', letterSpacing: 0.5 }}>
                  {businessName}
                </Typography>
              )}
              <Typography sx={{ fontWeight: 700 }}>{product.name}</Typography>
              <svg ref={setPreview} data-testid="label-barcode" style={{ maxWidth: '100%', display: drawn ? 'block' : 'none' }} />
              {showPrice && <Typography sx={{ fontWeight: 700 }}>{formatMoney(product.price, currency)}</Typography>}
            </Box>
            <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', flexWrap: 'wrap' }}>
              <TextField
                label="Copies"
                {...prefilledField}
                type="number"
                size="small"
                sx={{ width: 100 }}
                value={text.copies}
                onChange={(e) => setText((t) => ({ ...t, copies: e.target.value }))}
                slotProps={{ htmlInput: { min: 1, max: 500 } }}
                {...(refused ? { error: true, helperText: refused } : {})}
              />
              <TextField
                label="Width (mm)"
                {...prefilledField}
                type="number"
                size="small"
                sx={{ width: 110 }}
                value={text.width}
                onChange={(e) => setText((t) => ({ ...t, width: e.target.value }))}
              />
              <TextField
                label="Height (mm)"
                {...prefilledField}
                type="number"
                size="small"
                sx={{ width: 110 }}
                value={text.height}
                onChange={(e) => setText((t) => ({ ...t, height: e.target.value }))}
              />
              <ToggleButton value="price" size="small" selected={showPrice} onChange={() => setShowPrice((s) => !s)}>
                {showPrice ? 'Price Shown' : 'Price Hidden'}
              </ToggleButton>
              <Typography sx={{ typography: 'mono' }} data-testid="label-value">
                {value}
              </Typography>
            </Box>
          </>
        )}
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Close</Button>
        <Button variant="contained" startIcon={<PrintIcon />} disabled={value === '' || refused !== null} onClick={print}>
          {printButtonText(options.copies)}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
