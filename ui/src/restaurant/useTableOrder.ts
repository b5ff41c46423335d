// Taking a table's order, below the browser: the tables, the chosen table's open order,
// the dishes found for what is typed, the lines on screen, saving the round (with its
// kitchen ticket when tickets are on), taking sent dishes off the bill, and going on to
// settle. Keys typed while the dialog is not ready for them (it is mounting, loading its
// tables or reading the chosen table's order) are kept by the provider and played into
// the fields once it is, so a quick waiter's "T1", Enter, "2 biry", Enter lands. Enter in
// the dish field is decided against the text typed and the dishes found for it, never
// against a highlight still to come. A failed read is said in words, never shown as a
// list with nothing in it.
// `createTableOrder` holds the state and the calls; `useTableOrder` shows it to the
// dialog and gives it the fields to focus.

import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState } from 'react';
import { useAppSettings, useAuth } from '../accounts';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import type { RestaurantTable, TableOrderItem } from '../shell/records';
import { createScreenStore, useScreenStore } from '../shell/screenStore';
import { fireOrdersChanged } from '../shell/settle';
import { useAskBeforeLeaving } from '../shell/useAskBeforeLeaving';
import {
  addDish,
  changeQuantity,
  DISH_OPTIONS,
  dishNotFoundText,
  dishOnEnter,
  effectiveLines,
  findDishes,
  hasUnsavedLines,
  pendingLines,
  prefixProblem,
  quantityOfText,
  quantityOnChoosing,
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
import { printKitchenTicket, type KitchenTicket } from './printouts';
import type { SettleTarget } from './types';

/** The calls order taking makes (the command wrapper, or a fake in tests). */
export interface OrderApi {
  tables: Pick<typeof api.tables, 'getAll'>;
  products: Pick<typeof api.products, 'getAll'>;
  tableOrders: Pick<typeof api.tableOrders, 'forTable' | 'save' | 'sendKot' | 'voidItem'>;
}

/** The dialog's fields as far as the focus goes (the browser's, or a fake in tests). */
export interface OrderFields {
  focusTable: () => void;
  focusDish: () => void;
  /** Focuses the quantity field; `select` keeps its whole text selected, else the caret goes to its end. */
  focusQuantity: (select: boolean) => void;
  /** The quantity field has the focus. */
  inQuantity: () => boolean;
}

export interface OrderDeps {
  api: OrderApi;
  /** The table the dialog opens on; none when opened by F2. */
  tableId: number | null;
  typeAhead: TypeAhead;
  userId: number | null;
  kotEnabled: boolean;
  barEnabled: boolean;
  onClose: () => void;
  onSaved: () => void;
  onSettle: (target: SettleTarget) => void;
  fields?: OrderFields;
  print?: (ticket: KitchenTicket) => void;
  ordersChanged?: () => void;
  /** How long the typing pauses before the dish field asks the catalogue. */
  searchQuietMs?: number;
}

export interface OrderState {
  tables: RestaurantTable[];
  /** The tables could not be read: said with a way to read them again. */
  tablesFailure: string;
  // Answered (or failed) once; keys typed before are kept until then.
  loaded: boolean;
  /** The dishes offered, the text they were found for, and why none could be found. */
  found: { text: string; dishes: Dish[]; failure: string } | null;
  tableId: number | null;
  tableText: string;
  // The lists are open when kept keys were played in, so the next Enter chooses.
  tableListOpen: boolean;
  dishListOpen: boolean;
  lines: ScreenLine[];
  // The lines as read: what differs from them is not saved yet.
  readLines: ScreenLine[];
  askDiscard: boolean;
  orderId: number | null;
  // Set when the chosen table's order could not be read: nothing may be saved over it.
  readFailed: boolean;
  // Set while the chosen table's order is being read: a save then would replace the
  // order's pending lines with only what was typed meanwhile. It is set in the same
  // update as the choice, so no frame shows a chosen table that can be saved unread.
  reading: boolean;
  error: string;
  busy: boolean;
  quantityText: string;
  search: string;
  picked: Dish | null;
  // The text an Enter found no dish for, named under the dish field until it is edited.
  missed: string;
  voiding: TableOrderItem | null;
}

export interface OrderFigures {
  table: RestaurantTable | null;
  effective: ScreenLine[];
  /** The dishes on screen are those of the text typed. */
  current: boolean;
  options: Dish[];
  total: number;
  canSave: boolean;
  canSettle: boolean;
  unsaved: boolean;
  /** What the dish field says under it, or "". */
  dishHelp: string;
  /** What the dish list says when it offers nothing. */
  noDishes: string;
  saveCaption: string;
  emptyText: string;
}

export function orderFigures(state: OrderState, kotEnabled: boolean): OrderFigures {
  const { found, search } = state;
  const effective = effectiveLines(state.lines, state.picked, state.quantityText);
  const current = found !== null && found.text === search;
  const failure = current ? found.failure : '';
  const dishProblem = current && failure === '' ? prefixProblem(found.dishes, search) : '';
  const canSave = state.tableId !== null && !state.readFailed && !state.reading;
  return {
    table: state.tables.find((t) => t.id === state.tableId) ?? null,
    effective,
    current,
    options: current ? found.dishes : [],
    total: runningTotal(effective),
    canSave,
    canSettle: !state.busy && canSave && effective.length > 0,
    unsaved: hasUnsavedLines(state.readLines, effective),
    dishHelp: failure || dishProblem || (state.missed !== '' ? dishNotFoundText(state.missed) : ''),
    noDishes: failure || dishProblem || (search.trim() !== '' ? dishNotFoundText(search) : 'No options'),
    saveCaption: saveCaption(state.orderId !== null, effective, kotEnabled),
    emptyText: state.tableId !== null ? 'Nothing on this table yet.' : 'Choose a table to see what is running on it.',
  };
}

const noFields: OrderFields = { focusTable: () => {}, focusDish: () => {}, focusQuantity: () => {}, inQuantity: () => false };

export function createTableOrder(deps: OrderDeps) {
  const { api: calls, typeAhead, userId } = deps;
  const print = deps.print ?? printKitchenTicket;
  const ordersChanged = deps.ordersChanged ?? fireOrdersChanged;
  const quietMs = deps.searchQuietMs ?? 150;
  const fields = () => deps.fields ?? noFields;
  const store = createScreenStore<OrderState>({
    tables: [],
    tablesFailure: '',
    loaded: false,
    found: null,
    tableId: deps.tableId,
    tableText: '',
    tableListOpen: false,
    dishListOpen: false,
    lines: [],
    readLines: [],
    askDiscard: false,
    orderId: null,
    readFailed: false,
    reading: deps.tableId !== null,
    error: '',
    busy: false,
    quantityText: '1',
    search: '',
    picked: null,
    missed: '',
    voiding: null,
  });
  const get = store.get;
  const figures = () => orderFigures(get(), deps.kotEnabled);

  let tablesSeq = 0;
  let readSeq = 0;
  let searchSeq = 0;
  let searchTimer: ReturnType<typeof setTimeout> | undefined;
  let searchedFor: string | null = null;
  let replaying = false;
  // The dish option moved to by the arrow keys or the pointer, on the text it was moved on.
  let movedTo: MovedTo | null = null;

  /** The catalogue's first saleable products (raw materials left out) matching a text. */
  const searchDishes = (text: string): Promise<Dish[]> =>
    calls.products.getAll({ is_raw_material: false, search: text === '' ? undefined : text, limit: DISH_OPTIONS });

  // The first matches of what is typed, asked once the typing pauses (at once for an
  // empty field); an answer for an earlier text is dropped.
  const askDishes = (text: string) => {
    searchedFor = text;
    clearTimeout(searchTimer);
    const asked = ++searchSeq;
    searchTimer = setTimeout(
      () => {
        findDishes(text, searchDishes).then(
          (dishes) => {
            if (asked === searchSeq) set({ found: { text, dishes, failure: '' } });
          },
          (reason: unknown) => {
            if (asked !== searchSeq) return;
            const failure = rejectionText(reason, 'Could not search the dishes.');
            set({ found: { text, dishes: [], failure }, error: failure });
          },
        );
      },
      text.trim() === '' ? 0 : quietMs,
    );
  };

  /** Every change of the dish text asks for its dishes. */
  const set = (patch: Partial<OrderState> | ((state: OrderState) => Partial<OrderState>)) => {
    store.set(patch);
    if (searchedFor !== null && get().search !== searchedFor) askDishes(get().search);
  };

  const loadTables = () => {
    const seq = ++tablesSeq;
    set({ tablesFailure: '' });
    return calls.tables.getAll().then(
      (tables) => {
        if (seq === tablesSeq) set({ tables, loaded: true });
      },
      (reason: unknown) => {
        if (seq === tablesSeq) set({ tables: [], loaded: true, tablesFailure: rejectionText(reason, 'Could not read the tables.') });
      },
    );
  };

  /** Shows the chosen table's open order; an answer for an earlier choice is dropped. */
  const readTable = (id: number | null) => {
    const seq = ++readSeq;
    set({ tableId: id, lines: [], readLines: [], orderId: null, readFailed: false, reading: id !== null });
    if (id === null) return Promise.resolve();
    return calls.tableOrders.forTable(id).then(
      (order) => {
        if (seq !== readSeq) return;
        set(order ? { reading: false, orderId: order.id, lines: order.items, readLines: order.items } : { reading: false });
      },
      (reason: unknown) => {
        if (seq !== readSeq) return;
        set({ reading: false, readFailed: true, error: rejectionText(reason, "Could not read this table's order.") });
      },
    );
  };

  const start = () => {
    set({ error: '' });
    void loadTables();
    if (deps.tableId !== null) void readTable(deps.tableId);
    askDishes(get().search);
  };

  const stop = () => {
    tablesSeq += 1;
    readSeq += 1;
    searchSeq += 1;
    clearTimeout(searchTimer);
  };

  const chooseTable = (id: number | null) => {
    // Keys typed while the table's order is read are kept for the dish field.
    typeAhead.listening = true;
    void readTable(id);
  };

  /** The dishes a text offers: those on screen when they are for it, else the catalogue's answer. */
  const dishesFor = (text: string): Promise<Dish[]> => {
    const { found } = get();
    return found && found.text === text && found.failure === '' ? Promise.resolve(found.dishes) : findDishes(text, searchDishes);
  };

  /**
   * Plays kept keys into the dish and quantity fields. An Enter waits for the dishes its
   * text offers; keys typed meanwhile are kept too and played after it. The fields and
   * the focus then change in one commit.
   */
  const replayDishKeys = (keys: string[]) => {
    const s = get();
    const start: DishTyping = {
      lines: s.lines,
      search: s.search,
      quantityText: s.quantityText,
      picked: s.picked,
      focus: fields().inQuantity() ? 'quantity' : 'dish',
      quantitySelected: false,
      missed: s.missed,
    };
    if (replaying) {
      typeAhead.keys.unshift(...keys);
      return Promise.resolve();
    }
    const commit = (typed: DishTyping, typedAny: boolean) => {
      typeAhead.listening = false;
      if (typedAny) {
        const { lines, search, quantityText, picked, missed } = typed;
        set({ lines, search, quantityText, picked, missed });
      }
      if (typed.focus === 'dish') {
        fields().focusDish();
        if (typedAny) set({ dishListOpen: typed.search !== '' && typed.missed === '' });
      } else {
        // The field selects its text as it takes the focus; digits already played into it stay typed.
        fields().focusQuantity(typed.quantitySelected);
      }
    };
    if (!keys.includes('Enter')) {
      // Nothing to wait for: played at once.
      return typeDishes(start, keys, () => Promise.resolve([])).then((typed) => commit(typed, keys.length > 0));
    }
    replaying = true;
    typeAhead.listening = true;
    return (async () => {
      let typed = start;
      try {
        for (let pending = keys; pending.length > 0; pending = typeAhead.keys.splice(0)) {
          typed = await typeDishes(typed, pending, dishesFor);
        }
      } catch (reason) {
        set({ error: rejectionText(reason, 'Could not search the dishes.') });
      } finally {
        replaying = false;
        commit(typed, true);
      }
    })();
  };

  /** Once the dialog is ready for the field the next key goes to, the kept keys are played there. */
  const playKeptKeys = () => {
    const keys = typeAhead.keys.splice(0);
    const { tableId, tableText, tables, readFailed } = get();
    if (tableId === null) {
      const typed = typeTable(tableText, keys, tables);
      if (typed.chosen) {
        typeAhead.keys.unshift(...typed.rest);
        set({ tableText: typed.text });
        chooseTable(typed.chosen.id);
        return;
      }
      typeAhead.listening = false;
      fields().focusTable();
      if (keys.length > 0) set({ tableText: typed.text, tableListOpen: typed.text !== '' });
      return;
    }
    if (readFailed) {
      typeAhead.listening = false;
      return;
    }
    void replayDishKeys(keys);
  };

  const add = (dish: Dish, quantity: number) => {
    set((s) => ({ lines: addDish(s.lines, dish, quantity), quantityText: '1', search: '', picked: null, missed: '' }));
    setTimeout(() => fields().focusDish(), 0);
  };

  const choose = (dish: Dish | null) => {
    if (!dish) return;
    const quantity = quantityOnChoosing(dish, get().search);
    if (quantity !== null) {
      add(dish, quantity);
      return;
    }
    set({ picked: dish });
    setTimeout(() => fields().focusQuantity(true), 0);
  };

  /**
   * Enter in the dish field. Before the dishes of the text are there it waits for them;
   * once they are, it takes the option moved to on this text, else the first one
   * offered, or names the text when none is.
   */
  const enterDish = () => {
    const { search, dishListOpen } = get();
    const { current, options } = figures();
    if (!current) return replayDishKeys(['Enter']);
    if (search.trim() === '' && !dishListOpen) return;
    const dish = dishOnEnter(options, search, movedTo);
    set({ dishListOpen: false });
    if (dish) choose(dish);
    else if (search.trim() !== '') set({ missed: search.trim() });
  };

  /** Enter in the quantity field, or Add: the picked dish with the quantity typed. */
  const addPicked = () => {
    const { picked, quantityText } = get();
    if (picked) add(picked, quantityOfText(quantityText));
    else fields().focusDish();
  };

  /** Saves the pending lines and, with tickets on, sends and prints the round. Answers the order id. */
  const saveRound = async (): Promise<number> => {
    const { tableId } = get();
    const { effective, table } = figures();
    const pending = pendingLines(effective);
    const savedId = await calls.tableOrders.save(tableId as number, userId, pending);
    set({ orderId: savedId });
    if (deps.kotEnabled && pending.length > 0) {
      const kot = await calls.tableOrders.sendKot(savedId);
      print({
        kotNumber: kot.kot_number,
        tableName: table?.name ?? '',
        items: kot.items.map((item) => ({ name: item.name, code: item.code, quantity: item.quantity, is_bar: item.is_bar })),
        barSeparate: deps.barEnabled,
      });
    }
    return savedId;
  };

  const save = async () => {
    const { busy, tableId } = get();
    if (busy) return;
    if (tableId === null) {
      set({ error: 'Choose a table first.' });
      fields().focusTable();
      return;
    }
    if (!figures().canSave) return;
    set({ busy: true, error: '' });
    try {
      await saveRound();
      deps.onSaved();
      deps.onClose();
    } catch (reason) {
      set({ error: rejectionText(reason, 'Could not save this order.') });
    } finally {
      set({ busy: false });
    }
  };

  const settle = async () => {
    if (!figures().canSettle) return;
    set({ busy: true, error: '' });
    // Keys typed while the round is saved are meant for the settle dialog's amount.
    typeAhead.listening = true;
    try {
      const savedId = await saveRound();
      // The round is saved even if the settle dialog is then cancelled.
      deps.onSaved();
      deps.onSettle({ orderId: savedId, tableId: get().tableId as number, tableName: figures().table?.name ?? '' });
    } catch (reason) {
      typeAhead.listening = false;
      typeAhead.keys.splice(0);
      set({ error: rejectionText(reason, 'Could not open this order for payment.') });
    } finally {
      set({ busy: false });
    }
  };

  const takeOff = async (reason: string) => {
    const line = get().voiding;
    if (!line) return;
    set({ busy: true });
    try {
      await calls.tableOrders.voidItem(line.id, reason, userId);
      await readTable(get().tableId);
      set({ voiding: null });
      ordersChanged();
    } catch (failure) {
      set({ error: rejectionText(failure, 'Could not take that off the bill.'), voiding: null });
    } finally {
      set({ busy: false });
    }
  };

  /** Escape and a click beside the dialog ask before unsaved lines are dropped. */
  const closeByAccident = () => {
    if (get().busy) return;
    if (figures().unsaved) set({ askDiscard: true });
    else deps.onClose();
  };

  return {
    store,
    figures,
    start,
    stop,
    retryTables: loadTables,
    playKeptKeys,
    chooseTable,
    setTableText: (tableText: string) => set({ tableText }),
    setTableListOpen: (tableListOpen: boolean) => set({ tableListOpen }),
    setDishListOpen: (dishListOpen: boolean) => set({ dishListOpen }),
    typeSearch: (search: string) => set({ search, missed: '' }),
    moveTo: (dish: Dish | null) => {
      movedTo = dish ? { text: get().search, id: dish.id } : null;
    },
    setQuantityText: (quantityText: string) => set({ quantityText }),
    enterDish,
    choose,
    addPicked,
    changeLine: (index: number, by: number) => set((s) => ({ lines: changeQuantity(s.lines, index, by) })),
    removeLine: (index: number) => set((s) => ({ lines: s.lines.filter((_, i) => i !== index) })),
    save,
    settle,
    askVoid: (voiding: TableOrderItem) => set({ voiding }),
    cancelVoid: () => set({ voiding: null }),
    takeOff,
    closeByAccident,
    setAskDiscard: (askDiscard: boolean) => set({ askDiscard }),
  };
}

export type TableOrder = ReturnType<typeof createTableOrder>;

export interface UseTableOrderProps {
  tableId: number | null;
  typeAhead: TypeAhead;
  onClose: () => void;
  onSaved: () => void;
  onSettle: (target: SettleTarget) => void;
}

/** The order dialog's state and calls, with its fields to focus. */
export function useTableOrder(props: UseTableOrderProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const kotEnabled = settings.kot_enabled === 'true';
  const tableRef = useRef<HTMLInputElement | null>(null);
  const dishRef = useRef<HTMLInputElement | null>(null);
  const quantityRef = useRef<HTMLInputElement | null>(null);
  const [order] = useState(() =>
    createTableOrder({
      api,
      tableId: props.tableId,
      typeAhead: props.typeAhead,
      userId: user?.id ?? null,
      kotEnabled,
      barEnabled: settings.bar_enabled === 'true',
      onClose: props.onClose,
      onSaved: props.onSaved,
      onSettle: props.onSettle,
      fields: {
        focusTable: () => tableRef.current?.focus(),
        focusDish: () => dishRef.current?.focus(),
        focusQuantity: (select) => {
          const field = quantityRef.current;
          field?.focus();
          if (!field) return;
          if (select) field.select();
          else field.setSelectionRange(field.value.length, field.value.length);
        },
        inQuantity: () => document.activeElement !== null && document.activeElement === quantityRef.current,
      },
    }),
  );
  const state = useScreenStore(order.store);
  const figures = orderFigures(state, kotEnabled);

  useEffect(() => {
    order.start();
    return order.stop;
  }, [order]);

  useEffect(() => {
    if (props.tableId === null) setTimeout(() => tableRef.current?.focus(), 0);
  }, [props.tableId]);

  // Once the dialog is ready for the field the next key goes to, the kept keys are
  // played into the fields and the focus moves there, in one commit: no key typed
  // meanwhile can fall between the kept ones and the field. Only readiness starts this.
  const playKeptKeys = useEffectEvent(() => order.playKeptKeys());
  useLayoutEffect(() => {
    if (state.loaded && !state.reading) playKeptKeys();
  }, [state.loaded, state.reading, state.tableId, state.readFailed]);

  // A reload or a closed tab would drop the unsaved lines: the browser asks first.
  useAskBeforeLeaving(figures.unsaved);

  return { order, state, figures, kotEnabled, tableRef, dishRef, quantityRef };
}
