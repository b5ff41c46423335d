import { describe, expect, test } from 'vitest';
import {
  addDish,
  changeQuantity,
  cleanQuantityText,
  dishNotFoundText,
  dishOnEnter,
  DISH_OPTIONS,
  findDishes,
  effectiveLines,
  hasUnsavedLines,
  isTypedKey,
  pendingLines,
  parseQuantityPrefix,
  prefixProblem,
  quantityOfText,
  quantityOnChoosing,
  runningTotal,
  saveCaption,
  tableForText,
  typeDishes,
  typeTable,
  type Dish,
  type DishSearch,
  type DishTyping,
  type ScreenLine,
} from './orderRules';
import type { TableOrderItem } from '../shell/records';

const dish = (id: number, name: string, changes: Partial<Dish> = {}): Dish => ({
  id,
  name,
  item_code: null,
  sku: null,
  barcode: null,
  price: 10 * id,
  gst_rate: 5,
  tax_regime: 'gst',
  is_bar: false,
  is_raw_material: false,
  ...changes,
});

const tea = dish(1, 'Masala Tea', { item_code: 'MT' });
const naan = dish(2, 'Butter Naan', { sku: 'BN-2', barcode: '890123' });
const beer = dish(3, 'Beer', { tax_regime: 'vat', is_bar: true, gst_rate: 10 });
const x2 = dish(4, 'X2 Burger');
const dishes = [tea, naan, beer, x2];

const sent = (changes: Partial<TableOrderItem> = {}): TableOrderItem => ({
  id: 11,
  product_id: 1,
  name: 'Masala Tea',
  code: 'MT',
  price: 10,
  quantity: 2,
  gst_rate: 5,
  is_bar: false,
  tax_regime: 'gst',
  kot_number: 4,
  sent_at: '2025-01-01 10:00:00',
  voided_at: null,
  void_reason: null,
  ...changes,
});

describe('parseQuantityPrefix', () => {
  test.each<[string, number | null, string]>([
    ['2x tea', 2, 'tea'],
    ['2 x tea', 2, 'tea'],
    ['3*dal', 3, 'dal'],
    ['4 × naan', 4, 'naan'],
    ['12X roti', 12, 'roti'],
    ['  5 lassi', 5, 'lassi'],
    ['2 butter naan', 2, 'butter naan'],
    ['999 x a', 999, 'a'],
    ['1000 x tea', null, '1000 x tea'],
    ['0x tea', null, '0x tea'],
    ['2x', null, '2x'],
    ['2x ', 2, ' '],
    ['tea', null, 'tea'],
    ['2tea', null, '2tea'],
    ['', null, ''],
  ])('%j', (text, quantity, term) => {
    expect(parseQuantityPrefix(text)).toEqual({ quantity, term });
  });
});

/** The catalogue's search, as the back end answers it: a text anywhere in a name or a code, any case, at most 30. */
const catalogue =
  (list: readonly Dish[], asked: string[] = []): DishSearch =>
  (text) => {
    asked.push(text);
    const needle = text.toLowerCase();
    const found = list.filter((d) => [d.name, d.item_code, d.sku, d.barcode].some((f) => f !== null && f.toLowerCase().includes(needle)));
    return Promise.resolve(found.slice(0, DISH_OPTIONS));
  };

describe('findDishes', () => {
  const many = Array.from({ length: 40 }, (_, i) => dish(i + 1, `Dish ${i + 1}`));
  test.each<[string, readonly Dish[], string, number[], string[]]>([
    ['empty text: the first 30', many, '  ', many.slice(0, 30).map((d) => d.id), ['']],
    ['the typed text, trimmed', dishes, ' NAAN ', [2], ['NAAN']],
    ['no direct match: the term after the quantity', dishes, '2x tea', [1], ['2x tea', 'tea']],
    ['a direct match wins over the prefix', dishes, 'x2', [4], ['x2']],
    ['nothing for an unknown dish', dishes, '3 pizza', [], ['3 pizza', 'pizza']],
    ['no second search without a prefix', dishes, 'pizza', [], ['pizza']],
  ])('%s', async (_name, list, typed, ids, searches) => {
    const asked: string[] = [];
    expect((await findDishes(typed, catalogue(list, asked))).map((d) => d.id)).toEqual(ids);
    expect(asked).toEqual(searches);
  });
});

