// The billing cart: the bill being rung up, mounted once around the signed-in layout so
// that it outlives the billing screen. Its figures come from the bill arithmetic.

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { useAppSettings } from '../accounts';
import type { CartLineInput, DiscountType } from '../shell/bill';
import { cartFigures, type BillInputs, type CartFigures } from './billingRules';
import { cartStateText, parseCartState, withItemAdded, withItemField, withoutItem, withQuantity } from './cartState';
import type { CartCustomer } from './partyCustomer';

interface CartFields extends BillInputs {
  autoRoundOff: boolean;
  orderType: string;
  tableId: number | null;
}

export interface CartContextValue extends CartFields, CartFigures {
  addItem: (line: CartLineInput, quantity?: number) => void;
  updateItemQuantity: (productId: number, quantity: number) => void;
  updateItemDiscount: (productId: number, discount: number) => void;
  updateItemNotes: (productId: number, notes: string) => void;
  removeItem: (productId: number) => void;
  clearCart: () => void;
  setCustomer: (customer: CartCustomer | null) => void;
  setDiscount: (amount: number, type: DiscountType) => void;
  setNotes: (notes: string) => void;
  setIsInterstate: (flag: boolean) => void;
  setPriceIncludesGst: (flag: boolean) => void;
  setAutoRoundOff: (flag: boolean) => void;
  setOrderType: (orderType: string) => void;
  setTableId: (tableId: number | null) => void;
  getCartState: () => string;
  restoreCartState: (text: string) => void;
}

const initialFields: CartFields = {
  items: [],
  customer: null,
  discountAmount: 0,
  discountType: 'flat',
  notes: '',
  isInterstate: false,
  priceIncludesGst: false,
  autoRoundOff: true,
  orderType: 'standard',
  tableId: null,
};

const CartContext = createContext<CartContextValue | null>(null);

export function CartProvider({ children }: { children: ReactNode }) {
  const { gstEnabled } = useAppSettings();
  const [fields, setFields] = useState<CartFields>(initialFields);

  const change = useCallback((patch: (current: CartFields) => Partial<CartFields>) => {
    setFields((current) => ({ ...current, ...patch(current) }));
  }, []);

  const operations = useMemo(
    () => ({
      addItem: (line: CartLineInput, quantity = 1) => change((c) => ({ items: withItemAdded(c.items, line, quantity) })),
      updateItemQuantity: (productId: number, quantity: number) => change((c) => ({ items: withQuantity(c.items, productId, quantity) })),
      updateItemDiscount: (productId: number, discount: number) =>
        change((c) => ({ items: withItemField(c.items, productId, 'discount', discount) })),
      updateItemNotes: (productId: number, notes: string) => change((c) => ({ items: withItemField(c.items, productId, 'notes', notes) })),
      removeItem: (productId: number) => change((c) => ({ items: withoutItem(c.items, productId) })),
      // The price and round-off flags and the order type stay: they follow the settings.
      clearCart: () =>
        change((c) => ({
          ...initialFields,
          priceIncludesGst: c.priceIncludesGst,
          autoRoundOff: c.autoRoundOff,
          orderType: c.orderType,
        })),
      setCustomer: (customer: CartCustomer | null) => change(() => ({ customer })),
      setDiscount: (discountAmount: number, discountType: DiscountType) => change(() => ({ discountAmount, discountType })),
      setNotes: (notes: string) => change(() => ({ notes })),
      setIsInterstate: (isInterstate: boolean) => change(() => ({ isInterstate })),
      setPriceIncludesGst: (priceIncludesGst: boolean) => change(() => ({ priceIncludesGst })),
      setAutoRoundOff: (autoRoundOff: boolean) => change(() => ({ autoRoundOff })),
      setOrderType: (orderType: string) => change(() => ({ orderType })),
      setTableId: (tableId: number | null) => change(() => ({ tableId })),
      restoreCartState: (text: string) => {
        try {
          const saved = parseCartState(text);
          change(() => saved);
        } catch (error) {
          console.error('Failed to restore cart:', error);
        }
      },
    }),
    [change],
  );

  const totals = useMemo(
    () =>
      cartFigures(
        fields.items,
        { discountAmount: fields.discountAmount, discountType: fields.discountType },
        {
          gstEnabled,
          priceIncludesGst: fields.priceIncludesGst,
          isInterstate: fields.isInterstate,
          autoRoundOff: fields.autoRoundOff,
        },
      ),
    [
      fields.items,
      fields.discountAmount,
      fields.discountType,
      fields.priceIncludesGst,
      fields.isInterstate,
      fields.autoRoundOff,
      gstEnabled,
    ],
  );

  const getCartState = useCallback(
    () =>
      cartStateText({
        items: fields.items,
        discountAmount: fields.discountAmount,
        discountType: fields.discountType,
        notes: fields.notes,
      }),
    [fields.items, fields.discountAmount, fields.discountType, fields.notes],
  );

  const value = useMemo<CartContextValue>(
    () => ({ ...fields, ...totals, ...operations, getCartState }),
    [fields, totals, operations, getCartState],
  );
  return <CartContext.Provider value={value}>{children}</CartContext.Provider>;
}

export function useCart(): CartContextValue {
  const value = useContext(CartContext);
  if (!value) throw new Error('useCart must be used within a CartProvider');
  return value;
}
