// One purchase order: its status path, the printable order, and the actions that move
// it on, cancel it, convert it into a purchase or print it.
import { useEffect, useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import Step from '@mui/material/Step';
import StepLabel from '@mui/material/StepLabel';
import Stepper from '@mui/material/Stepper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import CloseIcon from '@mui/icons-material/Close';
import PrintIcon from '@mui/icons-material/Print';
import { useAppSettings } from '../accounts';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { rejectionText } from '../shell/errors';
import { formatMoney } from '../shell/format';
import { printInPopup } from '../shell/print';
import {
  activeStep,
  markAsLabel,
  ORDER_POPUP,
  orderFacts,
  orderLineCells,
  purchaseOrderDocument,
  purchaseOrderStatusColor,
  purchaseOrderSteps,
  viewActions,
} from './orderRules';
import { capitalised } from './purchaseRules';
import type { PurchaseOrder } from '../shell/records';
import { RefusalNote } from '../shell/widgets';

/** Prints an order's printable section in a pop-up of its own. */
export function printPurchaseOrder(poNumber: string, section: HTMLElement | null): void {
  if (!section) return;
  printInPopup(purchaseOrderDocument(poNumber, section.outerHTML), ORDER_POPUP.width, ORDER_POPUP.height, ORDER_POPUP.waitMs, 'after');
}

export interface PurchaseOrderViewDialogProps {
  open: boolean;
  onClose: () => void;
  order: PurchaseOrder | null;
  /** Carried out by the host; a rejection keeps the view open with the command's text. */
  onUpdateStatus: (id: number, status: string) => Promise<void>;
  onConvertToPurchase: (id: number) => Promise<void>;
}

const RIGHT_FROM = 3; // "Qty" and the columns after it are right-aligned on screen

function Facts({ facts }: { facts: [string, string][] }) {
  return (
    <div>
      {facts.map(([label, value]) => (
        <Typography key={label} variant="body2">
          <b>{label}</b> {value}
        </Typography>
      ))}
    </div>
  );
}

export function PurchaseOrderViewDialog({ open, onClose, order, onUpdateStatus, onConvertToPurchase }: PurchaseOrderViewDialogProps) {
  const { settings } = useAppSettings();
  const section = useRef<HTMLDivElement | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [refusal, setRefusal] = useState('');
  const [confirmConvert, setConfirmConvert] = useState(false);

  useEffect(() => {
    if (open) setRefusal('');
    setConfirmConvert(false);
  }, [open, order]);

  if (!order) return null;
  const symbol = settings.currency_symbol ?? '';
  const actions = viewActions(order.status);
  const step = activeStep(order.status);
  const facts = orderFacts(order);

  const run = async (what: string, action: () => Promise<void>) => {
    if (busy) return;
    setBusy(what);
    setRefusal('');
    try {
      await action();
    } catch (reason) {
      setRefusal(rejectionText(reason, 'Could not change this purchase order.'));
    } finally {
      setBusy(null);
    }
  };
  const disabled = (what: string) => busy !== null && busy !== what;

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth sx={{ '& .MuiDialog-paper': { maxWidth: 900 } }}>
      <DialogTitle sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 2 }}>
        <span>Purchase Order — {order.po_number}</span>
        <Chip size="small" label={order.status.toUpperCase()} color={purchaseOrderStatusColor(order.status)} data-testid="po-status" />
      </DialogTitle>
      <DialogContent>
        {step !== null && (
          <Stepper activeStep={step} alternativeLabel sx={{ mb: 3 }}>
            {purchaseOrderSteps.map((s) => (
              <Step key={s}>
                <StepLabel>{capitalised(s)}</StepLabel>
              </Step>
            ))}
          </Stepper>
        )}
        <div ref={section} data-testid="po-printable">
          <Box className="po-header" sx={{ textAlign: 'center', mb: 2 }}>
            <Typography variant="h6" component="h2" sx={{ fontWeight: 700 }}>
              PURCHASE ORDER
            </Typography>
            <Typography>{settings.business_name}</Typography>
            {settings.business_address && <Typography variant="body2">{settings.business_address}</Typography>}
            {settings.business_gstin && <Typography variant="body2">GSTIN: {settings.business_gstin}</Typography>}
          </Box>
          <Divider sx={{ mb: 2 }} />
          <Box sx={{ display: 'flex', justifyContent: 'space-between', gap: 2, mb: 2 }}>
            <Facts facts={facts.left} />
            <Facts facts={facts.right} />
          </Box>
          <Table size="small">
            <TableHead>
              <TableRow>
                {['#', 'Product', 'HSN', 'Qty', 'Unit Price', 'GST%', 'Tax', 'Total'].map((heading, i) => (
                  <TableCell key={heading} align={i >= RIGHT_FROM ? 'right' : 'left'}>
                    {heading}
                  </TableCell>
                ))}
              </TableRow>
            </TableHead>
            <TableBody>
              {orderLineCells(order).map((cells, row) => (
                <TableRow key={row}>
                  {cells.map((cell, i) => (
                    <TableCell
                      key={i}
                      align={i >= RIGHT_FROM ? 'right' : 'left'}
                      sx={i >= 4 && i !== 5 ? { typography: 'mono', fontWeight: i === 7 ? 600 : undefined } : undefined}
                    >
                      {cell}
                    </TableCell>
                  ))}
                </TableRow>
              ))}
            </TableBody>
          </Table>
          <Box sx={{ textAlign: 'right', mt: 2 }}>
            <Typography>
              Subtotal: <b>{formatMoney(order.subtotal, symbol)}</b>
            </Typography>
            <Typography>
              Tax: <b>{formatMoney(order.tax_amount, symbol)}</b>
            </Typography>
            <Typography variant="h6" sx={{ fontWeight: 700 }}>
              Total: <b>{formatMoney(order.total, symbol)}</b>
            </Typography>
          </Box>
        </div>
      </DialogContent>
      <RefusalNote text={refusal} />
      <DialogActions sx={{ flexWrap: 'wrap', gap: 1 }}>
        <Button startIcon={<CloseIcon />} onClick={onClose}>
          Close
        </Button>
        <Button variant="outlined" startIcon={<PrintIcon />} onClick={() => printPurchaseOrder(order.po_number, section.current)}>
          Print PO
        </Button>
        {actions.cancel && (
          <Button
            variant="outlined"
            color="error"
            loading={busy === 'cancelled'}
            disabled={disabled('cancelled')}
            onClick={() => void run('cancelled', () => onUpdateStatus(order.id, 'cancelled'))}
          >
            Cancel PO
          </Button>
        )}
        {actions.markAs && (
          <Button
            variant="contained"
            loading={busy === actions.markAs}
            disabled={disabled(actions.markAs)}
            onClick={() => {
              const status = actions.markAs as string;
              void run(status, () => onUpdateStatus(order.id, status));
            }}
          >
            {markAsLabel(actions.markAs)}
          </Button>
        )}
        {actions.convert && (
          <Button
            variant="contained"
            color="success"
            loading={busy === 'convert'}
            disabled={disabled('convert')}
            onClick={() => setConfirmConvert(true)}
          >
            Convert to Purchase
          </Button>
        )}
      </DialogActions>
      {/* Converting receives the goods into stock for good: it is asked once more. */}
      <ConfirmDialog
        open={confirmConvert}
        title="Convert to Purchase"
        message={`Receive the goods of ${order.po_number} into stock as a purchase? This cannot be undone.`}
        confirmLabel="Convert"
        confirmColor="success"
        onCancel={() => setConfirmConvert(false)}
        onConfirm={() => {
          setConfirmConvert(false);
          void run('convert', () => onConvertToPurchase(order.id));
        }}
      />
    </Dialog>
  );
}
