// Parked bills: the strip above the grid, the dialog that holds the cart under a label,
// and the list of held bills to resume or delete.

import { useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
import Badge from '@mui/material/Badge';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import IconButton from '@mui/material/IconButton';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemText from '@mui/material/ListItemText';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import DeleteIcon from '@mui/icons-material/Delete';
import PauseCircleIcon from '@mui/icons-material/PauseCircle';
import { rejectionText } from '../shell/errors';
import { prefilledField } from '../shell/prefilled';
import { heldBillCaption, type HeldBill } from './billingRules';

export function HeldBillStrip({
  bills,
  onOpenList,
  onResume,
  onDelete,
}: {
  bills: HeldBill[];
  onOpenList: () => void;
  onResume: (bill: HeldBill) => void;
  onDelete: (bill: HeldBill) => void;
}) {
  if (bills.length === 0) return null;
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, flexWrap: 'wrap' }} data-testid="held-strip">
      <Badge badgeContent={bills.length} color="warning">
        <Button size="small" variant="outlined" startIcon={<PauseCircleIcon />} onClick={onOpenList}>
          Held Bills
        </Button>
      </Badge>
      {bills.slice(0, 3).map((bill) => (
        <Chip key={bill.id} label={bill.label} onClick={() => onResume(bill)} onDelete={() => onDelete(bill)} data-testid="held-chip" />
      ))}
    </Box>
  );
}

export function HoldDialog({
  open,
  heldCount,
  onCancel,
  onHold,
}: {
  open: boolean;
  heldCount: number;
  onCancel: () => void;
  /** Holds the cart under the label; rejects with the command's error. */
  onHold: (label: string) => Promise<void>;
}) {
  const [label, setLabel] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  // The label is filled as the dialog opens, not when the list changes under it: set
  // while rendering the opening, so the first frame already shows it.
  const [shownOpen, setShownOpen] = useState(false);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) {
      setLabel(`Bill #${heldCount + 1}`);
      setError('');
    }
  }

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setError('');
    try {
      await onHold(label);
    } catch (reason) {
      setError(rejectionText(reason, 'Could not hold the bill.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onClose={() => !busy && onCancel()} maxWidth="xs" fullWidth>
      <form onSubmit={submit}>
        <DialogTitle>Hold Bill</DialogTitle>
        <DialogContent sx={{ pt: '8px !important', display: 'flex', flexDirection: 'column', gap: 2 }}>
          {error && <Alert severity="error">{error}</Alert>}
          <TextField
            label="Bill Label"
            placeholder="e.g. Table 5, Customer Name"
            autoFocus
            {...prefilledField}
            fullWidth
            size="small"
            value={label}
            onChange={(event) => setLabel(event.target.value)}
          />
        </DialogContent>
        <DialogActions>
          <Button onClick={onCancel} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" variant="contained" disabled={busy}>
            Hold Bill
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}

export function HeldBillsDialog({
  open,
  bills,
  onClose,
  onResume,
  onDelete,
}: {
  open: boolean;
  bills: HeldBill[];
  onClose: () => void;
  onResume: (bill: HeldBill) => void;
  onDelete: (bill: HeldBill) => void;
}) {
  return (
    <Dialog open={open} onClose={onClose} maxWidth="xs" fullWidth>
      <DialogTitle>Held Bills ({bills.length})</DialogTitle>
      <DialogContent>
        {bills.length === 0 ? (
          <Typography color="text.secondary">No held bills</Typography>
        ) : (
          <List dense data-testid="held-list">
            {bills.map((bill) => (
              <ListItem
                key={bill.id}
                disablePadding
                secondaryAction={
                  <IconButton edge="end" aria-label={`Delete ${bill.label}`} onClick={() => onDelete(bill)}>
                    <DeleteIcon />
                  </IconButton>
                }
              >
                <ListItemButton onClick={() => onResume(bill)}>
                  <ListItemText primary={bill.label} secondary={heldBillCaption(bill)} />
                </ListItemButton>
              </ListItem>
            ))}
          </List>
        )}
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Close</Button>
      </DialogActions>
    </Dialog>
  );
}