describe('quantityOnChoosing', () => {
  test.each<[string, Dish, string, number | null]>([
    ['a quantity and part of the name', tea, '2x tea', 2],
    ['part of the name only', tea, 'tea', null],
    ['text found in the code takes no quantity', x2, 'x2', null],
    ['a blank as separator', naan, '3 butter', 3],
  ])('%s', (_name, chosen, typed, quantity) => {
    expect(quantityOnChoosing(chosen, typed)).toBe(quantity);
  });
});

describe('the quantity field', () => {
  test.each<[string, string, number]>([
    ['3', '3', 3],
    ['a1b2c3d4', '123', 123],
    ['', '', 1],
    ['0', '0', 1],
  ])('%j', (typed, kept, adds) => {
    expect(cleanQuantityText(typed)).toBe(kept);
    expect(quantityOfText(cleanQuantityText(typed))).toBe(adds);
  });
});

describe('adding and changing lines', () => {
  test('a dish already sent gets a second, pending line; the sent line is untouched', () => {
    const lines = addDish([sent()], tea, 1);
    expect(lines).toHaveLength(2);
    expect(lines[0]).toEqual(sent());
    expect(lines[1]).toMatchObject({ product_id: 1, quantity: 1, code: 'MT' });
    expect(pendingLines(lines)).toEqual([lines[1]]);
  });

  test('a pending line of the same dish grows; a new dish takes code, regime and bar flag', () => {
    let lines = addDish([], beer, 2);
    lines = addDish(lines, beer, 3);
    lines = addDish(lines, naan, 1);
    expect(lines).toEqual([
      { product_id: 3, name: 'Beer', code: null, price: 30, quantity: 5, gst_rate: 10, tax_regime: 'vat', is_bar: true },
      { product_id: 2, name: 'Butter Naan', code: 'BN-2', price: 20, quantity: 1, gst_rate: 5, tax_regime: 'gst', is_bar: false },
    ]);
  });

  test('a dish without a regime is a GST line', () => {
    expect(addDish([], dish(9, 'Soup', { tax_regime: null }), 1)[0]).toMatchObject({ tax_regime: 'gst' });
  });

  test('minus to 0 removes a pending line; sent and voided lines do not change', () => {
    const lines: ScreenLine[] = [sent(), sent({ id: 12, voided_at: 'x', kot_number: null }), ...addDish([], naan, 1)];
    expect(changeQuantity(lines, 2, -1)).toEqual(lines.slice(0, 2));
    expect(changeQuantity(lines, 2, 1)[2].quantity).toBe(2);
    expect(changeQuantity(lines, 0, -1)).toEqual(lines);
    expect(changeQuantity(lines, 1, 1)).toEqual(lines);
  });

  test('the total leaves out voided lines and counts the picked dish', () => {
    const lines: ScreenLine[] = [sent(), sent({ id: 12, voided_at: 'x', void_reason: 'cold' })];
    expect(runningTotal(lines)).toBe(20);
    expect(runningTotal(effectiveLines(lines, naan, '3'))).toBe(80);
    expect(runningTotal(effectiveLines(lines, naan, ''))).toBe(40);
  });
});

describe('saveCaption', () => {
  const pending = addDish(addDish([], tea, 1), naan, 1);
  test.each<[string, boolean, ScreenLine[], boolean, string]>([
    ['open order, nothing left', true, [], true, 'Clear table'],
    ['two new dishes with tickets on', false, pending, true, 'Save & print KOT (2) — Ctrl+S'],
    ['tickets off', false, pending, false, 'Save order (Ctrl+S)'],
    ['only sent lines', true, [sent()], true, 'Save order (Ctrl+S)'],
    ['no order and no lines', false, [], true, 'Save order (Ctrl+S)'],
  ])('%s', (_name, hasOrder, lines, kot, caption) => {
    expect(saveCaption(hasOrder, lines, kot)).toBe(caption);
  });
});

