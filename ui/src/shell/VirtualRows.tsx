// Long lists (a catalogue may hold 100,000 products) draw only the rows in view: the
// table scrolls inside its own box and two spacer rows stand in for the rest.

import { useLayoutEffect, useRef, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { useVirtualizer, type VirtualItem } from '@tanstack/react-virtual';
import TableContainer from '@mui/material/TableContainer';
import TableRow from '@mui/material/TableRow';
import Paper from '@mui/material/Paper';

export interface VirtualRows {
  scrollRef: RefObject<HTMLDivElement | null>;
  items: VirtualItem[];
  /** Height of the rows above and below those drawn. */
  before: number;
  after: number;
  /** Hand to each drawn row's `ref` so rows of other heights are measured. */
  measure: (element: Element | null) => void;
  /** Home and End on the box: to the first or the last row, however many are not yet drawn or fetched. */
  onEdgeKey: (event: KeyboardEvent<HTMLElement>) => void;
  /** The person scrolls on their own: Home or End stops holding the box at its edge. */
  release: () => void;
}

type Edge = 'first' | 'last';

export function useVirtualRows(count: number, rowHeight: number, overscan = 12): VirtualRows {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    overscan,
  });
  const items = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? total - items[items.length - 1].end : 0;

  // The rows drawn at an edge are measured and their pages fetched only once they are
  // there, which moves the other edge again: the box is held at the edge Home or End
  // asked for, render after render, until the person scrolls on their own.
  const heldAt = useRef<Edge | null>(null);
  const holdAtEdge = () => {
    const box = scrollRef.current;
    if (!box || heldAt.current === null) return;
    const top = heldAt.current === 'first' ? 0 : box.scrollHeight - box.clientHeight;
    if (box.scrollTop !== top) box.scrollTop = top;
  };
  useLayoutEffect(holdAtEdge);
  const onEdgeKey = (event: KeyboardEvent<HTMLElement>) => {
    const edge: Edge | null = event.key === 'Home' ? 'first' : event.key === 'End' ? 'last' : null;
    if (edge === null || event.target !== scrollRef.current) {
      heldAt.current = null;
      return;
    }
    event.preventDefault();
    heldAt.current = edge;
    holdAtEdge();
  };
  const release = () => {
    heldAt.current = null;
  };
  return { scrollRef, items, before, after, measure: virtualizer.measureElement, onEdgeKey, release };
}

/** The table's scrolling box: as tall as the screen allows, at least a few rows. */
export function VirtualTableContainer({
  rows,
  maxHeight = 'calc(100vh - 300px)',
  children,
  testId,
  label,
}: {
  rows: VirtualRows;
  maxHeight?: string;
  children: ReactNode;
  testId?: string;
  /**
   * Names a table whose rows hold nothing the keyboard can reach: the box itself then
   * takes the focus, so the keyboard can scroll it.
   */
  label?: string;
}) {
  return (
    <TableContainer
      component={Paper}
      variant="outlined"
      ref={rows.scrollRef}
      data-testid={testId}
      {...(label ? { tabIndex: 0, role: 'region', 'aria-label': label, onKeyDown: rows.onEdgeKey } : {})}
      onWheel={rows.release}
      onPointerDown={rows.release}
      onTouchStart={rows.release}
      sx={{ maxHeight, minHeight: 240, overflow: 'auto' }}
    >
      {children}
    </TableContainer>
  );
}

/** A spacer row standing in for rows that are not drawn. */
export function SpacerRow({ height, columns }: { height: number; columns: number }) {
  if (height <= 0) return null;
  return (
    <TableRow aria-hidden sx={{ height }}>
      <td colSpan={columns} style={{ padding: 0, border: 0 }} />
    </TableRow>
  );
}

/** A row whose page is still on its way: as tall as a row, so the scroll bar holds still. */
export function PendingRow({ index, columns, measure }: { index: number; columns: number; measure: (element: Element | null) => void }) {
  return (
    <TableRow ref={measure} data-index={index} data-testid="pending-row">
      <td colSpan={columns} style={{ padding: '16px', color: 'rgba(128, 128, 128, 0.8)' }}>
        …
      </td>
    </TableRow>
  );
}
