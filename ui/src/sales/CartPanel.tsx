// The bill on the right of the billing screen: customer, lines, discount, totals and Charge.
// The lines are one Tab stop, their buttons reached by the arrow keys, so the Tabs from
// the code field to Charge stay as many however long the bill. Every button here hands
// the focus back to the code field once it has done its work, so the next scan lands
// there rather than pressing the button again.

import { memo, useCallback, useEffect, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import Paper from '@mui/material/Paper';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import DeleteIcon from '@mui/icons-material/Delete';
import RemoveIcon from '@mui/icons-material/Remove';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import { useAppSettings } from '../accounts';
import type { CartItem, DiscountType } from '../shell/bill';
import { canChargeCart, discountTyped } from './billingRules';
import { useCart } from './CartContext';
import { lineJustChanged } from './cartState';
import { CustomerPicker } from './CustomerPicker';
import { money, plain, totalsLines } from '../shell/documents/documentText';
import { clampLineButton, nextLineButton, type LineButton } from './tillKeys';
import { useBackToCode } from './tillFocus';

export interface CartPanelProps {
  onHold: () => void;
  onCharge: () => void;
}

function TotalLine({ label, value, color }: { label: string; value: string; color?: string }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', color }} data-testid={`cart-${label.toLowerCase().replace(/ /g, '-')}`}>
      <Typography variant="body2">{label}</Typography>
      <Typography variant="body2" sx={{ typography: 'mono' }}>
        {value}
      </Typography>
    </Box>
  );
}

/**
 * The bill discount: the typed text stays as typed. A discount that cannot be given
 * (below 0, above 100 %, or money above the bill, also when lines go after it was
 * entered) is kept and said why under the field; the cart does not charge it meanwhile.
 */
function DiscountField({ sym }: { sym: string }) {
  const { discountAmount, discountType, discountRefusal, setDiscount } = useCart();
  const backToCode = useBackToCode();
  const [text, setText] = useState(discountAmount ? String(discountAmount) : '');
  const own = useRef(discountAmount);

  // A discount set from elsewhere (a resumed bill, a cleared cart) shows here.
  useEffect(() => {
    if (discountAmount !== own.current) {
      own.current = discountAmount;
      setText(discountAmount ? String(discountAmount) : '');
    }
  }, [discountAmount]);

  const apply = (typed: string, type: DiscountType) => {
    const amount = discountTyped(typed);
    own.current = amount;
    setText(typed);
    setDiscount(amount, type);
  };

  return (
    <Box sx={{ display: 'flex', gap: 1, alignItems: 'flex-start' }}>
      <TextField
        label="Discount"
        type="number"
        size="small"
        fullWidth
        value={text}
        error={discountRefusal !== ''}
        helperText={discountRefusal || undefined}
        onChange={(event) => apply(event.target.value, discountType)}
        slotProps={{ htmlInput: { min: 0 } }}
      />
      <ToggleButtonGroup
        size="small"
        exclusive
        value={discountType}
        onChange={(_event, value: DiscountType | null) => {
          if (value) apply(text, value);
          backToCode();
        }}
        sx={{ width: 80, flexShrink: 0 }}
      >
        <ToggleButton value="flat" sx={{ flex: 1 }} aria-label="Discount in money">
          {sym}
        </ToggleButton>
        <ToggleButton value="percent" sx={{ flex: 1 }} aria-label="Discount in percent">
          %
        </ToggleButton>
      </ToggleButtonGroup>
    </Box>
  );
}

// One less, one more, remove.
const LINE_BUTTONS = 3;

interface CartLineProps {
  item: CartItem;
  index: number;
  /** The button of this line in the Tab order (the cart's one stop), or -1. */
  tabbable: number;
  onFocusButton: (at: LineButton) => void;
  sym: string;
  gstEnabled: boolean;
  onQuantity: (productId: number, quantity: number) => void;
  onRemove: (productId: number) => void;
}

