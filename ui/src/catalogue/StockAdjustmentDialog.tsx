// A stock adjustment by hand: the type, the signed quantity and a reason, written to
// the product's stock and the movement ledger in one step.

import { useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useAuth } from '../accounts';
import { api } from '../shell/api';
import { formatQuantity } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { ADJUSTMENT_TYPES, adjustableQuantity, stockAdjustment } from './inventoryRules';
import type { StockLevel } from '../shell/records';

export type AdjustedProduct = Pick<StockLevel, 'id' | 'name' | 'stock_quantity' | 'unit' | 'low_stock_threshold'>;

export interface AdjustmentValues {
  type: string;
  quantity: string;
  reason: string;
}

export interface StockAdjustmentDialogProps {
  open: boolean;
  product: AdjustedProduct | null;
  values: AdjustmentValues;
  onValues: (values: AdjustmentValues) => void;
  onClose: () => void;
  /** After the adjustment is stored: the caller closes, clears and reloads. */
  onApplied: () => void;
}

export function StockAdjustmentDialog({ open, product, values, onValues, onClose, onApplied }: StockAdjustmentDialogProps) {
  const { user } = useAuth();
  const [applying, setApplying] = useState(false);
  const canApply = product !== null && adjustableQuantity(values.quantity) && !applying;

  const apply = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canApply || !product || !user) return;
    const data = stockAdjustment(product.id, values.type, values.quantity, values.reason, user.id);
    if (!data) return;
    setApplying(true);
    try {
      // A refusal stays open and goes to the page's record of errors.
      await api.inventory.adjust(data);
    } finally {
      setApplying(false);
    }
    onApplied();
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="xs" fullWidth>
      <form noValidate onSubmit={(event) => void apply(event)}>
        <DialogTitle>Stock Adjustment</DialogTitle>
        <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          {product ? (
            <Box sx={{ p: 1.5, bgcolor: 'action.hover', borderRadius: 1 }} data-testid="adjust-product">
              <Typography sx={{ fontWeight: 600 }}>{product.name}</Typography>
              <Typography variant="body2" color="textSecondary">
                {'Current: '}
                <b>{`${formatQuantity(product.stock_quantity)} ${product.unit}`}</b>
                {` | Alert at: ${formatQuantity(product.low_stock_threshold)}`}
              </Typography>
            </Box>
          ) : (
            <Typography variant="body2" color="textSecondary">
              Select a product from the Stock Levels tab to adjust, or use the quick-adjust buttons.
            </Typography>
          )}
          <TextField select label="Type" value={values.type} onChange={(e) => onValues({ ...values, type: e.target.value })}>
            {ADJUSTMENT_TYPES.map((t) => (
              <MenuItem key={t.value} value={t.value}>
                {t.label}
              </MenuItem>
            ))}
          </TextField>
          <TextField
            label="Quantity"
            type="number"
            autoFocus
            {...prefilledField}
            value={values.quantity}
            helperText={values.type === 'adjustment' ? 'Negative to reduce' : 'Quantity to add'}
            onChange={(e) => onValues({ ...values, quantity: e.target.value })}
          />
          <TextField label="Reason (optional)" value={values.reason} onChange={(e) => onValues({ ...values, reason: e.target.value })} />
        </DialogContent>
        <DialogActions>
          <Button onClick={onClose}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={!canApply}>
            {applying ? 'Applying...' : 'Apply'}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}
