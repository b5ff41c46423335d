import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  capitalise,
  csvFileName,
  fillLevel,
  levelFigures,
  levelNarrowing,
  monthFigures,
  movementColour,
  movementDate,
  movementsCsv,
  reorderValue,
  shortage,
  shownMovements,
  stockAdjustment,
  stockStatus,
} from './inventoryRules';
import type { InventoryMovement, StockLevel } from '../shell/records';

const level = (name: string, stock: number, threshold: number, changes: Partial<StockLevel> = {}): StockLevel => ({
  id: name.length,
  name,
  sku: null,
  stock_quantity: stock,
  low_stock_threshold: threshold,
  unit: 'pcs',
  category_name: null,
  price: 10,
  cost_price: 4,
  ...changes,
});

const movement = (changes: Partial<InventoryMovement>): InventoryMovement => ({
  id: 1,
  product_id: 1,
  product_name: 'Tea',
  sku: null,
  type: 'adjustment',
  quantity_change: 1,
  reason: null,
  user_id: 1,
  user_name: 'Asha Rao',
  created_at: '2025-03-05 10:00:00',
  ...changes,
});

// The shop's clock for these tests: India, where a UTC evening is the next local day.
const zone = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = zone;
  vi.useRealTimers();
});

describe('stockStatus and fillLevel', () => {
  it.each([
    [0, 10, 'out', 0],
    [-2, 10, 'out', 0],
    [0, 0, 'out', 100],
    [10, 10, 'low', 33],
    [0.5, 10, 'low', 2],
    [15, 10, 'ok', 50],
    [45, 10, 'ok', 100],
    [5, -1, 'ok', 100],
  ])('stock %j at threshold %j is %s with a bar filled to %j', (stock, threshold, status, fill) => {
    expect(stockStatus(level('x', stock, threshold))).toBe(status);
    expect(fillLevel(level('x', stock, threshold))).toBe(fill);
  });
});

describe('levels', () => {
  const levels = [
    level('Atta', 50, 10, { sku: 'AT-1', category_name: 'Grains', cost_price: 30.4, price: 42 }),
    level('Basmati', 10, 10, { category_name: 'Grains' }),
    level('Cumin', 0, 5, { sku: 'sp-cu' }),
    level('Dal', -1, 5),
  ];
  it('counts and values the loaded levels', () => {
    expect(levelFigures(levels)).toEqual({
      total: 4,
      healthy: 1,
      low: 1,
      out: 2,
      costValue: 50 * 30.4 + 10 * 4 + 0 - 4,
      retailValue: 50 * 42 + 100 + 0 - 10,
    });
  });
  it('while the low list is loaded nothing is healthy', () => {
    expect(levelFigures(levels.slice(1)).healthy).toBe(0);
  });
  it.each([
    ['all', '', { lowStockOnly: false, outOnly: false, search: '' }],
    ['low', '', { lowStockOnly: true, outOnly: false, search: '' }],
    ['out', '', { lowStockOnly: true, outOnly: true, search: '' }],
    ['all', 'grain', { lowStockOnly: false, outOnly: false, search: 'grain' }],
    ['out', 'SP-CU', { lowStockOnly: true, outOnly: true, search: 'SP-CU' }],
  ] as const)('choice %s with search %j asks for %j', (choice, search, asked) => {
    expect(levelNarrowing(choice, search)).toEqual(asked);
  });
});

describe('the low-stock list', () => {
  it.each([
    [level('at', 10, 10), 0],
    [level('below', 4, 10), 6],
    [level('neg', -2, 3), 5],
    [level('above', 12, 10), 0],
  ])('shortage of %j is %j', (l, expected) => {
    expect(shortage(l)).toBe(expected);
  });
  it('values the reorder at cost', () => {
    expect(reorderValue([level('a', 4, 10, { cost_price: 2.5 }), level('b', 10, 10)])).toBe(15);
  });
});

describe('movements', () => {
  it.each([
    ['sale', 'error'],
    ['purchase', 'success'],
    ['adjustment', 'warning'],
    ['return', 'info'],
    ['damage', 'default'],
  ])('%s is coloured %s', (type, colour) => {
    expect(movementColour(type)).toBe(colour);
  });
  it('capitalises the type for display', () => {
    expect(capitalise('purchase_return')).toBe('Purchase_return');
  });
  it.each([
    ['2025-03-05 20:15:09', '2025-03-06 01:45'],
    ['2025-03-05 00:00:00', '2025-03-05 05:30'],
    ['not a date', 'not a date'],
  ])('stored %j is shown as the local %j', (stored, shown) => {
    expect(movementDate(stored)).toBe(shown);
  });
  it('searches product name and SKU in any case', () => {
    const list = [
      movement({ id: 1, product_name: 'Masala Tea' }),
      movement({ id: 2, product_name: 'Rice', sku: 'TEA-9' }),
      movement({ id: 3, product_name: 'Dal' }),
    ];
    expect(shownMovements(list, 'tea').map((m) => m.id)).toEqual([1, 2]);
    expect(shownMovements(list, '').map((m) => m.id)).toEqual([1, 2, 3]);
  });
  it("counts this local month's movements", () => {
    const now = new Date(2025, 3, 1, 9, 0); // 1 April, local
    const list = [
      movement({ quantity_change: 5, created_at: '2025-03-31 19:00:00' }), // 1 April 00:30 local
      movement({ quantity_change: -2.4, created_at: '2025-04-01 02:00:00' }),
      movement({ quantity_change: 3, created_at: '2025-03-31 18:00:00' }), // still 31 March locally
      movement({ quantity_change: -1, created_at: '2024-04-01 10:00:00' }),
    ];
    expect(monthFigures(list, now)).toEqual({ count: 2, added: 5, removed: 2.4 });
  });
});

describe('stockAdjustment', () => {
  it.each(['', '0', '-0', 'abc', '  '])('quantity %j never reaches the command', (quantity) => {
    expect(stockAdjustment(3, 'purchase', quantity, '', 1)).toBeNull();
  });
  it.each([
    ['purchase', '-4', '', { adjustment_type: 'purchase', quantity_change: -4, reason: null }],
    ['adjustment', '2.5', 'Counted', { adjustment_type: 'adjustment', quantity_change: 2.5, reason: 'Counted' }],
  ])('%s %j', (type, quantity, reason, expected) => {
    expect(stockAdjustment(3, type, quantity, reason, 7)).toEqual({ product_id: 3, user_id: 7, ...expected });
  });
});

describe('CSV', () => {
  it('writes the header unquoted, one quoted line per row and no line feed at the end', () => {
    const text = movementsCsv([
      movement({
        product_name: 'Tea "Gold"',
        sku: 'T-1',
        type: 'damage',
        quantity_change: -0.5,
        reason: '=cmd',
        created_at: '2025-03-05 20:15:09',
      }),
      movement({ product_name: 'Rice', quantity_change: 12 }),
    ]);
    expect(text).toBe(
      'Date,Product,SKU,Type,Qty Change,Reason,User\n' +
        `"2025-03-06 01:45","Tea ""Gold""","T-1","damage","-0.5","'=cmd","Asha Rao"\n` +
        '"2025-03-05 15:30","Rice","","adjustment","12","","Asha Rao"',
    );
  });

  it('names the file after the local day', () => {
    expect(csvFileName(new Date(2025, 2, 6, 1, 45))).toBe('inventory-adjustments-2025-03-06.csv');
  });
});