/** One line of the bill. Kept apart so that a change to one line redraws that line only: a long bill stays quick at the till. */
const CartLine = memo(function CartLine({ item, index, tabbable, onFocusButton, sym, gstEnabled, onQuantity, onRemove }: CartLineProps) {
  const stop = (button: number) => ({
    tabIndex: tabbable === button ? 0 : -1,
    'data-line-button': button,
    onFocus: () => onFocusButton({ line: index, button }),
  });
  return (
    // Two short rows, so that a small screen still shows a few lines of the bill.
    <Paper variant="outlined" sx={{ px: 1, py: 0.5, flexShrink: 0 }} data-testid="cart-line" data-product-id={item.product_id}>
      <Box sx={{ display: 'flex', alignItems: 'baseline', gap: 1 }}>
        <Typography variant="body2" noWrap sx={{ fontWeight: 600, flex: '0 1 auto', minWidth: 0 }}>
          {item.product_name}
        </Typography>
        {/* The codes give way to the name when the line is narrow. */}
        <Typography variant="caption" color="text.secondary" noWrap sx={{ flex: '0 1000 auto', minWidth: 0 }}>
          <Box component="span" sx={{ typography: 'mono' }}>
            {item.item_code}
          </Box>
          {gstEnabled && item.hsn_code && ` HSN:${item.hsn_code}`}
          {gstEnabled && ` GST:${plain(item.gst_rate)}%`}
        </Typography>
        <Box sx={{ flexGrow: 1 }} />
        <Typography variant="body2" sx={{ typography: 'mono', fontWeight: 600, flexShrink: 0 }} data-testid="line-amount">
          {money(item.unit_price * item.quantity, sym)}
        </Typography>
      </Box>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5, '& .MuiIconButton-root': { p: 0.25 } }}>
        <IconButton size="small" aria-label="One less" {...stop(0)} onClick={() => onQuantity(item.product_id, item.quantity - 1)}>
          <RemoveIcon fontSize="small" />
        </IconButton>
        <Typography variant="body2" sx={{ minWidth: 24, textAlign: 'center' }} data-testid="line-quantity">
          {plain(item.quantity)}
        </Typography>
        <IconButton size="small" aria-label="One more" {...stop(1)} onClick={() => onQuantity(item.product_id, item.quantity + 1)}>
          <AddIcon fontSize="small" />
        </IconButton>
        <Typography variant="caption" color="text.secondary">
          @ {money(item.unit_price, sym)}
        </Typography>
        <Box sx={{ flexGrow: 1 }} />
        <IconButton size="small" aria-label="Remove line" {...stop(2)} onClick={() => onRemove(item.product_id)}>
          <DeleteIcon fontSize="small" />
        </IconButton>
      </Box>
    </Paper>
  );
});

/**
 * The line a scan, One more or a quantity just added or changed is scrolled into the
 * lines' view and marked for a moment, so the cashier sees what the bill now holds
 * however long it is.
 */
function useLineJustChangedInView(linesRef: RefObject<HTMLDivElement | null>, items: readonly CartItem[], mark: string) {
  const before = useRef(items);
  useEffect(() => {
    const changed = lineJustChanged(before.current, items);
    before.current = items;
    const box = linesRef.current;
    const line = changed === null ? null : box?.querySelector<HTMLElement>(`[data-testid="cart-line"][data-product-id="${changed}"]`);
    if (!box || !line) return;
    // Only the lines scroll: the rest of the screen, the code field above all, stays put.
    const shown = box.getBoundingClientRect();
    const place = line.getBoundingClientRect();
    if (place.bottom > shown.bottom) box.scrollTop += place.bottom - shown.bottom;
    else if (place.top < shown.top) box.scrollTop -= shown.top - place.top;
    line.animate?.([{ backgroundColor: mark }, { backgroundColor: 'transparent' }], { duration: 1200, easing: 'ease-out' });
  }, [items, linesRef, mark]);
}

