// The order-taking dialog: choose a table, pick dishes by name or code with a
// quantity ("2x tea"), save the round, take sent dishes off the bill with a reason, or
// go on to settle. Its state and calls are `useTableOrder`'s.

import { type KeyboardEvent } from 'react';
import Alert from '@mui/material/Alert';
import Autocomplete from '@mui/material/Autocomplete';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import IconButton from '@mui/material/IconButton';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import CloseIcon from '@mui/icons-material/Close';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutlined';
import RemoveIcon from '@mui/icons-material/Remove';
import RemoveCircleOutlineIcon from '@mui/icons-material/BlockOutlined';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { formatQuantity } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { ReadFailure } from '../shell/ReadFailure';
import type { TableOrderItem } from '../shell/records';
import { nameCellSx } from '../shell/theme';
import { cleanQuantityText, lineState, rupees, type TypeAhead } from './orderRules';
import type { SettleTarget } from './types';
import { useTableOrder } from './useTableOrder';
import { VoidDialog } from './VoidDialog';

export interface TableOrderDialogProps {
  open: boolean;
  /** The table the dialog opens on; none when opened by F2. */
  tableId: number | null;
  /** Keys typed since the dialog was asked for; kept while `listening`. */
  typeAhead: TypeAhead;
  onClose: () => void;
  onSaved: () => void;
  onSettle: (target: SettleTarget) => void;
}

const mono = { typography: 'mono', fontSize: '0.75rem' };

