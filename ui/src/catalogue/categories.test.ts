import { describe, expect, it } from 'vitest';
import {
  CATEGORY_COLOURS,
  canSaveCategory,
  categoryCardColours,
  categoryFormFor,
  categoryInitial,
  categoryRecord,
  countByCategory,
  countsOfReply,
} from './categories';
import type { Category } from '../shell/records';

const category = (changes: Partial<Category> = {}): Category => ({
  id: 3,
  name: 'Snacks',
  description: null,
  color: null,
  sort_order: 4,
  is_active: true,
  ...changes,
});

describe('categoryFormFor', () => {
  it('starts a new category after the ones there are, in the first colour', () => {
    expect(categoryFormFor(null, 5)).toEqual({ name: '', description: '', color: '#1565C0', sort_order: '6' });
  });
  it.each([
    [category(), { name: 'Snacks', description: '', color: '#1565C0', sort_order: '4' }],
    [
      category({ description: 'Chips', color: '#C62828', sort_order: 0 }),
      { name: 'Snacks', description: 'Chips', color: '#C62828', sort_order: '0' },
    ],
  ])('an edited category takes its values', (input, expected) => {
    expect(categoryFormFor(input, 9)).toEqual(expected);
  });
});

describe('categoryRecord', () => {
  it.each([
    ['7', 7],
    ['', 0],
    ['abc', 0],
    ['2.5', 2],
  ])('sort order %j is sent as %j, with exactly the four fields', (sortOrder, expected) => {
    const record = categoryRecord({ name: ' Tea ', description: '', color: '#2E7D32', sort_order: sortOrder });
    expect(record).toEqual({ name: ' Tea ', description: '', color: '#2E7D32', sort_order: expected });
    expect(Object.keys(record)).toEqual(['name', 'description', 'color', 'sort_order']);
  });
});

describe('canSaveCategory', () => {
  it.each([
    ['', false, false],
    ['   ', false, false],
    ['Tea', false, true],
    ['Tea', true, false],
  ])('name %j, saving %j: %j', (name, saving, expected) => {
    expect(canSaveCategory({ name, description: '', color: '', sort_order: '0' }, saving)).toBe(expected);
  });
});

describe('cards', () => {
  it('counts items per category, leaving out those without one', () => {
    const counts = countByCategory([{ category_id: 1 }, { category_id: 2 }, { category_id: 1 }, { category_id: null }]);
    expect([...counts.entries()].sort()).toEqual([
      [1, 2],
      [2, 1],
    ]);
  });
  it.each([
    [
      [
        { category_id: 1, count: 2 },
        { category_id: 4, count: 7 },
      ],
      [
        [1, 2],
        [4, 7],
      ],
    ],
    [[], []],
    [null, []],
    [{ category_id: 1, count: 2 }, []],
    [[null, { category_id: 'x', count: 1 }, { category_id: 3 }, { category_id: 5, count: 1 }], [[5, 1]]],
  ])('the counts answered %j', (reply, entries) => {
    expect([...countsOfReply(reply).entries()]).toEqual(entries);
  });
  it.each([
    [null, { border: '#ccc', badge: '#1565C0', badgeGround: '#1565C020' }],
    ['#C62828', { border: '#C62828', badge: '#C62828', badgeGround: '#C6282820' }],
  ])('colour %j', (color, expected) => {
    expect(categoryCardColours({ color })).toEqual(expected);
  });
  it('offers the twelve swatches in order, and a badge letter that survives astral characters', () => {
    expect(CATEGORY_COLOURS).toHaveLength(12);
    expect(CATEGORY_COLOURS[11]).toBe('#283593');
    expect(categoryInitial('\u{1F375} Tea')).toBe('\u{1F375}');
    expect(categoryInitial('')).toBe('');
  });
});