export function CartPanel({ onHold, onCharge }: CartPanelProps) {
  const theme = useTheme();
  const { settings, gstEnabled } = useAppSettings();
  const cart = useCart();
  const sym = settings.currency_symbol ?? '';
  const hasLines = cart.items.length > 0;
  const { items } = cart;

  // The lines' roving Tab stop: the button last focused, held in place as lines go.
  const [at, setAt] = useState<LineButton>({ line: 0, button: 0 });
  const stop = clampLineButton(at, items.length, LINE_BUTTONS);
  const linesRef = useRef<HTMLDivElement | null>(null);
  const buttonAt = (place: LineButton) => {
    const line = linesRef.current?.querySelectorAll('[data-testid="cart-line"]')[place.line];
    return line?.querySelector<HTMLElement>(`[data-line-button="${place.button}"]`);
  };
  const backToCode = useBackToCode();
  useLineJustChangedInView(linesRef, items, theme.palette.action.selected);
  const { updateItemQuantity, removeItem, clearCart } = cart;
  // The line's own button keeps the cart's Tab stop, so Shift+Tab from the discount finds it again.
  const onQuantity = useCallback(
    (productId: number, quantity: number) => {
      updateItemQuantity(productId, quantity);
      backToCode();
    },
    [updateItemQuantity, backToCode],
  );
  const onRemove = useCallback(
    (productId: number) => {
      removeItem(productId);
      backToCode();
    },
    [removeItem, backToCode],
  );

  const onLinesKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!(event.target instanceof HTMLElement) || !event.target.hasAttribute('data-line-button')) return;
    const next = nextLineButton(stop, event.key, items.length, LINE_BUTTONS);
    if (!next) return;
    event.preventDefault();
    setAt(next);
    buttonAt(next)?.focus();
  };

  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', height: '100%', p: 1.5, gap: 1 }} data-testid="cart-panel">
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        <ShoppingCartIcon color="primary" />
        <Typography variant="h6" sx={{ fontWeight: 600 }} data-testid="cart-title">
          Cart ({plain(cart.itemCount)})
        </Typography>
        {gstEnabled && cart.isInterstate && <Chip size="small" color="secondary" label="IGST" data-testid="igst-chip" />}
        <Box sx={{ flexGrow: 1 }} />
        {hasLines && (
          <>
            <Button size="small" onClick={onHold}>
              Hold
            </Button>
            <Button
              size="small"
              color="error"
              onClick={() => {
                clearCart();
                backToCode();
              }}
            >
              Clear
            </Button>
          </>
        )}
      </Box>
      <CustomerPicker />
      <Divider />

      <Box
        ref={linesRef}
        onKeyDown={onLinesKey}
        sx={{ flexGrow: 1, minHeight: 0, overflow: 'auto', display: 'flex', flexDirection: 'column', gap: 1 }}
        data-testid="cart-lines"
      >
        {!hasLines ? (
          <Typography color="text.secondary" variant="body2" sx={{ textAlign: 'center', py: 4 }}>
            Cart is empty. Enter item code or select products.
          </Typography>
        ) : (
          cart.items.map((item, index) => (
            <CartLine
              key={item.product_id}
              item={item}
              index={index}
              tabbable={index === stop.line ? stop.button : -1}
              onFocusButton={setAt}
              sym={sym}
              gstEnabled={gstEnabled}
              onQuantity={onQuantity}
              onRemove={onRemove}
            />
          ))
        )}
      </Box>

      {hasLines && <DiscountField sym={sym} />}

      <Box sx={{ display: 'flex', flexDirection: 'column', gap: 0.25 }} data-testid="cart-totals">
        {totalsLines(cart, gstEnabled, sym).map((line) => (
          <TotalLine key={line.label} label={line.label} value={line.value} color={line.label === 'Discount' ? 'error.main' : undefined} />
        ))}
        <Divider sx={{ my: 0.5 }} />
        <Box sx={{ display: 'flex', justifyContent: 'space-between' }}>
          <Typography variant="h6" sx={{ fontWeight: 700 }}>
            Total
          </Typography>
          <Typography variant="h6" sx={{ fontWeight: 700, typography: 'mono' }} data-testid="cart-total">
            {money(cart.grandTotal, sym)}
          </Typography>
        </Box>
      </Box>
      <Button
        variant="contained"
        size="large"
        disabled={!canChargeCart(cart)}
        onClick={onCharge}
        aria-keyshortcuts="F12"
        sx={{ py: 1.5, fontSize: 18 }}
      >
        Charge {money(cart.grandTotal, sym)}
        {/* The shortcut is named by aria-keyshortcuts; the button's name stays the charge. */}
        <Box
          component="kbd"
          aria-hidden
          data-testid="charge-shortcut"
          sx={{
            ml: 1.5,
            px: 0.75,
            border: 1,
            borderColor: 'currentColor',
            borderRadius: 1,
            fontSize: 13,
            typography: 'mono',
            lineHeight: 1.6,
          }}
        >
          F12
        </Box>
      </Button>
    </Box>
  );
}
