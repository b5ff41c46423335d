// The recipe editor's rules: adding a line, what each line costs and how many plates
// the stock allows, and the plate cost against the selling price. Money here is
// always in rupees.

import { formatAmount, formatQuantity } from '../shell/format';
import { parseDecimal } from './numbers';
import type { Product } from '../shell/records';

export type RecipeLine = {
  ingredient_id: number;
  quantity: number;
};

export type Ingredient = Pick<Product, 'id' | 'name' | 'unit' | 'cost_price' | 'stock_quantity'>;

/** The ingredients a dish may use: the raw materials among the active products. */
export function ingredientsOf(products: readonly Product[]): Ingredient[] {
  return products.filter((p) => p.is_raw_material && p.is_active !== false);
}

export type AddResult = { lines: RecipeLine[] } | { warning: string };

/** Adds a line, or says why not: the first failing check wins. */
export function addRecipeLine(lines: readonly RecipeLine[], ingredient: Ingredient | null, quantityText: string): AddResult {
  if (!ingredient) return { warning: 'Pick an ingredient first.' };
  const quantity = parseDecimal(quantityText);
  if (!(quantity > 0)) return { warning: 'How much of it does one plate use?' };
  if (lines.some((line) => line.ingredient_id === ingredient.id)) {
    return { warning: `${ingredient.name} is already in this recipe.` };
  }
  return { lines: [...lines, { ingredient_id: ingredient.id, quantity }] };
}

export interface RecipeRow {
  ingredient_id: number;
  name: string;
  perPlate: string;
  cost: string;
  inStock: string;
  plates: string | null;
}

export function platesText(n: number): string {
  return `${n} plate${n === 1 ? '' : 's'}`;
}

export function recipeRows(lines: readonly RecipeLine[], ingredients: readonly Ingredient[]): RecipeRow[] {
  const byId = new Map(ingredients.map((i) => [i.id, i]));
  return lines.map((line) => {
    const known = byId.get(line.ingredient_id);
    if (!known) {
      return {
        ingredient_id: line.ingredient_id,
        name: `#${line.ingredient_id}`,
        perPlate: formatQuantity(line.quantity),
        cost: '₹' + formatAmount(0),
        inStock: '—',
        plates: null,
      };
    }
    return {
      ingredient_id: line.ingredient_id,
      name: known.name,
      perPlate: `${formatQuantity(line.quantity)} ${known.unit}`,
      cost: '₹' + formatAmount(known.cost_price * line.quantity),
      inStock: `${formatQuantity(known.stock_quantity)} ${known.unit}`,
      plates: line.quantity > 0 ? platesText(Math.floor(known.stock_quantity / line.quantity)) : null,
    };
  });
}

/** What one plate costs in ingredients; an unknown ingredient costs nothing. */
export function plateCost(lines: readonly RecipeLine[], ingredients: readonly Ingredient[]): number {
  const byId = new Map(ingredients.map((i) => [i.id, i]));
  return lines.reduce((sum, line) => sum + (byId.get(line.ingredient_id)?.cost_price ?? 0) * line.quantity, 0);
}

export function plateCostText(cost: number): string {
  return `Costs ₹${formatAmount(cost)} a plate`;
}

/** The margin chip, or none while there is no selling price. */
export function marginChip(cost: number, price: number): { text: string; color: 'success' | 'error' } | null {
  if (!(price > 0)) return null;
  if (cost < price) return { text: `${Math.round(((price - cost) / price) * 100)}% margin`, color: 'success' };
  return { text: 'Sold below what it costs to make', color: 'error' };
}

/** The lines of a loaded recipe, in its order. */
export function linesOfRecipe(reply: unknown): RecipeLine[] | null {
  const lines = (reply as { lines?: unknown } | null)?.lines;
  if (!Array.isArray(lines)) return null;
  return lines.map((line: { ingredient_id: number; quantity: number }) => ({
    ingredient_id: line.ingredient_id,
    quantity: line.quantity,
  }));
}
