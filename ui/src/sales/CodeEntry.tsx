// The code strip of the billing screen: type or scan a code, Enter or Tab to the
// quantity, Enter to add. A scanner is a keyboard that types fast: a scanned barcode and
// Enter add one unit at once and leave the field ready for the next scan. The keyboard
// alone fills a bill; the arrow keys pick among the suggestions for a part of a code.
// A code that finds nothing is named under the field until the next code starts; the
// codes of one scanner burst that find nothing are named together.

import { memo, useEffect, useId, useImperativeHandle, useRef, useState, type KeyboardEvent, type Ref } from 'react';
import Box from '@mui/material/Box';
import List from '@mui/material/List';
import ListItemButton from '@mui/material/ListItemButton';
import Paper from '@mui/material/Paper';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { api } from '../shell/api';
import { formatAmount } from '../shell/format';
import { prefilledField, selectPrefilled } from '../shell/prefilled';
import {
  enteredCodeOutcome,
  exactCodeMatch,
  isScanOf,
  missedOnNewCode,
  missedWith,
  notFoundText,
  unitsToAdd,
  type Product,
} from './billingRules';
import { NONE, nextHighlight } from './tillKeys';

// Room for a 13-digit barcode in the code field's monospaced face, with its padding: in a
// narrow window the text beside the fields goes under them before the field shrinks.
const CODE_FIELD_MIN_WIDTH = 180;

export interface CodeEntryProps {
  /** Adds units of the product (the screen applies the stock rule). */
  onAddProduct: (product: Product, quantity: number) => void;
  /** Lets the screen put the focus back in the code field, ready for the next scan. */
  ref?: Ref<CodeEntryHandle>;
}

export interface CodeEntryHandle {
  focus: () => void;
}

