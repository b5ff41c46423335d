// The order-taking dialog: choose a table, pick dishes by name or code with a
// quantity ("2x tea"), save the round (printing its kitchen ticket when tickets
// are on), take sent dishes off the bill with a reason, or go on to settle.
// Keys typed while the dialog is not ready for them (it is mounting, loading its
// tables or reading the chosen table's order) are kept by the provider and played
// into the fields once it is, so a quick waiter's "T1", Enter, "2 biry", Enter lands.
// The dish field asks the catalogue for the first matches of what is typed; an Enter
// typed before they are there waits for them the same way. Enter in the dish field is
// decided against the text typed and the dishes found for it, never against a highlight
// still to come, so an Enter pressed while a dish is offered adds it however slow the
// machine; a text that finds no dish is named under the field.

import { useCallback, useEffect, useEffectEvent, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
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
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { rejectionText } from '../shell/errors';
import {
  addDish,
  changeQuantity,
  cleanQuantityText,
  DISH_OPTIONS,
  dishNotFoundText,
  dishOnEnter,
  findDishes,
  effectiveLines,
  hasUnsavedLines,
  lineState,
  pendingLines,
  prefixProblem,
  quantityOfText,
  quantityOnChoosing,
  rupees,
  runningTotal,
  saveCaption,
  typeDishes,
  typeTable,
  type Dish,
  type DishTyping,
  type MovedTo,
  type ScreenLine,
  type TypeAhead,
} from './orderRules';
import { fireOrdersChanged } from '../shell/settle';
import { printKitchenTicket } from './printouts';
import type { SettleTarget } from './types';
import type { RestaurantTable, TableOrderItem } from '../shell/records';
import { VoidDialog } from './VoidDialog';
import { formatQuantity } from '../shell/format';
import { nameCellSx } from '../shell/theme';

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

/** How long the typing pauses before the dish field asks the catalogue. */
const SEARCH_QUIET_MS = 150;

/** The catalogue's first saleable products (raw materials left out) matching a text. */
const searchDishes = (text: string): Promise<Dish[]> =>
  api.products.getAll({ is_raw_material: false, search: text === '' ? undefined : text, limit: DISH_OPTIONS });

export default function TableOrderDialog({ open, tableId: initialTable, typeAhead, onClose, onSaved, onSettle }: TableOrderDialogProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const kotEnabled = settings.kot_enabled === 'true';

  const [tables, setTables] = useState<RestaurantTable[]>([]);
  // The dishes offered and the text they were found for.
  const [found, setFound] = useState<{ text: string; dishes: Dish[] } | null>(null);
  // Answered (or failed) once; keys typed before are kept until then.
  const [loaded, setLoaded] = useState(false);
  const [tableId, setTableId] = useState<number | null>(initialTable);
  const [tableText, setTableText] = useState('');
  // The lists are open when kept keys were played in, so the next Enter chooses.
  const [tableListOpen, setTableListOpen] = useState(false);
  const [dishListOpen, setDishListOpen] = useState(false);
  const [lines, setLines] = useState<ScreenLine[]>([]);
  // The lines as read: what differs from them is not saved yet.
  const [readLines, setReadLines] = useState<ScreenLine[]>([]);
  const [askDiscard, setAskDiscard] = useState(false);
  const [orderId, setOrderId] = useState<number | null>(null);
  // Set when the chosen table's order could not be read: nothing may be saved over it.
  const [readFailed, setReadFailed] = useState(false);
  // Set while the chosen table's order is being read: a save then would replace the
  // order's pending lines with only what was typed meanwhile. It is set in the same
  // update as the choice, so no frame shows a chosen table that can be saved unread.
  const [reading, setReading] = useState(initialTable !== null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [quantityText, setQuantityText] = useState('1');
  const [search, setSearch] = useState('');
  const [picked, setPicked] = useState<Dish | null>(null);
  // The text an Enter found no dish for, named under the dish field until it is edited.
  const [missed, setMissed] = useState('');
  // The dish option moved to by the arrow keys or the pointer, on the text it was moved on.
  const movedTo = useRef<MovedTo | null>(null);
  const [voiding, setVoiding] = useState<TableOrderItem | null>(null);

  const tableRef = useRef<HTMLInputElement | null>(null);
  const dishRef = useRef<HTMLInputElement | null>(null);
  const quantityRef = useRef<HTMLInputElement | null>(null);
  const readSeq = useRef(0);
  const searchSeq = useRef(0);
  const replaying = useRef(false);

  useEffect(() => {
    setError('');
    let current = true;
    api.tables.getAll().then(
      (tableList) => {
        if (!current) return;
        setTables(tableList);
        setLoaded(true);
      },
      () => {
        if (!current) return;
        setTables([]);
        setLoaded(true);
      },
    );
    return () => {
      current = false;
    };
  }, []);

  const focusDish = () => setTimeout(() => dishRef.current?.focus(), 0);

  /** Shows the chosen table's open order; an answer for an earlier choice is dropped. */
  const readTable = useCallback((id: number | null) => {
    const seq = ++readSeq.current;
    setLines([]);
    setReadLines([]);
    setOrderId(null);
    setReadFailed(false);
    setReading(id !== null);
    if (id === null) return Promise.resolve();
    return api.tableOrders.forTable(id).then(
      (reply) => {
        if (seq !== readSeq.current) return;
        setReading(false);
        const order = reply;
        if (order) {
          setOrderId(order.id);
          setLines(order.items);
          setReadLines(order.items);
        }
      },
      (reason: unknown) => {
        if (seq !== readSeq.current) return;
        setReading(false);
        setReadFailed(true);
        setError(rejectionText(reason, "Could not read this table's order."));
      },
    );
  }, []);

  const chooseTable = (id: number | null) => {
    // Keys typed while the table's order is read are kept for the dish field.
    typeAhead.listening = true;
    setTableId(id);
    void readTable(id);
  };

  useEffect(() => {
    if (initialTable !== null) void readTable(initialTable);
  }, [initialTable, readTable]);

  useEffect(() => {
    if (initialTable === null) setTimeout(() => tableRef.current?.focus(), 0);
  }, [initialTable]);

  // The first matches of what is typed, asked once the typing pauses (at once for an
  // empty field); an answer for an earlier text is dropped.
  useEffect(() => {
    const asked = ++searchSeq.current;
    const timer = setTimeout(
      () => {
        findDishes(search, searchDishes).then(
          (dishes) => {
            if (asked === searchSeq.current) setFound({ text: search, dishes });
          },
          (reason: unknown) => {
            if (asked !== searchSeq.current) return;
            setFound({ text: search, dishes: [] });
            setError(rejectionText(reason, 'Could not search the dishes.'));
          },
        );
      },
      search.trim() === '' ? 0 : SEARCH_QUIET_MS,
    );
    return () => clearTimeout(timer);
  }, [search]);

  /** The dishes a text offers: those on screen when they are for it, else the catalogue's answer. */
  const dishesFor = (text: string): Promise<Dish[]> =>
    found && found.text === text ? Promise.resolve(found.dishes) : findDishes(text, searchDishes);

  /**
   * Plays kept keys into the dish and quantity fields. An Enter waits for the dishes its
   * text offers; keys typed meanwhile are kept too and played after it. The fields and
   * the focus then change in one commit.
   */
  const replayDishKeys = (keys: string[]) => {
    const inQuantity = document.activeElement !== null && document.activeElement === quantityRef.current;
    const start: DishTyping = {
      lines,
      search,
      quantityText,
      picked,
      focus: inQuantity ? 'quantity' : 'dish',
      quantitySelected: false,
      missed,
    };
    if (replaying.current) {
      typeAhead.keys.unshift(...keys);
      return;
    }
    const commit = (typed: DishTyping, typedAny: boolean) => {
      typeAhead.listening = false;
      if (typedAny) {
        setLines(typed.lines);
        setSearch(typed.search);
        setQuantityText(typed.quantityText);
        setPicked(typed.picked);
        setMissed(typed.missed);
      }
      if (typed.focus === 'dish') {
        dishRef.current?.focus();
        if (typedAny) setDishListOpen(typed.search !== '' && typed.missed === '');
      } else {
        const field = quantityRef.current;
        field?.focus();
        // The field selects its text as it takes the focus; digits already played into it stay typed.
        if (field && !typed.quantitySelected) field.setSelectionRange(field.value.length, field.value.length);
      }
    };
    if (!keys.includes('Enter')) {
      // Nothing to wait for: played at once.
      void typeDishes(start, keys, () => Promise.resolve([])).then((typed) => commit(typed, keys.length > 0));
      return;
    }
    replaying.current = true;
    typeAhead.listening = true;
    void (async () => {
      let typed = start;
      try {
        for (let pending = keys; pending.length > 0; pending = typeAhead.keys.splice(0)) {
          typed = await typeDishes(typed, pending, dishesFor);
        }
      } catch (reason) {
        setError(rejectionText(reason, 'Could not search the dishes.'));
      } finally {
        replaying.current = false;
        commit(typed, true);
      }
    })();
  };

  // Once the dialog is ready for the field the next key goes to, the kept keys are
  // played into the fields and the focus moves there, in one commit: no key typed
  // meanwhile can fall between the kept ones and the field. Only readiness starts this;
  // the fields' own state is read as it stands then.
  const playKeptKeys = useEffectEvent(() => {
    const keys = typeAhead.keys.splice(0);
    if (tableId === null) {
      const typed = typeTable(tableText, keys, tables);
      if (typed.chosen) {
        typeAhead.keys.unshift(...typed.rest);
        setTableText(typed.text);
        chooseTable(typed.chosen.id);
        return;
      }
      typeAhead.listening = false;
      tableRef.current?.focus();
      if (keys.length > 0) {
        setTableText(typed.text);
        setTableListOpen(typed.text !== '');
      }
      return;
    }
    if (readFailed) {
      typeAhead.listening = false;
      return;
    }
    replayDishKeys(keys);
  });
  useLayoutEffect(() => {
    if (loaded && !reading) playKeptKeys();
  }, [loaded, reading, tableId, readFailed]);

  const table = tables.find((t) => t.id === tableId) ?? null;
  const effective = useMemo(() => effectiveLines(lines, picked, quantityText), [lines, picked, quantityText]);
  const current = found !== null && found.text === search;
  const options = current ? found.dishes : [];
  const total = runningTotal(effective);
  const canSave = tableId !== null && !readFailed && !reading;
  const unsaved = hasUnsavedLines(readLines, effective);
  const dishProblem = current ? prefixProblem(found.dishes, search) : '';
  const dishHelp = dishProblem || (missed !== '' ? dishNotFoundText(missed) : '');

  // A reload or a closed tab would drop them: the browser asks first.
  useEffect(() => {
    if (!unsaved) return;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [unsaved]);

  /** Escape and a click beside the dialog ask before unsaved lines are dropped. */
  const closeByAccident = () => {
    if (busy) return;
    if (unsaved) setAskDiscard(true);
    else onClose();
  };

  const add = (dish: Dish, quantity: number) => {
    setLines((current) => addDish(current, dish, quantity));
    setQuantityText('1');
    setSearch('');
    setPicked(null);
    setMissed('');
    focusDish();
  };

  /**
   * Enter in the dish field. Before the dishes of the text are there it waits for them;
   * once they are, it takes the option moved to on this text, else the first one
   * offered, or names the text when none is. Never MUI's own highlight, which follows
   * the options only after a later effect.
   */
  const enterDish = () => {
    if (!current) {
      replayDishKeys(['Enter']);
      return;
    }
    if (search.trim() === '' && !dishListOpen) return;
    const dish = dishOnEnter(options, search, movedTo.current);
    setDishListOpen(false);
    if (dish) choose(dish);
    else if (search.trim() !== '') setMissed(search.trim());
  };

  const choose = (dish: Dish | null) => {
    if (!dish) return;
    const quantity = quantityOnChoosing(dish, search);
    if (quantity !== null) {
      add(dish, quantity);
      return;
    }
    setPicked(dish);
    setTimeout(() => {
      quantityRef.current?.focus();
      quantityRef.current?.select();
    }, 0);
  };

  /** Saves the pending lines and, with tickets on, sends and prints the round. Answers the order id. */
  const saveRound = async (): Promise<number> => {
    const pending = pendingLines(effective);
    const reply = await api.tableOrders.save(tableId as number, userId, pending);
    const savedId = reply;
    setOrderId(savedId);
    if (kotEnabled && pending.length > 0) {
      const kot = await api.tableOrders.sendKot(savedId);
      printKitchenTicket({
        kotNumber: kot.kot_number,
        tableName: table?.name ?? '',
        items: kot.items.map((item) => ({ name: item.name, code: item.code, quantity: item.quantity, is_bar: item.is_bar })),
        barSeparate: settings.bar_enabled === 'true',
      });
    }
    return savedId;
  };

  const save = async () => {
    if (busy) return;
    setBusy(true);
    setError('');
    if (tableId === null) {
      setError('Choose a table first.');
      tableRef.current?.focus();
      setBusy(false);
      return;
    }
    if (readFailed || reading) {
      setBusy(false);
      return;
    }
    try {
      await saveRound();
      onSaved();
      onClose();
    } catch (reason) {
      setError(rejectionText(reason, 'Could not save this order.'));
    } finally {
      setBusy(false);
    }
  };

  const settle = async () => {
    if (busy || !canSave || effective.length === 0) return;
    setBusy(true);
    setError('');
    // Keys typed while the round is saved are meant for the settle dialog's amount.
    typeAhead.listening = true;
    try {
      const savedId = await saveRound();
      // The round is saved even if the settle dialog is then cancelled.
      onSaved();
      onSettle({ orderId: savedId, tableId: tableId as number, tableName: table?.name ?? '' });
    } catch (reason) {
      typeAhead.listening = false;
      typeAhead.keys.splice(0);
      setError(rejectionText(reason, 'Could not open this order for payment.'));
    } finally {
      setBusy(false);
    }
  };

  const takeOff = async (reason: string) => {
    if (!voiding) return;
    setBusy(true);
    try {
      await api.tableOrders.voidItem(voiding.id, reason, userId);
      await readTable(tableId);
      setVoiding(null);
      fireOrdersChanged();
    } catch (failure) {
      setError(rejectionText(failure, 'Could not take that off the bill.'));
      setVoiding(null);
    } finally {
      setBusy(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') {
      event.preventDefault();
      event.stopPropagation();
      void save();
    }
  };

  const emptyText = tableId !== null ? 'Nothing on this table yet.' : 'Choose a table to see what is running on it.';

  return (
    <Dialog open={open} onClose={closeByAccident} maxWidth="md" fullWidth onKeyDown={onKeyDown}>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        <span data-testid="order-title">{orderId !== null ? 'Running order' : 'New order'}</span>
        {table?.name && <Chip size="small" color="primary" label={'Table ' + table.name} />}
        <Box sx={{ flexGrow: 1 }} />
        <IconButton aria-label="Close" onClick={onClose} disabled={busy}>
          <CloseIcon />
        </IconButton>
      </DialogTitle>
      <DialogContent>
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
            inputValue={tableText}
            onInputChange={(_, text) => setTableText(text)}
            open={tableListOpen}
            onOpen={() => setTableListOpen(true)}
            onClose={() => setTableListOpen(false)}
            getOptionLabel={(t) => t.name}
            isOptionEqualToValue={(a, b) => a.id === b.id}
            autoHighlight
            autoSelect
            selectOnFocus
            handleHomeEndKeys
            onChange={(_, chosen) => chooseTable(chosen ? chosen.id : null)}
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
              setSearch(text);
              setMissed('');
            }}
            onHighlightChange={(_, dish) => {
              movedTo.current = dish ? { text: search, id: dish.id } : null;
            }}
            getOptionLabel={(d) => d.name}
            isOptionEqualToValue={(a, b) => a.id === b.id}
            autoHighlight
            clearOnBlur={false}
            open={dishListOpen}
            loading={!current}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
              (event as typeof event & { defaultMuiPrevented?: boolean }).defaultMuiPrevented = true;
              event.preventDefault();
              enterDish();
            }}
            // The list covers the field's helper text, so it says the reason too.
            noOptionsText={dishProblem || (search.trim() !== '' ? dishNotFoundText(search) : 'No options')}
            onOpen={() => setDishListOpen(true)}
            onClose={() => setDishListOpen(false)}
            disabled={!canSave}
            onChange={(_, chosen) => choose(chosen)}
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
            onFocus={(event) => event.target.select()}
            onMouseUp={(event) => {
              // The click that focused the field would otherwise drop the selection.
              const field = event.currentTarget.querySelector('input');
              if (field && field.selectionStart === 0 && field.selectionEnd === field.value.length) event.preventDefault();
            }}
            onChange={(event) => setQuantityText(cleanQuantityText(event.target.value))}
            onKeyDown={(event) => {
              if (event.key !== 'Enter') return;
              event.preventDefault();
              if (picked) add(picked, quantityOfText(quantityText));
              else dishRef.current?.focus();
            }}
          />
          <Button
            variant="outlined"
            startIcon={<AddIcon />}
            disabled={!picked}
            onClick={() => picked && add(picked, quantityOfText(quantityText))}
          >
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
                          onClick={() => setLines((l) => changeQuantity(l, index, -1))}
                        >
                          <RemoveIcon fontSize="small" />
                        </IconButton>
                        <span>{formatQuantity(line.quantity)}</span>
                        <IconButton
                          size="small"
                          aria-label="More"
                          disabled={state !== 'pending' || busy}
                          onClick={() => setLines((l) => changeQuantity(l, index, 1))}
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
                            onClick={() => setVoiding(line as TableOrderItem)}
                          >
                            <RemoveCircleOutlineIcon fontSize="small" />
                          </IconButton>
                        ) : (
                          <IconButton
                            size="small"
                            title="Remove"
                            disabled={voided || busy}
                            onClick={() => setLines((l) => l.filter((_, i) => i !== index))}
                          >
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
        <Button variant="outlined" color="success" disabled={busy || !canSave || effective.length === 0} onClick={() => void settle()}>
          Settle
        </Button>
        <Box sx={{ flexGrow: 1 }} />
        <Button onClick={onClose} disabled={busy}>
          Cancel
        </Button>
        <Button variant="contained" disabled={busy || !canSave} onClick={() => void save()} data-testid="order-save">
          {saveCaption(orderId !== null, effective, kotEnabled)}
        </Button>
      </DialogActions>
      <VoidDialog
        item={voiding}
        busy={busy}
        title="Take off the bill"
        message={
          <>
            <b>{voiding?.name}</b> has already gone to the kitchen, so it stays on the order as a record — it simply will not be charged.
            Say why, so the day still balances.
          </>
        }
        placeholder="Guest sent it back — undercooked"
        onCancel={() => setVoiding(null)}
        onConfirm={(reason) => void takeOff(reason)}
      />
      <ConfirmDialog
        open={askDiscard}
        title="Discard the unsaved items?"
        message="The dishes added since this table was opened have not been saved."
        cancelLabel="Keep them"
        confirmLabel="Discard"
        confirmColor="error"
        onCancel={() => setAskDiscard(false)}
        onConfirm={() => {
          setAskDiscard(false);
          onClose();
        }}
      />
    </Dialog>
  );
}
