// The page arithmetic of a long list fetched in pages as it scrolls: which pages hold the
// rows in view with a margin, which pages to keep when more arrive (never more than a
// thousand rows at once), where a row sits, and what a first page tells of the total.

/** Rows per command reply: a page of products is well under a megabyte of JSON. */
export const PAGE_SIZE = 200;
/** The most rows a list holds at once. */
export const MAX_ROWS = 1000;

/**
 * The pages holding rows `first` to `last` (the rows drawn), widened by `margin` rows
 * either side so that a short scroll finds its rows already there; none of an empty list.
 */
export function pagesInView(first: number, last: number, total: number, pageSize = PAGE_SIZE, margin = pageSize / 2): number[] {
  if (total <= 0 || last < first) return [];
  const from = Math.max(0, Math.floor((first - margin) / pageSize));
  const to = Math.min(Math.ceil(total / pageSize) - 1, Math.floor((last + margin) / pageSize));
  const pages: number[] = [];
  for (let page = from; page <= to; page += 1) pages.push(page);
  return pages;
}

/**
 * The pages to keep of those `held`: every page `wanted`, then the held ones nearest to
 * them, as many as `maxRows` allows.
 */
export function pagesToKeep(held: readonly number[], wanted: readonly number[], pageSize = PAGE_SIZE, maxRows = MAX_ROWS): number[] {
  const room = Math.max(1, Math.floor(maxRows / pageSize));
  const want = new Set(wanted);
  const distance = (page: number) => (wanted.length === 0 ? 0 : Math.min(...wanted.map((w) => Math.abs(w - page))));
  const others = held.filter((page) => !want.has(page)).sort((a, b) => distance(a) - distance(b) || a - b);
  const kept = [...held.filter((page) => want.has(page)), ...others].slice(0, room);
  return kept.sort((a, b) => a - b);
}

/** The page a row is on and its place in that page. */
export function placeOf(index: number, pageSize = PAGE_SIZE): { page: number; at: number } {
  return { page: Math.floor(index / pageSize), at: index % pageSize };
}

/** A first page shorter than a page is the whole list: its length is the total, no count needed. */
export function totalFromFirstPage(length: number, pageSize = PAGE_SIZE): number | null {
  return length < pageSize ? length : null;
}

/** A count reply as a row total: a whole number of at least 0, else none. */
export function countOf(reply: unknown): number | null {
  return typeof reply === 'number' && Number.isInteger(reply) && reply >= 0 ? reply : null;
}
