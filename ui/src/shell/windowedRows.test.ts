import { describe, expect, it } from 'vitest';
import { countOf, pagesInView, pagesToKeep, placeOf, totalFromFirstPage } from './windowedRows';

describe('pagesInView', () => {
  it.each([
    // first, last, total, page size, margin → pages
    { first: 0, last: 15, total: 5000, size: 200, margin: 100, pages: [0] },
    { first: 0, last: 15, total: 0, size: 200, margin: 100, pages: [] },
    { first: 0, last: 15, total: 10, size: 200, margin: 100, pages: [0] },
    { first: 150, last: 170, total: 5000, size: 200, margin: 100, pages: [0, 1] },
    { first: 250, last: 270, total: 5000, size: 200, margin: 100, pages: [0, 1] },
    { first: 350, last: 370, total: 5000, size: 200, margin: 100, pages: [1, 2] },
    { first: 4985, last: 4999, total: 5000, size: 200, margin: 100, pages: [24] },
    { first: 4890, last: 4999, total: 5000, size: 200, margin: 100, pages: [23, 24] },
    // a list that ends mid-page, and a view past its end after it shrank
    { first: 195, last: 210, total: 201, size: 200, margin: 0, pages: [0, 1] },
    { first: 900, last: 920, total: 201, size: 200, margin: 100, pages: [] },
    { first: 10, last: 5, total: 5000, size: 200, margin: 100, pages: [] },
  ])('rows $first-$last of $total: pages $pages', ({ first, last, total, size, margin, pages }) => {
    expect(pagesInView(first, last, total, size, margin)).toEqual(pages);
  });
});

describe('pagesToKeep', () => {
  it.each([
    { held: [0], wanted: [0], keep: [0] },
    { held: [0, 1, 2], wanted: [1, 2], keep: [0, 1, 2] },
    // at most five pages of 200: the farthest from the view go first
    { held: [0, 1, 2, 3, 4, 5, 6], wanted: [5, 6], keep: [2, 3, 4, 5, 6] },
    { held: [0, 1, 2, 3, 4, 20, 21], wanted: [20, 21], keep: [2, 3, 4, 20, 21] },
    { held: [0, 1, 2, 3, 4, 5], wanted: [0], keep: [0, 1, 2, 3, 4] },
    { held: [3, 9, 10, 11, 12, 13], wanted: [], keep: [3, 9, 10, 11, 12] },
  ])('held $held, wanted $wanted: keeps $keep', ({ held, wanted, keep }) => {
    expect(pagesToKeep(held, wanted, 200, 1000)).toEqual(keep);
  });

  it('never keeps more rows than allowed', () => {
    const held = Array.from({ length: 40 }, (_, i) => i);
    expect(pagesToKeep(held, [39], 200, 1000).length * 200).toBeLessThanOrEqual(1000);
    expect(pagesToKeep(held, [39], 300, 1000)).toEqual([37, 38, 39]);
  });
});

describe('placeOf, totalFromFirstPage, countOf', () => {
  it.each([
    { index: 0, page: 0, at: 0 },
    { index: 199, page: 0, at: 199 },
    { index: 200, page: 1, at: 0 },
    { index: 4999, page: 24, at: 199 },
  ])('row $index is at $at of page $page', ({ index, page, at }) => {
    expect(placeOf(index, 200)).toEqual({ page, at });
  });

  it.each([
    { length: 0, total: 0 },
    { length: 199, total: 199 },
    { length: 200, total: null },
  ])('a first page of $length rows tells the total $total', ({ length, total }) => {
    expect(totalFromFirstPage(length, 200)).toBe(total);
  });

  it.each([
    { reply: 5000, count: 5000 },
    { reply: 0, count: 0 },
    { reply: -1, count: null },
    { reply: 2.5, count: null },
    { reply: '12', count: null },
    { reply: null, count: null },
  ])('the count reply $reply reads as $count', ({ reply, count }) => {
    expect(countOf(reply)).toBe(count);
  });
});