export const CodeEntry = memo(function CodeEntry({ onAddProduct, ref }: CodeEntryProps) {
  const [code, setCode] = useState('');
  const [qty, setQty] = useState('1');
  const [qtyError, setQtyError] = useState('');
  // The codes entered that found nothing, named under the field.
  const [missed, setMissed] = useState<readonly string[]>([]);
  // When the last code was entered: the next code's first key within a burst keeps the names.
  const lastEnterAt = useRef<number | null>(null);
  const [suggestions, setSuggestions] = useState<Product[]>([]);
  // The text the suggestions shown were found for.
  const [suggestedFor, setSuggestedFor] = useState('');
  const [selected, setSelected] = useState<Product | null>(null);
  // The suggestion the arrow keys are on; Enter takes it.
  const [highlight, setHighlight] = useState(NONE);
  const listId = useId();
  const codeRef = useRef<HTMLInputElement | null>(null);
  const qtyRef = useRef<HTMLInputElement | null>(null);
  // The text the latest search was for; a reply for an older text is dropped. It is ""
  // while the field is empty.
  const latest = useRef('');
  // Counts the edits of the code field: a lookup learns whether anything was typed after its Enter.
  const edits = useRef(0);
  // The search under way and the text it is for: Enter right after a scan's last key
  // waits for it rather than asking again.
  const searching = useRef<{ text: string; found: Promise<Product[]> } | null>(null);
  // Codes entered one after another resolve in the order they were entered, so the
  // cart's lines keep the order of the scans.
  const queue = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    codeRef.current?.focus();
  }, []);

  useImperativeHandle(ref, () => ({ focus: () => codeRef.current?.focus() }), []);

  const enqueue = (step: () => Promise<void> | void) => {
    const run = queue.current.then(step);
    queue.current = run.catch(() => undefined);
    // A failed lookup goes on to the page's handler of uncaught errors.
    return run;
  };

  const toQty = () => {
    // After the render that shows the selection.
    setTimeout(() => {
      qtyRef.current?.focus();
      selectPrefilled(qtyRef.current);
    }, 0);
  };

  const choose = (product: Product) => {
    setSelected(product);
    toQty();
  };

  /** A suggestion taken, by the mouse or by Enter on its highlight: on to "Qty". */
  const take = (product: Product) => {
    setCode(product.item_code || product.barcode || '');
    setHighlight(NONE);
    choose(product);
  };

  const clear = () => {
    setCode('');
    setQty('1');
    setQtyError('');
    setSelected(null);
    setSuggestions([]);
    setHighlight(NONE);
    latest.current = '';
  };

  const reset = () => {
    clear();
    codeRef.current?.focus();
  };

  const edit = (typed: string) => {
    const text = typed.toUpperCase();
    // The first key of a new code: the codes named before it are done with, unless it
    // is the scanner's next code of the same burst.
    if (latest.current === '' && text !== '') setMissed((names) => missedOnNewCode(names, lastEnterAt.current, Date.now()));
    edits.current += 1;
    setCode(text);
    setSelected(null);
    setHighlight(NONE);
    latest.current = text;
    if (text === '') {
      setSuggestions([]);
      return;
    }
    const search = api.products.searchByCode(text);
    searching.current = { text, found: search };
    search.then((found) => {
      if (latest.current !== text) return;
      setSuggestions(found);
      setSuggestedFor(text);
      setHighlight(NONE);
      const exact = exactCodeMatch(found, text);
      if (exact) setSelected(exact);
    });
  };

  const addScanned = (product: Product) => {
    void enqueue(() => onAddProduct(product, 1));
  };

  /** Puts a code entered back in the field with its suggestions, as it was before the Enter. */
  const restore = (text: string, found: Product[]) => {
    setCode(text);
    latest.current = text;
    setSuggestions(found);
    setSuggestedFor(text);
  };

  /**
   * Enter on a code the search has not settled: the exact match of the search still under
   * way for it, else the barcode lookup, decides. The field is emptied at once, so the
   * keys of a next scan typed meanwhile start a code of their own. A scanned barcode adds
   * one unit; any other find goes on to "Qty" when the field is still empty, else (the
   * scanner has moved on) adds one unit too. A word that products match but none is
   * comes back into the empty field with its list. A code not found is named under the
   * field, which stays as it is: empty, or holding what was typed since, so the next scan
   * starts clean and no key of it is lost.
   */
  const lookUpOnEnter = (text: string) => {
    const shown = suggestedFor === text ? suggestions : [];
    const pending = searching.current?.text === text ? searching.current.found : null;
    clear();
    const editsAtEnter = edits.current;
    void enqueue(async () => {
      const found = pending ? await pending.catch(() => shown) : shown;
      const product = exactCodeMatch(found, text) ?? (await api.products.getByBarcode(text));
      const outcome = enteredCodeOutcome(product, text, edits.current !== editsAtEnter, found.length);
      if (outcome === 'pick') {
        restore(text, found);
      } else if (!product || outcome === 'missed') {
        setMissed((names) => missedWith(names, text));
      } else if (outcome === 'add') {
        onAddProduct(product, 1);
      } else {
        restore(text, found);
        choose(product);
      }
    });
  };

  /**
   * Enter on a word whose suggestions are shown, several and none highlighted: the word
   * and its list stay for the arrow keys; only a product whose own barcode it is, which
   * the search may not list, is taken.
   */
  const lookUpKeepingList = (text: string) => {
    api.products.getByBarcode(text).then((product) => {
      if (!product || typeof product !== 'object' || latest.current !== text) return;
      if (isScanOf(product, text)) {
        reset();
        addScanned(product);
      } else {
        choose(product);
      }
    });
  };

  const listOpen = suggestions.length > 0 && !selected && code !== '';

  const onCodeKey = (event: KeyboardEvent<HTMLInputElement>) => {
    // Escape starts the code afresh.
    if (event.key === 'Escape') {
      event.preventDefault();
      setMissed([]);
      clear();
      return;
    }
    if (listOpen && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      setHighlight(nextHighlight(highlight, event.key, suggestions.length));
      return;
    }
    if (event.key !== 'Enter' && event.key !== 'Tab') return;
    // An empty field lets Tab and Shift+Tab move on, as everywhere.
    if (event.key === 'Tab' && code === '') return;
    event.preventDefault();
    if (code === '') return;
    if (event.key === 'Enter') lastEnterAt.current = Date.now();
    // Only a highlight the cashier moved to: a scanner's Enter never meets one.
    const highlighted = listOpen ? suggestions[highlight] : undefined;
    if (highlighted) {
      take(highlighted);
    } else if (selected) {
      if (event.key === 'Enter' && isScanOf(selected, code)) {
        reset();
        addScanned(selected);
      } else {
        toQty();
      }
    } else if (suggestions.length === 1 && suggestedFor === code) {
      // Only a suggestion for the code as it stands now: a scanner may be quicker than the search.
      choose(suggestions[0]);
    } else if (event.key === 'Enter' && suggestions.length > 1 && suggestedFor === code) {
      lookUpKeepingList(code);
    } else if (event.key === 'Enter') {
      lookUpOnEnter(code);
    } else {
      const text = code;
      api.products.getByBarcode(text).then((product) => {
        if (product && typeof product === 'object' && latest.current === text) choose(product as Product);
      });
    }
  };

  const onQtyKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      setMissed([]);
      reset();
      return;
    }
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const entry = unitsToAdd(qty);
    // The entry stays for the cashier to mend.
    if (entry.error) {
      setQtyError(entry.error);
      return;
    }
    if (!selected) return;
    onAddProduct(selected, entry.units);
    reset();
  };

  return (
    <Box
      // Fields line up at the top, so a message under one leaves the others in place.
      sx={{
        border: 1,
        borderColor: 'divider',
        borderRadius: 2,
        p: 1.5,
        display: 'flex',
        flexWrap: 'wrap',
        gap: 1.5,
        alignItems: 'flex-start',
      }}
      data-testid="code-entry"
    >
      <Box sx={{ position: 'relative', flex: `1 1 ${CODE_FIELD_MIN_WIDTH}px`, minWidth: CODE_FIELD_MIN_WIDTH }}>
        <TextField
          label="Item Code / Barcode"
          placeholder="Type code and press Enter"
          size="small"
          fullWidth
          // Codes are typed in the monospaced face; the hint is in the page's own, so that
          // it fits the field at 1024 px beside the quantity.
          sx={{ '& input': { typography: 'mono' }, '& input::placeholder': { fontFamily: (theme) => theme.typography.fontFamily } }}
          value={code}
          inputRef={codeRef}
          onChange={(event) => edit(event.target.value)}
          onKeyDown={onCodeKey}
          error={missed.length > 0}
          helperText={
            missed.length > 0
              ? missed.map((name) => (
                  <Box component="span" key={name} sx={{ display: 'block' }}>
                    {notFoundText(name)}
                  </Box>
                ))
              : undefined
          }
          slotProps={{
            htmlInput: {
              autoComplete: 'off',
              role: 'combobox',
              'aria-autocomplete': 'list',
              'aria-expanded': listOpen,
              'aria-controls': listOpen ? listId : undefined,
              'aria-activedescendant': listOpen && highlight !== NONE ? `${listId}-${highlight}` : undefined,
            },
          }}
        />
        {listOpen && (
          <Paper
            elevation={6}
            sx={{ position: 'absolute', top: '100%', left: 0, right: 0, zIndex: 20, maxHeight: 200, overflow: 'auto', mt: 0.5 }}
            data-testid="code-suggestions"
          >
            <List dense disablePadding id={listId} role="listbox" aria-label="Code suggestions">
              {suggestions.map((product, index) => (
                <ListItemButton
                  key={product.id}
                  id={`${listId}-${index}`}
                  role="option"
                  // The focus stays in the code field; the field names the highlighted option.
                  tabIndex={-1}
                  selected={index === highlight}
                  aria-selected={index === highlight}
                  ref={index === highlight ? (element) => element?.scrollIntoView({ block: 'nearest' }) : undefined}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => take(product)}
                  sx={{ display: 'flex', justifyContent: 'space-between', gap: 2 }}
                >
                  <Typography variant="body2" noWrap>
                    <Box component="span" sx={{ typography: 'mono', fontWeight: 700 }}>
                      {product.item_code}
                    </Box>{' '}
                    {product.name}
                  </Typography>
                  <Typography variant="body2">₹{formatAmount(product.price)}</Typography>
                </ListItemButton>
              ))}
            </List>
          </Paper>
        )}
      </Box>
      <TextField
        label="Qty"
        type="number"
        size="small"
        value={qty}
        inputRef={qtyRef}
        {...prefilledField}
        onChange={(event) => {
          setQty(event.target.value);
          setQtyError('');
        }}
        onKeyDown={onQtyKey}
        error={qtyError !== ''}
        helperText={qtyError || undefined}
        // The message runs on under the selection rather than folding into the narrow field.
        slotProps={{ formHelperText: { sx: { whiteSpace: 'nowrap', mx: 0 } } }}
        sx={{ width: 80, flexShrink: 0 }}
      />
      <Box sx={{ minWidth: 200, minHeight: 40, display: 'flex', alignItems: 'center' }} data-testid="code-selection">
        {selected ? (
          <Typography variant="body2" sx={{ fontWeight: 600 }}>
            {selected.name} — ₹{formatAmount(selected.price)}
          </Typography>
        ) : (
          <Typography variant="body2" color="text.secondary">
            Scan, or type a code and press Enter
          </Typography>
        )}
      </Box>
    </Box>
  );
});
