import { describe, expect, test } from 'vitest';
import type { CartItem, CartLineInput } from '../shell/bill';
import {
  cartStateText,
  lineJustChanged,
  parseCartState,
  savedLineCount,
  withItemAdded,
  withItemField,
  withoutItem,
  withQuantity,
  type SavedCart,
} from './cartState';

const product = (id: number, changes: Partial<CartLineInput> = {}): CartLineInput => ({
  product_id: id,
  item_code: `C${id}`,
  product_name: `Product ${id}`,
  hsn_code: '',
  unit_price: 10 * id,
  gst_rate: 5,
  cess_rate: 0,
  ...changes,
});

describe('cart lines', () => {
  test('adding the same product again adds to its line and keeps the first price and names', () => {
    let items: CartItem[] = withItemAdded([], product(1));
    items = withItemAdded(items, product(2), 3);
    items = withItemAdded(items, product(1, { unit_price: 99, product_name: 'Renamed' }));
    expect(items).toEqual([
      { ...product(1), quantity: 2, discount: 0, notes: '' },
      { ...product(2), quantity: 3, discount: 0, notes: '' },
    ]);
  });

  test.each([
    [0, []],
    [-1, []],
    [4, [4]],
  ])('setting the quantity to %s', (quantity, left) => {
    const items = withQuantity(withItemAdded([], product(1)), 1, quantity);
    expect(items.map((item) => item.quantity)).toEqual(left);
  });

  test('removing a line and changing one field leave the others alone', () => {
    const items = withItemAdded(withItemAdded([], product(1)), product(2));
    expect(withoutItem(items, 1).map((i) => i.product_id)).toEqual([2]);
    expect(withItemField(items, 2, 'discount', 5).map((i) => i.discount)).toEqual([0, 5]);
    expect(withItemField(items, 1, 'notes', 'gift wrap')[0].notes).toBe('gift wrap');
  });

  const two = withItemAdded(withItemAdded([], product(1)), product(2));
  test.each([
    ['a new line', two, withItemAdded(two, product(3)), 3],
    ['one more of an earlier line', two, withItemAdded(two, product(1)), 1],
    ['a quantity set', two, withQuantity(two, 2, 5), 2],
    ['a line removed', two, withoutItem(two, 2), null],
    ['a note only', two, withItemField(two, 1, 'notes', 'gift wrap'), null],
    ['a held bill resumed', [], two, 2],
    ['nothing changed', two, two, null],
  ])('the line just changed after %s', (_, before, after, changed) => {
    expect(lineJustChanged(before, after)).toBe(changed);
  });
});

describe('saved cart', () => {
  const cart: SavedCart = {
    items: withItemAdded(withItemAdded([], product(1, { hsn_code: '0401' })), product(2), 2),
    discountAmount: 5,
    discountType: 'percent',
    notes: 'deliver by 6',
  };

  test('the text has its keys in a fixed order', () => {
    const text = cartStateText(cart);
    expect(text.startsWith('{"items":[{"product_id":1,"item_code":"C1","product_name":"Product 1","hsn_code":"0401",')).toBe(true);
    expect(text).toContain('"unit_price":10,"gst_rate":5,"cess_rate":0,"quantity":1,"discount":0,"notes":""}');
    expect(text.endsWith('],"discountAmount":5,"discountType":"percent","notes":"deliver by 6"}')).toBe(true);
  });

  test('reading the text back gives the same cart', () => {
    expect(parseCartState(cartStateText(cart))).toEqual(cart);
  });

  test.each([
    ['{}', { items: [], discountAmount: 0, discountType: 'flat', notes: '' }],
    ['{"items":[],"discountAmount":3}', { items: [], discountAmount: 3, discountType: 'flat', notes: '' }],
    ['{"discountType":"","notes":null}', { items: [], discountAmount: 0, discountType: 'flat', notes: '' }],
  ])("missing parts of %s take the empty cart's values", (text, want) => {
    expect(parseCartState(text)).toEqual(want);
  });

  test('lines that cannot be billed are left out; missing texts and rates become empty and 0', () => {
    const text = JSON.stringify({
      items: [
        { product_id: 7, product_name: 'Salt', unit_price: 20, quantity: 2 },
        { product_id: 8, unit_price: 'ten', quantity: 1 },
        { product_id: 9, unit_price: 5, quantity: 0 },
        'junk',
      ],
    });
    expect(parseCartState(text).items).toEqual([
      {
        product_id: 7,
        item_code: '',
        product_name: 'Salt',
        hsn_code: '',
        unit_price: 20,
        gst_rate: 0,
        cess_rate: 0,
        quantity: 2,
        discount: 0,
        notes: '',
      },
    ]);
  });

  test.each(['not json', '[1,2]', 'null', '"text"'])('%s is refused', (text) => {
    expect(() => parseCartState(text)).toThrow();
  });

  test.each([
    ['{"items":[{},{},{}]}', 3],
    ['{"items":[]}', 0],
    ['{}', 0],
    ['oops', 0],
    ['', 0],
    [null, 0],
  ])('a held bill %s counts %s lines', (text, count) => {
    expect(savedLineCount(text)).toBe(count);
  });
});