export default function TableOrderDialog(props: TableOrderDialogProps) {
  const { open, onClose } = props;
  const { order, state, figures, tableRef, dishRef, quantityRef } = useTableOrder(props);
  const { tables, tableId, lines, busy, error, orderId, picked, search, quantityText } = state;
  const { table, current, options, total, canSave, dishHelp, emptyText } = figures;

  const onKeyDown = (event: KeyboardEvent) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') {
      event.preventDefault();
      event.stopPropagation();
      void order.save();
    }
  };

  return (
    <Dialog open={open} onClose={order.closeByAccident} maxWidth="md" fullWidth onKeyDown={onKeyDown}>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        <span data-testid="order-title">{orderId !== null ? 'Running order' : 'New order'}</span>
        {table?.name && <Chip size="small" color="primary" label={'Table ' + table.name} />}
        <Box sx={{ flexGrow: 1 }} />
        <IconButton aria-label="Close" onClick={onClose} disabled={busy}>
          <CloseIcon />
        </IconButton>
      </DialogTitle>
      <DialogContent>
        {state.tablesFailure && (
          <ReadFailure text={state.tablesFailure} onRetry={() => void order.retryTables()} testId="order-read-failure" />
        )}
        {error && (
          <Alert severity="error" sx={{ mb: 2 }} data-testid="order-error">
            {error}
          </Alert>
        )}
        <Box sx={{ display: 'flex', gap: 1, alignItems: 'center', mb: 2, pt: 1 }}>
          <Autocomplete
            sx={{ width: 200 }}
            options={tables}
            value={table}
            inputValue={state.tableText}
            onInputChange={(_, text) => order.setTableText(text)}
            open={state.tableListOpen}
            onOpen={() => order.setTableListOpen(true)}
            onClose={() => order.setTableListOpen(false)}
            getOptionLabel={(t) => t.name}
            isOptionEqualToValue={(a, b) => a.id === b.id}
            autoHighlight
            autoSelect
            selectOnFocus
            handleHomeEndKeys
            onChange={(_, chosen) => order.chooseTable(chosen ? chosen.id : null)}
            noOptionsText={state.tablesFailure || 'No options'}
            renderInput={(params) => <TextField {...params} label="Table" placeholder="No." inputRef={tableRef} />}
          />
          <Autocomplete
            sx={{ flexGrow: 1 }}
            options={options}
            filterOptions={(list) => list}
            value={null}
            inputValue={search}
            onInputChange={(_, text, why) => {
              if (why === 'reset') return;
              order.typeSearch(text);
            }}
            onHighlightChange={(_, dish) => order.moveTo(dish)}
            getOptionLabel={(d) => d.name}
            isOptionEqualToValue={(a, b) => a.id === b.id}
            autoHighlight
            clearOnBlur={false}
            open={state.dishListOpen}
            loading={!current}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
              (event as typeof event & { defaultMuiPrevented?: boolean }).defaultMuiPrevented = true;
              event.preventDefault();
              void order.enterDish();
            }}
            // The list covers the field's helper text, so it says the reason too.
            noOptionsText={figures.noDishes}
            onOpen={() => order.setDishListOpen(true)}
            onClose={() => order.setDishListOpen(false)}
            disabled={!canSave}
            onChange={(_, chosen) => order.choose(chosen)}
            renderOption={(props, d) => {
              const { key, ...rest } = props as typeof props & { key: string };
              return (
                <li key={key} {...rest}>
                  <Box sx={{ display: 'flex', width: '100%', gap: 1, alignItems: 'baseline' }}>
                    <span>{d.name}</span>
                    {d.item_code && (
                      <Typography component="span" sx={mono} color="text.secondary">
                        {d.item_code}
                      </Typography>
                    )}
                    <Box sx={{ flexGrow: 1 }} />
                    <span>{rupees(d.price)}</span>
                  </Box>
                </li>
              );
            }}
            renderInput={(params) => (
              <TextField
                {...params}
                label="Dish name or code"
                placeholder={tableId !== null ? 'Type and press Enter' : 'Choose a table first'}
                inputRef={dishRef}
                error={dishHelp !== ''}
                helperText={dishHelp || undefined}
              />
            )}
          />
          <TextField
            label="Qty"
            sx={{ width: 88 }}
            value={quantityText}
            inputRef={quantityRef}
            slotProps={{ htmlInput: { inputMode: 'numeric', style: { textAlign: 'center' } } }}
            // Prefilled with 1: its text is selected as it takes the focus, so a typed quantity replaces it.
            {...prefilledField}
            onChange={(event) => order.setQuantityText(cleanQuantityText(event.target.value))}
            onKeyDown={(event) => {
              if (event.key !== 'Enter') return;
              event.preventDefault();
              order.addPicked();
            }}
          />
          <Button variant="outlined" startIcon={<AddIcon />} disabled={!picked} onClick={order.addPicked}>
            Add
          </Button>
        </Box>

        <Box sx={{ maxHeight: '45vh', overflowY: 'auto' }}>
          {lines.length === 0 ? (
            <Typography color="text.secondary" sx={{ py: 3, textAlign: 'center' }}>
              {emptyText}
            </Typography>
          ) : (
            <Table size="small" data-testid="order-lines">
              <TableHead>
                <TableRow>
                  <TableCell>Item</TableCell>
                  <TableCell sx={{ width: 140 }} align="center">
                    Qty
                  </TableCell>
                  <TableCell sx={{ width: 110 }} align="right">
                    Amount
                  </TableCell>
                  <TableCell sx={{ width: 48 }} />
                </TableRow>
              </TableHead>
              <TableBody>
                {lines.map((line, index) => {
                  const state = lineState(line);
                  const voided = state === 'voided';
                  return (
                    <TableRow key={'id' in line ? `id-${line.id}` : `new-${line.product_id}-${index}`} data-state={state}>
                      <TableCell sx={nameCellSx}>
                        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, minWidth: 0 }}>
                          <Typography
                            component="span"
                            sx={{
                              fontWeight: 600,
                              textDecoration: voided ? 'line-through' : 'none',
                              color: voided ? 'text.disabled' : 'inherit',
                            }}
                          >
                            {line.name}
                          </Typography>
                          {line.kot_number != null && <Chip size="small" variant="outlined" label={'KOT ' + line.kot_number} />}
                        </Box>
                        {voided ? (
                          <Typography variant="caption" color="error">
                            Off the bill — {(line as TableOrderItem).void_reason}
                          </Typography>
                        ) : (
                          line.code && (
                            <Typography sx={mono} color="text.secondary">
                              {line.code}
                            </Typography>
                          )
                        )}
                      </TableCell>
                      <TableCell align="center">
                        <IconButton
                          size="small"
                          aria-label="Less"
                          disabled={state !== 'pending' || busy}
                          onClick={() => order.changeLine(index, -1)}
                        >
                          <RemoveIcon fontSize="small" />
                        </IconButton>
                        <span>{formatQuantity(line.quantity)}</span>
                        <IconButton
                          size="small"
                          aria-label="More"
                          disabled={state !== 'pending' || busy}
                          onClick={() => order.changeLine(index, 1)}
                        >
                          <AddIcon fontSize="small" />
                        </IconButton>
                      </TableCell>
                      <TableCell align="right">{rupees(line.price * line.quantity)}</TableCell>
                      <TableCell>
                        {state === 'sent' ? (
                          <IconButton
                            size="small"
                            title="Take off the bill (needs a reason)"
                            disabled={busy}
                            onClick={() => order.askVoid(line as TableOrderItem)}
                          >
                            <RemoveCircleOutlineIcon fontSize="small" />
                          </IconButton>
                        ) : (
                          <IconButton size="small" title="Remove" disabled={voided || busy} onClick={() => order.removeLine(index)}>
                            <DeleteOutlineIcon fontSize="small" />
                          </IconButton>
                        )}
                      </TableCell>
                    </TableRow>
                  );
                })}
              </TableBody>
            </Table>
          )}
        </Box>
        <Typography sx={{ mt: 2, textAlign: 'right', fontWeight: 700 }} data-testid="order-total">
          Total {rupees(total)}
        </Typography>
      </DialogContent>
      <DialogActions>
        <Button variant="outlined" color="success" disabled={!figures.canSettle} onClick={() => void order.settle()}>
          Settle
        </Button>
        <Box sx={{ flexGrow: 1 }} />
        <Button onClick={onClose} disabled={busy}>
          Cancel
        </Button>
        <Button variant="contained" disabled={busy || !canSave} onClick={() => void order.save()} data-testid="order-save">
          {figures.saveCaption}
        </Button>
      </DialogActions>
      <VoidDialog
        item={state.voiding}
        busy={busy}
        title="Take off the bill"
        message={
          <>
            <b>{state.voiding?.name}</b> has already gone to the kitchen, so it stays on the order as a record — it simply will not be
            charged. Say why, so the day still balances.
          </>
        }
        placeholder="Guest sent it back — undercooked"
        onCancel={order.cancelVoid}
        onConfirm={(reason) => void order.takeOff(reason)}
      />
      <ConfirmDialog
        open={state.askDiscard}
        title="Discard the unsaved items?"
        message="The dishes added since this table was opened have not been saved."
        cancelLabel="Keep them"
        confirmLabel="Discard"
        confirmColor="error"
        onCancel={() => order.setAskDiscard(false)}
        onConfirm={() => {
          order.setAskDiscard(false);
          onClose();
        }}
      />
    </Dialog>
  );
}
