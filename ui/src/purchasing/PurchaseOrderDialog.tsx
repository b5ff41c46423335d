// Raising a purchase order, or editing one that is still a draft or sent: vendor,
// expected delivery date, notes and the order's lines, saved as a draft or sent.
import { useEffect, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { DateInput } from '../shell/DateField';
import { rejectionText } from '../shell/errors';
import { LineTable } from './LineTable';
import { lineTotals } from './lineRules';
import { canSaveOrder, orderDraft, orderRequest, type OrderDraft, type OrderSaveStatus } from './orderRules';
import type { PurchaseOrder } from '../shell/records';
import { RefusalNote } from '../shell/widgets';
import { VendorSelect } from './VendorSelect';

export interface PurchaseOrderDialogProps {
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
  editOrder?: PurchaseOrder | null;
}

export function PurchaseOrderDialog({ open, onClose, onSaved, editOrder }: PurchaseOrderDialogProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const [draft, setDraft] = useState<OrderDraft>(() => orderDraft(editOrder));
  const [saving, setSaving] = useState<OrderSaveStatus | null>(null);
  const [refusal, setRefusal] = useState('');

  useEffect(() => {
    if (!open) return;
    setDraft(orderDraft(editOrder));
    setRefusal('');
  }, [open, editOrder]);

  const save = async (status: OrderSaveStatus) => {
    if (saving || !user) return;
    const request = orderRequest(draft, user.id, status);
    if (!request) return;
    setSaving(status);
    setRefusal('');
    try {
      if (editOrder) await api.purchaseOrders.update(editOrder.id, request);
      else await api.purchaseOrders.create(request);
      onSaved();
      onClose();
    } catch (reason) {
      setRefusal(rejectionText(reason, 'Could not save this purchase order.'));
    } finally {
      setSaving(null);
    }
  };

  // Enter saves a draft: sending is always a button's choice.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void save('draft');
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth={false} fullWidth sx={{ '& .MuiDialog-paper': { maxWidth: 1200 } }}>
      <form onSubmit={submit} noValidate>
        <DialogTitle>{editOrder ? 'Edit Purchase Order' : 'New Purchase Order'}</DialogTitle>
        <DialogContent>
          <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr 1fr', gap: 2, pt: 1, mb: 2 }}>
            <VendorSelect
              value={draft.vendor}
              onChange={(vendor) => setDraft((d) => ({ ...d, vendor }))}
              emptyLabel="Select vendor..."
              autoFocus
            />
            <DateInput
              label="Expected Delivery Date"
              fullWidth
              value={draft.expectedDate}
              onChange={(expectedDate) => setDraft((d) => ({ ...d, expectedDate }))}
            />
            <TextField label="Notes" value={draft.notes} onChange={(e) => setDraft((d) => ({ ...d, notes: e.target.value }))} />
          </Box>
          <LineTable
            lines={draft.lines}
            onChange={(lines) => setDraft((d) => ({ ...d, lines }))}
            totals={lineTotals(draft.lines)}
            currencySymbol={settings.currency_symbol ?? ''}
            removeLast={false}
          />
        </DialogContent>
        <RefusalNote text={refusal} />
        <DialogActions>
          <Button onClick={onClose}>Cancel</Button>
          <Button
            type="submit"
            variant="outlined"
            disabled={!canSaveOrder(draft, 'draft') || (saving !== null && saving !== 'draft')}
            loading={saving === 'draft'}
          >
            Save as Draft
          </Button>
          <Button
            variant="contained"
            disabled={!canSaveOrder(draft, 'sent') || (saving !== null && saving !== 'sent')}
            loading={saving === 'sent'}
            onClick={() => void save('sent')}
          >
            Save &amp; Send
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}
