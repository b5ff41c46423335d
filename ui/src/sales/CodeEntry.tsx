// The code strip of the billing screen: type or scan a code, Enter or Tab to the
// quantity, Enter to add. The keyboard alone fills a bill.

import { memo, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import Box from '@mui/material/Box';
import List from '@mui/material/List';
import ListItemButton from '@mui/material/ListItemButton';
import Paper from '@mui/material/Paper';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { api } from '../shell/api';
import { formatAmount } from '../shell/format';
import { exactCodeMatch, unitsToAdd, type Product } from './billingRules';

const monospace = "'Roboto Mono', monospace";

export interface CodeEntryProps {
  /** Adds one unit of the product (the screen applies the stock rule). */
  onAddProduct: (product: Product) => void;
}

export const CodeEntry = memo(function CodeEntry({ onAddProduct }: CodeEntryProps) {
  const [code, setCode] = useState('');
  const [qty, setQty] = useState('1');
  const [suggestions, setSuggestions] = useState<Product[]>([]);
  // The text the suggestions shown were found for.
  const [suggestedFor, setSuggestedFor] = useState('');
  const [selected, setSelected] = useState<Product | null>(null);
  const codeRef = useRef<HTMLInputElement | null>(null);
  const qtyRef = useRef<HTMLInputElement | null>(null);
  // The text the latest search was for; a reply for an older text is dropped.
  const latest = useRef('');

  useEffect(() => {
    codeRef.current?.focus();
  }, []);

  const toQty = () => {
    // After the render that shows the selection.
    setTimeout(() => {
      qtyRef.current?.focus();
      qtyRef.current?.select();
    }, 0);
  };

  const choose = (product: Product) => {
    setSelected(product);
    toQty();
  };

  const reset = () => {
    setCode('');
    setQty('1');
    setSelected(null);
    setSuggestions([]);
    latest.current = '';
    codeRef.current?.focus();
  };

  const edit = (typed: string) => {
    const text = typed.toUpperCase();
    setCode(text);
    setSelected(null);
    latest.current = text;
    if (text === '') {
      setSuggestions([]);
      return;
    }
    api.products.searchByCode(text).then((reply) => {
      if (latest.current !== text) return;
      const found = Array.isArray(reply) ? (reply as Product[]) : [];
      setSuggestions(found);
      setSuggestedFor(text);
      const exact = exactCodeMatch(found, text);
      if (exact) setSelected(exact);
    });
  };

  const onCodeKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' && event.key !== 'Tab') return;
    event.preventDefault();
    if (selected) {
      toQty();
    } else if (suggestions.length === 1 && suggestedFor === code) {
      // Only a suggestion for the code as it stands now: a scanner may be quicker than the search.
      choose(suggestions[0]);
    } else if (code !== '') {
      const text = code;
      api.products.getByBarcode(text).then((product) => {
        if (product && typeof product === 'object' && latest.current === text) choose(product as Product);
      });
    }
  };

  const onQtyKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      reset();
      return;
    }
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const units = unitsToAdd(qty);
    if (!selected || units <= 0) return;
    for (let i = 0; i < units; i++) onAddProduct(selected);
    reset();
  };

  const listOpen = suggestions.length > 0 && !selected && code !== '';

  return (
    <Box
      sx={{ border: 1, borderColor: 'divider', borderRadius: 2, p: 1.5, display: 'flex', gap: 1.5, alignItems: 'center' }}
      data-testid="code-entry"
    >
      <Box sx={{ position: 'relative', flexGrow: 1 }}>
        <TextField
          label="Item Code / Barcode"
          placeholder="Type code and press Enter"
          size="small"
          fullWidth
          value={code}
          inputRef={codeRef}
          onChange={(event) => edit(event.target.value)}
          onKeyDown={onCodeKey}
          slotProps={{ htmlInput: { autoComplete: 'off', style: { fontFamily: monospace } } }}
        />
        {listOpen && (
          <Paper
            elevation={6}
            sx={{ position: 'absolute', top: '100%', left: 0, right: 0, zIndex: 20, maxHeight: 200, overflow: 'auto', mt: 0.5 }}
            data-testid="code-suggestions"
          >
            <List dense disablePadding>
              {suggestions.map((product) => (
                <ListItemButton
                  key={product.id}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => {
                    setCode(product.item_code || product.barcode || '');
                    choose(product);
                  }}
                  sx={{ display: 'flex', justifyContent: 'space-between', gap: 2 }}
                >
                  <Typography variant="body2" noWrap>
                    <Box component="span" sx={{ fontFamily: monospace, fontWeight: 700 }}>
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
        onChange={(event) => setQty(event.target.value)}
        onKeyDown={onQtyKey}
        sx={{ width: 80 }}
      />
      <Box sx={{ minWidth: 200 }} data-testid="code-selection">
        {selected ? (
          <Typography variant="body2" sx={{ fontWeight: 600 }}>
            {selected.name} — ₹{formatAmount(selected.price)}
          </Typography>
        ) : (
          <Typography variant="body2" color="text.secondary">
            Enter code → Tab → Qty → Enter
          </Typography>
        )}
      </Box>
    </Box>
  );
});
