// "New Sales Return": choose a completed sale, the lines and quantities to take back
// and a reason, review the refund as it will be booked, and record the return.
import { useEffect, useRef, type KeyboardEvent } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Checkbox from '@mui/material/Checkbox';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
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
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import SearchIcon from '@mui/icons-material/Search';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { enterAdvances, screenStart } from '../shell/focus';
import { formatAmount, formatQuantity } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { nameCellSx } from '../shell/theme';
import { shownDay } from './historyRules';
import { returnQtyEntry, returnSteps, salesReturnReasons, type SalesReturnCompletion } from './salesReturnRules';
import { ReturnReview } from './ReturnReview';
import { useSalesReturn } from './useSalesReturn';

export interface SalesReturnDialogProps {
  open: boolean;
  onClose: () => void;
  onComplete: (completion: SalesReturnCompletion) => void;
  preselectedSaleId?: number | null;
}

const mono = { typography: 'mono' };

export function SalesReturnDialog({ open, onClose, onComplete, preselectedSaleId }: SalesReturnDialogProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const symbol = settings.currency_symbol ?? '';
  const flow = useSalesReturn({ calls: api, open, preselectedSaleId, userId: user?.id ?? null, onComplete });
  const { step, busy, error, sales, sale, lines, reason, notes, preview } = flow;
  const contentRef = useRef<HTMLDivElement | null>(null);
  const mainButtonRef = useRef<HTMLButtonElement | null>(null);

  // Each step starts with the focus in its first field (the review, on its main button,
  // once the refund is in).
  const reviewReady = preview !== null;
  useEffect(() => {
    if (!open) return;
    const frame = requestAnimationFrame(() => {
      const content = contentRef.current;
      ((content && screenStart(content)) ?? mainButtonRef.current)?.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [open, step, reviewReady]);

  const close = () => {
    flow.reset();
    onClose();
  };

  // Enter in a field goes on to the next step, or processes the return from the review.
  // The search step has its own Enter (search), and a sale is chosen by its button.
  const advanceOnEnter = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || event.shiftKey || event.defaultPrevented || step === 0 || busy) return;
    if (!enterAdvances(event.target)) return;
    event.preventDefault();
    flow.enter();
  };

  // On the reason, once one is chosen, Enter goes on rather than opening the list again
  // (Space and the arrow keys still open it).
  const reasonEnter = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || step !== 2 || reason === '' || busy) return;
    if (!(event.target instanceof HTMLElement) || event.target.getAttribute('role') !== 'combobox') return;
    event.preventDefault();
    event.stopPropagation();
    flow.next();
  };

  return (
    <Dialog open={open} onClose={close} maxWidth="md" fullWidth onKeyDown={advanceOnEnter} onKeyDownCapture={reasonEnter}>
      <DialogTitle>New Sales Return</DialogTitle>
      <DialogContent ref={contentRef}>
        {error && (
          <Alert severity="error" role="alert" data-testid="return-error" sx={{ mb: 2 }}>
            {error}
          </Alert>
        )}
        <Stepper activeStep={step} alternativeLabel sx={{ mb: 3, mt: 1 }}>
          {returnSteps.map((label) => (
            <Step key={label}>
              <StepLabel>{label}</StepLabel>
            </Step>
          ))}
        </Stepper>

        {step === 0 && (
          <Box>
            <Box sx={{ display: 'flex', gap: 1, mb: 2 }}>
              <TextField
                fullWidth
                size="small"
                autoFocus
                label="Search by invoice number or customer name"
                value={flow.search}
                onChange={(e) => flow.setSearch(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') void flow.runSearch();
                }}
              />
              <Button variant="contained" disabled={busy} onClick={() => void flow.runSearch()} aria-label="Search">
                <SearchIcon />
              </Button>
            </Box>
            {busy && (
              <Box sx={{ display: 'flex', justifyContent: 'center', my: 2 }}>
                <CircularProgress size={28} />
              </Box>
            )}
            <TableContainer sx={{ maxHeight: 350 }}>
              <Table size="small" stickyHeader>
                <TableHead>
                  <TableRow>
                    <TableCell>Invoice #</TableCell>
                    <TableCell>Date</TableCell>
                    <TableCell>Customer</TableCell>
                    <TableCell align="right">Total ({symbol})</TableCell>
                    <TableCell>Status</TableCell>
                    <TableCell align="center">Select</TableCell>
                  </TableRow>
                </TableHead>
                <TableBody>
                  {sales.length === 0 && !busy ? (
                    <TableRow>
                      <TableCell colSpan={6} align="center">
                        Search for a completed sale to return items from
                      </TableCell>
                    </TableRow>
                  ) : (
                    sales.map((row) => {
                      const isChosen = sale?.id === row.id;
                      return (
                        <TableRow
                          key={row.id}
                          hover
                          selected={isChosen}
                          sx={{ cursor: 'pointer' }}
                          data-testid="return-sale-row"
                          onClick={() => void flow.chooseSale(row.id)}
                        >
                          <TableCell sx={{ ...mono, fontWeight: 700 }}>{row.invoice_number}</TableCell>
                          <TableCell>{shownDay(row.created_at)}</TableCell>
                          <TableCell>{row.customer_name || 'Walk-in'}</TableCell>
                          <TableCell align="right" sx={mono}>
                            {formatAmount(row.total)}
                          </TableCell>
                          <TableCell>
                            <Chip size="small" color="success" label={row.status} />
                          </TableCell>
                          <TableCell align="center">
                            <Button
                              size="small"
                              variant={isChosen ? 'contained' : 'outlined'}
                              onClick={(e) => {
                                e.stopPropagation();
                                void flow.chooseSale(row.id);
                              }}
                            >
                              Select
                            </Button>
                          </TableCell>
                        </TableRow>
                      );
                    })
                  )}
                </TableBody>
              </Table>
            </TableContainer>
          </Box>
        )}

        {step === 1 && sale && (
          <Box>
            <Alert severity="info" sx={{ mb: 2 }}>
              Select items to return from Invoice <b>{sale.invoice_number}</b>. Stock will be restored automatically.
            </Alert>
            <Table size="small">
              <TableHead>
                <TableRow>
                  <TableCell padding="checkbox" />
                  <TableCell>Item</TableCell>
                  <TableCell>HSN</TableCell>
                  <TableCell align="right">Sold Qty</TableCell>
                  <TableCell align="right">Already Returned</TableCell>
                  <TableCell align="right">Return Qty</TableCell>
                  <TableCell align="right">Rate ({symbol})</TableCell>
                  <TableCell align="right">Amount ({symbol})</TableCell>
                </TableRow>
              </TableHead>
              <TableBody>
                {lines.map((line, index) => {
                  const none = line.returnable_qty <= 0;
                  return (
                    <TableRow key={line.id} data-testid="return-line" sx={{ opacity: none ? 0.4 : 1 }}>
                      <TableCell padding="checkbox">
                        <Checkbox
                          checked={line.selected}
                          disabled={none}
                          onChange={(e) => flow.setLine(index, { selected: e.target.checked })}
                          slotProps={{ input: { 'aria-label': `Return ${line.product_name}` } }}
                        />
                      </TableCell>
                      <TableCell sx={nameCellSx}>{line.product_name}</TableCell>
                      <TableCell>{line.hsn_code || '-'}</TableCell>
                      <TableCell align="right">{formatQuantity(line.quantity)}</TableCell>
                      <TableCell align="right">
                        {line.already_returned > 0 ? <Chip size="small" color="warning" label={String(line.already_returned)} /> : '0'}
                      </TableCell>
                      <TableCell align="right">
                        <TextField
                          size="small"
                          type="number"
                          {...prefilledField}
                          value={line.return_qty}
                          disabled={!line.selected || none}
                          onChange={(e) => flow.setLine(index, { return_qty: returnQtyEntry(line, e.target.value) })}
                          sx={{ width: 80 }}
                          slotProps={{ htmlInput: { min: 0, max: line.returnable_qty, step: 1, 'aria-label': 'Return Qty' } }}
                        />
                      </TableCell>
                      <TableCell align="right">{formatAmount(line.unit_price)}</TableCell>
                      <TableCell align="right">
                        {line.selected && line.return_qty > 0 ? formatAmount(line.return_qty * line.unit_price) : '-'}
                      </TableCell>
                    </TableRow>
                  );
                })}
              </TableBody>
            </Table>
          </Box>
        )}

        {step === 2 && (
          <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
            <TextField select label="Reason for Return" value={reason} onChange={(e) => flow.setReason(e.target.value)} autoFocus>
              {salesReturnReasons.map((r) => (
                <MenuItem key={r} value={r}>
                  {r}
                </MenuItem>
              ))}
            </TextField>
            <TextField
              label="Additional Notes (optional)"
              multiline
              rows={3}
              value={notes}
              onChange={(e) => flow.setNotes(e.target.value)}
            />
          </Box>
        )}

        {step === 3 && sale && <ReturnReview sale={sale} reason={reason} notes={notes} preview={preview} busy={busy} symbol={symbol} />}
      </DialogContent>
      <DialogActions>
        <Button onClick={close}>Cancel</Button>
        {step >= 1 && (
          <Button onClick={flow.back} disabled={busy}>
            Back
          </Button>
        )}
        {step < 3 ? (
          <Button variant="contained" disabled={busy || !flow.canNext} onClick={flow.next}>
            Next
          </Button>
        ) : (
          <Button
            ref={mainButtonRef}
            variant="contained"
            color="warning"
            disabled={!flow.canProcess}
            onClick={() => void flow.processReturn()}
            startIcon={busy ? <CircularProgress size={16} color="inherit" /> : undefined}
          >
            Process Return
          </Button>
        )}
      </DialogActions>
    </Dialog>
  );
}
