// The New Purchase dialog: vendor (or walk-in), notes and the bill's lines. The page
// holds what is typed, so Cancel keeps new lines for the next New Purchase; closing over
// lines typed into asks first whether to discard them, as the order dialog does.
import { useEffect, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { rejectionText } from '../shell/errors';
import { useAskBeforeLeaving } from '../shell/useAskBeforeLeaving';
import { LineTable } from './LineTable';
import { canSaveLines, hasTypedLines, lineTotals } from './lineRules';
import type { PurchaseDraft } from './purchaseRules';
import { RefusalNote } from '../shell/widgets';
import { VendorSelect } from './VendorSelect';

export interface PurchaseDialogProps {
  open: boolean;
  draft: PurchaseDraft;
  onDraftChange: (draft: PurchaseDraft) => void;
  currencySymbol: string;
  onCancel: () => void;
  /** Closes the dialog and forgets what was typed into it. */
  onDiscard: () => void;
  /** Records the purchase; a rejection keeps the dialog open with the command's text. */
  onSave: () => Promise<void>;
}

export function PurchaseDialog({ open, draft, onDraftChange, currencySymbol, onCancel, onDiscard, onSave }: PurchaseDialogProps) {
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState('');
  const [askDiscard, setAskDiscard] = useState(false);
  const canSave = canSaveLines(draft.lines);
  const typed = open && hasTypedLines(draft.lines);

  // Each opening starts without the note of an earlier refusal.
  useEffect(() => {
    if (open) setRefusal('');
  }, [open]);

  // A reload or a closed tab would drop the typed lines: the browser asks first.
  useAskBeforeLeaving(typed);

  /** Escape, a click beside the dialog and Cancel ask before typed lines are dropped. */
  const close = () => {
    if (saving) return;
    if (typed) setAskDiscard(true);
    else onCancel();
  };

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (saving || !canSave) return;
    setSaving(true);
    setRefusal('');
    try {
      await onSave();
    } catch (reason) {
      setRefusal(rejectionText(reason, 'Could not save this purchase.'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog open={open} onClose={close} maxWidth="lg" fullWidth>
      <form onSubmit={(e) => void save(e)} noValidate>
        <DialogTitle>New Purchase</DialogTitle>
        <DialogContent>
          <Box sx={{ display: 'flex', gap: 2, pt: 1, mb: 2 }}>
            <VendorSelect value={draft.vendor} onChange={(vendor) => onDraftChange({ ...draft, vendor })} emptyLabel="Walk-in" autoFocus />
            <TextField label="Notes" fullWidth value={draft.notes} onChange={(e) => onDraftChange({ ...draft, notes: e.target.value })} />
          </Box>
          <LineTable
            lines={draft.lines}
            onChange={(lines) => onDraftChange({ ...draft, lines })}
            totals={lineTotals(draft.lines)}
            currencySymbol={currencySymbol}
            removeLast
          />
        </DialogContent>
        <RefusalNote text={refusal} />
        <DialogActions>
          <Button onClick={close}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={!canSave} loading={saving}>
            Save Purchase
          </Button>
        </DialogActions>
      </form>
      <ConfirmDialog
        open={askDiscard}
        title="Discard the unsaved items?"
        message="The lines typed into this purchase have not been saved."
        cancelLabel="Keep them"
        confirmLabel="Discard"
        confirmColor="error"
        onCancel={() => setAskDiscard(false)}
        onConfirm={() => {
          setAskDiscard(false);
          onDiscard();
        }}
      />
    </Dialog>
  );
}
