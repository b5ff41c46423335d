// A purchase return in three steps: choose the purchase, tick the lines and
// quantities to send back, give a reason and confirm.
import { useEffect, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Checkbox from '@mui/material/Checkbox';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import MenuItem from '@mui/material/MenuItem';
import Step from '@mui/material/Step';
import StepLabel from '@mui/material/StepLabel';
import Stepper from '@mui/material/Stepper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { formatMoney, formatQuantity } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { nameCellSx } from '../shell/theme';
import {
  purchaseChoiceLabel,
  returnFigures,
  returnItems,
  returnLines,
  returnQtyFromText,
  returnReason,
  returnSteps,
  type ReturnLine,
} from './returnRules';
import type { PurchaseDetail, PurchaseListRow } from '../shell/records';
import { RefusalNote } from '../shell/widgets';

export interface PurchaseReturnDialogProps {
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
}

export function PurchaseReturnDialog({ open, onClose, onSaved }: PurchaseReturnDialogProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const symbol = settings.currency_symbol ?? '';
  const [step, setStep] = useState(0);
  const [purchases, setPurchases] = useState<PurchaseListRow[]>([]);
  const [chosen, setChosen] = useState('');
  const [purchase, setPurchase] = useState<PurchaseDetail | null>(null);
  const [lines, setLines] = useState<ReturnLine[]>([]);
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState('');

  useEffect(() => {
    if (!open) return;
    setStep(0);
    setChosen('');
    setPurchase(null);
    setLines([]);
    setReason('');
    setRefusal('');
    api.purchases.getAll(null, null).then(
      (reply) => setPurchases(reply),
      () => {},
    );
  }, [open]);

  const figures = returnFigures(lines);
  const setLine = (index: number, change: Partial<ReturnLine>) =>
    setLines((current) => current.map((line, i) => (i === index ? { ...line, ...change } : line)));

  const loadPurchase = async () => {
    if (!chosen || busy) return;
    setBusy(true);
    setRefusal('');
    try {
      const reply = await api.purchases.getById(Number(chosen));
      if (reply) {
        setPurchase(reply);
        setLines(returnLines(reply));
        setStep(1);
      }
    } catch (reason) {
      setRefusal(rejectionText(reason, 'Could not read this purchase.'));
    } finally {
      setBusy(false);
    }
  };

  const processReturn = async () => {
    if (!user || !purchase || figures.count === 0 || busy) return;
    setBusy(true);
    setRefusal('');
    try {
      await api.purchaseReturns.create(purchase.id, user.id, returnReason(reason), returnItems(lines));
      onSaved();
      onClose();
    } catch (reason) {
      setRefusal(rejectionText(reason, 'Could not save this return.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <DialogTitle>New Purchase Return (Debit Note)</DialogTitle>
      <DialogContent>
        <Stepper activeStep={step} alternativeLabel sx={{ mb: 3, mt: 1 }}>
          {returnSteps.map((label) => (
            <Step key={label}>
              <StepLabel>{label}</StepLabel>
            </Step>
          ))}
        </Stepper>

        {step === 0 && (
          <Box>
            <TextField
              select
              fullWidth
              label="Select Purchase"
              value={chosen}
              autoFocus
              onChange={(e) => setChosen(e.target.value)}
              slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
            >
              <MenuItem value="">Choose a purchase...</MenuItem>
              {purchases.map((p) => (
                <MenuItem key={p.id} value={String(p.id)}>
                  {purchaseChoiceLabel(p, symbol)}
                </MenuItem>
              ))}
            </TextField>
            <Box sx={{ display: 'flex', justifyContent: 'flex-end', mt: 2 }}>
              <Button variant="contained" disabled={!chosen} loading={busy} onClick={() => void loadPurchase()}>
                Next: Select Items
              </Button>
            </Box>
          </Box>
        )}

        {step === 1 && purchase && (
          <Box>
            <Alert severity="info" sx={{ mb: 2 }}>
              Select items to return from purchase {purchase.purchase_number}. Stock will be adjusted automatically.
            </Alert>
            <Table size="small">
              <TableHead>
                <TableRow>
                  <TableCell padding="checkbox" />
                  <TableCell>Item</TableCell>
                  <TableCell align="right">Purchased Qty</TableCell>
                  <TableCell align="right">Return Qty</TableCell>
                  <TableCell align="right">Rate ({symbol})</TableCell>
                  <TableCell align="right">Amount ({symbol})</TableCell>
                </TableRow>
              </TableHead>
              <TableBody>
                {lines.map((line, index) => (
                  <TableRow key={index} data-testid="return-line">
                    <TableCell padding="checkbox">
                      <Checkbox
                        checked={line.selected}
                        onChange={(e) => setLine(index, { selected: e.target.checked })}
                        slotProps={{ input: { 'aria-label': `Return ${line.product_name}` } }}
                      />
                    </TableCell>
                    <TableCell sx={nameCellSx}>{line.product_name}</TableCell>
                    <TableCell align="right">{formatQuantity(line.quantity)}</TableCell>
                    <TableCell align="right">
                      <TextField
                        size="small"
                        type="number"
                        {...prefilledField}
                        value={line.return_qty}
                        disabled={!line.selected}
                        onChange={(e) => setLine(index, { return_qty: returnQtyFromText(line, e.target.value) })}
                        sx={{ width: 80 }}
                        slotProps={{ htmlInput: { min: 0, max: line.quantity, step: 1, 'aria-label': 'Return Qty' } }}
                      />
                    </TableCell>
                    <TableCell align="right" sx={{ typography: 'mono' }}>
                      {line.unit_price.toFixed(2)}
                    </TableCell>
                    <TableCell align="right" sx={{ typography: 'mono' }}>
                      {line.selected ? (line.return_qty * line.unit_price).toFixed(2) : '—'}
                    </TableCell>
                  </TableRow>
                ))}
              </TableBody>
            </Table>
            <Box sx={{ display: 'flex', justifyContent: 'space-between', mt: 2 }}>
              <Button onClick={() => setStep(0)}>Back</Button>
              <Button variant="contained" disabled={figures.count === 0} onClick={() => setStep(2)}>
                Next: Add Reason
              </Button>
            </Box>
          </Box>
        )}

        {step === 2 && (
          <Box>
            <Alert severity="warning" sx={{ mb: 2 }}>
              Returning {figures.count} item(s) totalling {formatMoney(figures.total, symbol)}
            </Alert>
            <Typography>
              Subtotal: <b data-testid="return-subtotal">{formatMoney(figures.subtotal, symbol)}</b>
            </Typography>
            <Typography>
              Tax: <b data-testid="return-tax">{formatMoney(figures.tax, symbol)}</b>
            </Typography>
            <Typography variant="h6" sx={{ fontWeight: 700, mb: 2 }}>
              Return Total: <span data-testid="return-total">{formatMoney(figures.total, symbol)}</span>
            </Typography>
            <TextField
              label="Reason for return"
              fullWidth
              multiline
              rows={2}
              autoFocus
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
            <Box sx={{ display: 'flex', justifyContent: 'space-between', mt: 2 }}>
              <Button onClick={() => setStep(1)}>Back</Button>
              <Button variant="contained" color="warning" loading={busy} onClick={() => void processReturn()}>
                Process Return
              </Button>
            </Box>
          </Box>
        )}
      </DialogContent>
      <RefusalNote text={refusal} />
      <DialogActions>
        <Button onClick={onClose}>Cancel</Button>
      </DialogActions>
    </Dialog>
  );
}