describe('prefixProblem', () => {
  const cola = dish(5, '0 Sugar Cola');
  test.each<[string, string, string]>([
    ['a negative quantity', '-5 naan', 'Quantity must be more than 0'],
    ['zero with a separator', '0x naan', 'Quantity must be more than 0'],
    ['zero with a blank', '0 naan', 'Quantity must be more than 0'],
    ['a signed zero', '+0 * tea', 'Quantity must be more than 0'],
    ['a good quantity', '2 naan', ''],
    ['an explicit plus', '+2 naan', ''],
    ['no prefix', 'naan', ''],
    ['digits without a dish after them', '-5', ''],
    ['a dish whose name reads so', '0 sugar', ''],
  ])('%s', async (_name, typed, problem) => {
    const offered = await findDishes(typed, catalogue([...dishes, cola]));
    expect(prefixProblem(offered, typed)).toBe(problem);
  });
});

describe('hasUnsavedLines', () => {
  const pending = (changes: Partial<TableOrderItem> = {}) => sent({ id: 21, kot_number: null, sent_at: null, ...changes });
  test.each<[string, ScreenLine[], ScreenLine[], boolean]>([
    ['nothing read, nothing typed', [], [], false],
    ['a new dish', [], addDish([], tea, 1), true],
    ['the lines as read', [sent(), pending()], [sent(), pending()], false],
    ['a stored pending line grown', [pending()], [pending({ quantity: 3 })], true],
    ['a stored pending line removed', [sent(), pending()], [sent()], true],
    ['a second dish on a sent one', [sent()], addDish([sent()], tea, 1), true],
    ['voided lines do not count', [sent()], [sent({ voided_at: 'x' })], false],
  ])('%s', (_name, read, now, unsaved) => {
    expect(hasUnsavedLines(read, now)).toBe(unsaved);
  });
});

