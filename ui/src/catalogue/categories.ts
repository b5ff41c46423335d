// The category cards and the category dialog, shared by the product and the service
// categories: the same colours, the same form, the same counts.

import { integerOr } from './numbers';
import type { Category, CreateCategory, CreateServiceCategory } from '../shell/records';

/** What a product or a service category is saved with: the form's record suits either. */
export type CategoryRecord = CreateCategory & CreateServiceCategory;

export const CATEGORY_COLOURS: readonly string[] = [
  '#1565C0',
  '#2E7D32',
  '#FF8F00',
  '#C62828',
  '#6A1B9A',
  '#00838F',
  '#4E342E',
  '#37474F',
  '#AD1457',
  '#00695C',
  '#E65100',
  '#283593',
];

export const DEFAULT_CATEGORY_COLOUR = '#1565C0';

export interface CategoryForm {
  name: string;
  description: string;
  color: string;
  sort_order: string;
}

/** The dialog's values: a new category comes after the `count` there are. */
export function categoryFormFor(category: Category | null, count: number): CategoryForm {
  if (!category) return { name: '', description: '', color: DEFAULT_CATEGORY_COLOUR, sort_order: String(count + 1) };
  return {
    name: category.name,
    description: category.description ?? '',
    color: category.color || DEFAULT_CATEGORY_COLOUR,
    sort_order: String(category.sort_order),
  };
}

export function canSaveCategory(form: CategoryForm, saving = false): boolean {
  return !saving && form.name.trim() !== '';
}

/** What a save sends: exactly the four fields. */
export function categoryRecord(form: CategoryForm): CategoryRecord {
  return {
    name: form.name,
    description: form.description,
    color: form.color,
    sort_order: integerOr(form.sort_order, 0),
  };
}

/** How many of `items` belong to each category id. */
export function countByCategory(items: readonly { category_id: number | null }[]): Map<number, number> {
  const counts = new Map<number, number>();
  for (const item of items) {
    if (item.category_id === null || item.category_id === undefined) continue;
    counts.set(item.category_id, (counts.get(item.category_id) ?? 0) + 1);
  }
  return counts;
}

/** The counts as the back end answered them, [{category_id, count}]; unreadable rows are left out. */
export function countsOfReply(reply: unknown): Map<number, number> {
  const counts = new Map<number, number>();
  if (!Array.isArray(reply)) return counts;
  for (const row of reply as unknown[]) {
    const r = row as { category_id?: unknown; count?: unknown } | null;
    if (r && typeof r.category_id === 'number' && typeof r.count === 'number') counts.set(r.category_id, r.count);
  }
  return counts;
}

/** The card's colours: top border, badge letter and badge ground. */
export function categoryCardColours(category: Pick<Category, 'color'>) {
  const badge = category.color || DEFAULT_CATEGORY_COLOUR;
  return { border: category.color || '#ccc', badge, badgeGround: badge + '20' };
}

/** The badge letter: the first character of the name. */
export function categoryInitial(name: string): string {
  return Array.from(name)[0] ?? '';
}
