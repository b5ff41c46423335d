// The narrow sub-dialog that takes one line off the bill with a reason of at least
// three characters.

import { useEffect, useState, type ReactNode } from 'react';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';

export interface VoidDialogProps {
  /** The line being taken off; the dialog is open while there is one. */
  item: { id: number; name: string } | null;
  busy: boolean;
  title: string;
  message: ReactNode;
  placeholder: string;
  onCancel: () => void;
  onConfirm: (reason: string) => void;
}

/** A reason is long enough at three characters after trimming. */
export function reasonIsEnough(reason: string): boolean {
  return new TextEncoder().encode(reason.trim()).length >= 3;
}

export function VoidDialog({ item, busy, title, message, placeholder, onCancel, onConfirm }: VoidDialogProps) {
  const [reason, setReason] = useState('');
  useEffect(() => setReason(''), [item]);
  const ready = !busy && reasonIsEnough(reason);
  return (
    <Dialog open={item !== null} onClose={() => !busy && onCancel()} maxWidth="xs" fullWidth>
      <DialogTitle>{title}</DialogTitle>
      <DialogContent>
        <Typography variant="body2" sx={{ mb: 2 }}>
          {message}
        </Typography>
        <TextField
          autoFocus
          fullWidth
          label="Reason"
          placeholder={placeholder}
          value={reason}
          onChange={(event) => setReason(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && ready) {
              event.preventDefault();
              event.stopPropagation();
              onConfirm(reason.trim());
            }
          }}
        />
      </DialogContent>
      <DialogActions>
        <Button onClick={onCancel} disabled={busy}>
          Keep it
        </Button>
        <Button variant="contained" color="error" disabled={!ready} onClick={() => onConfirm(reason.trim())}>
          Take it off
        </Button>
      </DialogActions>
    </Dialog>
  );
}
