import { describe, expect, it } from 'vitest';
import { addRecipeLine, ingredientsOf, linesOfRecipe, marginChip, plateCost, plateCostText, recipeRows, type Ingredient } from './recipe';
import type { Product } from '../shell/records';

const rice: Ingredient = { id: 1, name: 'Rice', unit: 'kg', cost_price: 60, stock_quantity: 7 };
const oil: Ingredient = { id: 2, name: 'Oil', unit: 'ltr', cost_price: 150, stock_quantity: 1 };

describe('addRecipeLine', () => {
  it.each([
    [null, '1', [], 'Pick an ingredient first.'],
    [rice, '', [], 'How much of it does one plate use?'],
    [rice, '0', [], 'How much of it does one plate use?'],
    [rice, '-1', [], 'How much of it does one plate use?'],
    [rice, 'abc', [], 'How much of it does one plate use?'],
    [rice, '0.2', [{ ingredient_id: 1, quantity: 0.5 }], 'Rice is already in this recipe.'],
    // The quantity is checked before the duplicate.
    [rice, '0', [{ ingredient_id: 1, quantity: 0.5 }], 'How much of it does one plate use?'],
  ])('%j with %j says %j', (ingredient, quantity, lines, warning) => {
    expect(addRecipeLine(lines, ingredient, quantity)).toEqual({ warning });
  });
  it('appends the line', () => {
    expect(addRecipeLine([{ ingredient_id: 1, quantity: 2 }], oil, '0.05')).toEqual({
      lines: [
        { ingredient_id: 1, quantity: 2 },
        { ingredient_id: 2, quantity: 0.05 },
      ],
    });
  });
});

describe('recipeRows', () => {
  it.each([
    [
      { ingredient_id: 1, quantity: 2 },
      { name: 'Rice', perPlate: '2 kg', cost: '₹120.00', inStock: '7 kg', plates: '3 plates' },
    ],
    [
      { ingredient_id: 2, quantity: 1 },
      { name: 'Oil', perPlate: '1 ltr', cost: '₹150.00', inStock: '1 ltr', plates: '1 plate' },
    ],
    [
      { ingredient_id: 2, quantity: 3 },
      { name: 'Oil', perPlate: '3 ltr', cost: '₹450.00', inStock: '1 ltr', plates: '0 plates' },
    ],
    [
      { ingredient_id: 44, quantity: 3 },
      { name: '#44', perPlate: '3', cost: '₹0.00', inStock: '—', plates: null },
    ],
  ])('%j', (line, expected) => {
    expect(recipeRows([line], [rice, oil])[0]).toMatchObject(expected);
  });
  it('a stock below zero gives a count below zero (floor)', () => {
    expect(recipeRows([{ ingredient_id: 9, quantity: 2 }], [{ ...rice, id: 9, stock_quantity: -3 }])[0].plates).toBe('-2 plates');
  });
});

describe('plate cost and margin', () => {
  it('sums the known ingredients only', () => {
    const cost = plateCost(
      [
        { ingredient_id: 1, quantity: 0.25 },
        { ingredient_id: 2, quantity: 0.1 },
        { ingredient_id: 44, quantity: 5 },
      ],
      [rice, oil],
    );
    expect(cost).toBeCloseTo(30, 10);
    expect(plateCostText(cost)).toBe('Costs ₹30.00 a plate');
  });
  it.each([
    [62.5, 100, { text: '38% margin', color: 'success' }],
    [30, 100, { text: '70% margin', color: 'success' }],
    [100, 100, { text: 'Sold below what it costs to make', color: 'error' }],
    [120, 100, { text: 'Sold below what it costs to make', color: 'error' }],
    [0, 50, { text: '100% margin', color: 'success' }],
    [10, 0, null],
  ])('cost %j at price %j', (cost, price, expected) => {
    expect(marginChip(cost, price)).toEqual(expected);
  });
});

describe('reading', () => {
  it('takes the raw materials as ingredients', () => {
    const products = [
      { id: 1, is_raw_material: true, is_active: true },
      { id: 2, is_raw_material: false, is_active: true },
    ] as Product[];
    expect(ingredientsOf(products).map((p) => p.id)).toEqual([1]);
  });
  it.each([
    [{ lines: [{ id: 5, ingredient_id: 3, quantity: 0.5, ingredient_name: 'x' }] }, [{ ingredient_id: 3, quantity: 0.5 }]],
    [{ lines: [] }, []],
    [{}, null],
    [null, null],
  ])('a recipe reply %j gives %j', (reply, expected) => {
    expect(linesOfRecipe(reply)).toEqual(expected);
  });
});