describe('keys typed before the dialog is ready', () => {
  test.each<[string, boolean]>([
    ['a', true],
    [' ', true],
    ['Enter', true],
    ['Backspace', true],
    ['F2', false],
    ['Escape', false],
    ['Tab', false],
    ['Shift', false],
  ])('%j is kept: %s', (key, kept) => {
    expect(isTypedKey(key)).toBe(kept);
  });

  const tables = [{ name: 'T1' }, { name: 'T10' }, { name: 'T12' }, { name: 'G1' }];
  const keys = (text: string) => [...text].map((c) => (c === '\n' ? 'Enter' : c === '\b' ? 'Backspace' : c));

  test.each<[string, string, string, string | null, string, string[]]>([
    ['a table and the keys after it', 't1\n2 biry\n', '', 'T1', 'T1', keys('2 biry\n')],
    ['the first table holding the text', '1\n', '', 'T1', 'T1', []],
    ['mended with Backspace', 'T\b\bG1\n', '', 'G1', 'G1', []],
    ['an Enter naming no table is ignored', 'T9\n\b1\nx', '', 'T1', 'T1', ['x']],
    ['an Enter on nothing is ignored', '\nT12\n', '', 'T12', 'T12', []],
    ['after what the field already held', '2\n', 'T1', 'T12', 'T12', []],
    ['no Enter yet: the text only', 'T1', '', null, 'T1', []],
  ])('table: %s', (_name, typed, before, chosen, text, rest) => {
    const played = typeTable(before, keys(typed), tables);
    expect(played.chosen?.name ?? null).toBe(chosen);
    expect(played.text).toBe(text);
    expect(played.rest).toEqual(rest);
  });

  const start: DishTyping = {
    lines: [],
    search: '',
    quantityText: '1',
    picked: null,
    focus: 'dish',
    quantitySelected: false,
    missed: '',
  };
  const biryani = dish(7, 'Chicken Biryani');
  const menu = [...dishes, biryani];
  const shown = (state: DishTyping) => state.lines.map((line) => [line.name, line.quantity]);

  test.each<[string, DishTyping, string, (string | number)[][], Partial<DishTyping>]>([
    ['a quantity and a dish', start, '2 biry\n', [['Chicken Biryani', 2]], { search: '', focus: 'dish' }],
    [
      'two dishes in a row',
      start,
      '2 biry\n3x naan\n',
      [
        ['Chicken Biryani', 2],
        ['Butter Naan', 3],
      ],
      { search: '' },
    ],
    ['still typing', start, '2 bir', [], { search: '2 bir', focus: 'dish' }],
    ['a dish without a quantity goes to Qty', start, 'naan\n', [], { picked: naan, focus: 'quantity', quantitySelected: true }],
    ['Qty typed over its selected text, then Enter', start, 'naan\n12\n', [['Butter Naan', 12]], { focus: 'dish', quantityText: '1' }],
    ['Qty keeps digits only', start, 'naan\n4a5', [], { quantityText: '45', picked: naan }],
    ['Backspace in Qty', start, 'naan\n45\b', [], { quantityText: '4', picked: naan }],
    [
      'Enter on a text that offers nothing adds nothing and names it',
      start,
      '-5 naan\n',
      [],
      { search: '-5 naan', focus: 'dish', missed: '-5 naan' },
    ],
    [
      'a dish the menu does not have is named, the text kept',
      start,
      '2 pizza \n',
      [],
      { search: '2 pizza ', focus: 'dish', missed: '2 pizza' },
    ],
    ['the next key takes the name away', start, '2 pizza\n\b', [], { search: '2 pizz', missed: '' }],
    ['mended after the miss, then found', start, 'pizza\n\b\b\b\b\bnaan\n', [], { picked: naan, focus: 'quantity', missed: '' }],
    ['Backspace mends the dish text', start, '2 x\bbiry\n', [['Chicken Biryani', 2]], { search: '' }],
    [
      'after what the field already held',
      { ...start, lines: addDish([], tea, 1), search: '2 bi' },
      'ry\n',
      [
        ['Masala Tea', 1],
        ['Chicken Biryani', 2],
      ],
      { search: '' },
    ],
  ])('dish: %s', async (_name, from, typed, lines, fields) => {
    const played = await typeDishes(from, keys(typed), (text) => findDishes(text, catalogue(menu)));
    expect(shown(played)).toEqual(lines);
    expect(played).toMatchObject(fields);
  });
});

describe('dishOnEnter', () => {
  const offered = [tea, naan, beer];
  test.each<[string, readonly (typeof tea)[], string, { text: string; id: number } | null, number | null]>([
    ['the first offered', offered, 'a', null, tea.id],
    ['the one moved to on this text', offered, 'a', { text: 'a', id: naan.id }, naan.id],
    ['a move made on another text is not taken', offered, 'an', { text: 'a', id: naan.id }, tea.id],
    ['a move to a dish no longer offered is not taken', [tea, beer], 'a', { text: 'a', id: naan.id }, tea.id],
    ['none offered', [], '2 pizza', null, null],
  ])('%s', (_name, list, typed, moved, want) => {
    expect(dishOnEnter(list, typed, moved)?.id ?? null).toBe(want);
  });

  test('a dish not found is named as the till names a code', () => {
    expect(dishNotFoundText(' 2 pizza ')).toBe('No dish found for 2 pizza');
  });
});

describe('tableForText', () => {
  const tables = [{ name: 'Patio' }, { name: 'T1' }];
  test.each<[string, string | null]>([
    ['t1', 'T1'],
    ['a', 'Patio'],
    ['', null],
    ['  ', null],
    ['X', null],
  ])('%j', (text, name) => {
    expect(tableForText(tables, text)?.name ?? null).toBe(name);
  });
});
