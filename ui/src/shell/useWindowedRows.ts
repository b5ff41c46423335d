// A long list fetched in pages as it scrolls: the first page and the total come first
// (so the scroll bar is right at once), then the pages the drawn rows fall on, a margin
// around them; pages far from the view are let go, so the page never holds more than
// MAX_ROWS rows. A change of `key` (the filters) starts the list afresh; an answer to
// an earlier key or an earlier reload is dropped.

import { useCallback, useEffect, useRef, useState } from 'react';
import { rejectionText } from './errors';
import { MAX_ROWS, PAGE_SIZE, countOf, pagesInView, pagesToKeep, placeOf, totalFromFirstPage } from './windowedRows';

export interface RowSource<T> {
  /** Names the list: the filters it is fetched with. */
  key: string;
  page: (limit: number, offset: number) => Promise<T[]>;
  count: () => Promise<number>;
}

export interface WindowedRows<T> {
  total: number;
  /** Until the first page is there (the total follows it at once when the list is longer). */
  loading: boolean;
  /** The failure of the last call, to be shown where the list is. */
  error: string | null;
  rowAt: (index: number) => T | undefined;
  /** Tell which rows are drawn: their pages are fetched when missing. */
  show: (first: number, last: number) => void;
  /** Fetch the total and the held pages again (after a write), keeping the rows on screen meanwhile. */
  reload: () => void;
}

interface Held<T> {
  pages: Map<number, T[]>;
  total: number;
  loading: boolean;
  error: string | null;
}

export function useWindowedRows<T>(source: RowSource<T>, pageSize = PAGE_SIZE, maxRows = MAX_ROWS): WindowedRows<T> {
  const [held, setHeld] = useState<Held<T>>({ pages: new Map(), total: 0, loading: true, error: null });
  const sourceRef = useRef(source);
  sourceRef.current = source;
  const heldRef = useRef(held);
  heldRef.current = held;
  const generation = useRef(0);
  const asked = useRef(new Set<number>());
  const view = useRef({ first: 0, last: 0 });

  const fail = useCallback((gen: number, reason: unknown) => {
    if (gen !== generation.current) return;
    setHeld((h) => ({ ...h, loading: false, error: rejectionText(reason, 'The list could not be loaded') }));
  }, []);

  const fetchMissing = useCallback(
    (gen: number, total: number) => {
      const wanted = pagesInView(view.current.first, view.current.last, total, pageSize);
      for (const page of wanted) {
        if (heldRef.current.pages.has(page) || asked.current.has(page)) continue;
        asked.current.add(page);
        sourceRef.current.page(pageSize, page * pageSize).then(
          (reply) => {
            if (gen !== generation.current) return;
            asked.current.delete(page);
            setHeld((h) => {
              const pages = new Map(h.pages);
              pages.set(page, reply);
              const nowWanted = pagesInView(view.current.first, view.current.last, h.total, pageSize);
              const keep = new Set(pagesToKeep([...pages.keys()], nowWanted, pageSize, maxRows));
              for (const p of [...pages.keys()]) if (!keep.has(p)) pages.delete(p);
              return { ...h, pages, error: null };
            });
          },
          (reason: unknown) => {
            if (gen === generation.current) asked.current.delete(page);
            fail(gen, reason);
          },
        );
      }
    },
    [fail, pageSize, maxRows],
  );

  useEffect(() => {
    const gen = ++generation.current;
    asked.current.clear();
    view.current = { first: 0, last: 0 };
    setHeld({ pages: new Map(), total: 0, loading: true, error: null });
    const src = sourceRef.current;
    void (async () => {
      try {
        const first = await src.page(pageSize, 0);
        if (gen !== generation.current) return;
        const known = totalFromFirstPage(first.length, pageSize);
        // The first rows show at once; a list longer than a page then learns its length.
        setHeld({ pages: new Map([[0, first]]), total: known ?? first.length, loading: false, error: null });
        if (known !== null) return;
        const total = countOf(await src.count()) ?? first.length;
        if (gen !== generation.current) return;
        setHeld((h) => ({ ...h, total }));
        fetchMissing(gen, total);
      } catch (reason) {
        fail(gen, reason);
      }
    })();
  }, [source.key, pageSize, fetchMissing, fail]);

  const show = useCallback(
    (first: number, last: number) => {
      if (first === view.current.first && last === view.current.last) return;
      view.current = { first, last };
      if (!heldRef.current.loading) fetchMissing(generation.current, heldRef.current.total);
    },
    [fetchMissing],
  );

  const reload = useCallback(() => {
    const gen = ++generation.current;
    asked.current.clear();
    const src = sourceRef.current;
    const pagesHeld = [...heldRef.current.pages.keys()].sort((a, b) => a - b);
    void (async () => {
      try {
        const total = countOf(await src.count()) ?? 0;
        const pages = new Map<number, T[]>();
        for (const page of pagesHeld) {
          if (page * pageSize >= total && page > 0) continue;
          pages.set(page, await src.page(pageSize, page * pageSize));
        }
        if (gen !== generation.current) return;
        setHeld({ pages, total, loading: false, error: null });
        fetchMissing(gen, total);
      } catch (reason) {
        fail(gen, reason);
      }
    })();
  }, [fetchMissing, fail, pageSize]);

  const rowAt = useCallback(
    (index: number) => {
      const { page, at } = placeOf(index, pageSize);
      return held.pages.get(page)?.[at];
    },
    [held.pages, pageSize],
  );

  return { total: held.total, loading: held.loading, error: held.error, rowAt, show, reload };
}
