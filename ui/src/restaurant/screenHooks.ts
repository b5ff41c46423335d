// Hooks of the floor's screens: a report read over a date range that starts at today's local date,
// loaded once when shown and again on each "Show" (a failed load keeps what was shown before), and
// the reload of a screen on every changed order.
import { useCallback, useEffect, useRef, useState } from 'react';
import { rejectionText } from '../shell/errors';
import { todayRange } from './reportRules';
import { ORDERS_CHANGED } from '../shell/settle';

export function useRangeReport<T>(read: (from: string, to: string) => Promise<T>, fallback: string) {
  const [range, setRange] = useState(() => todayRange(new Date()));
  const [data, setData] = useState<T | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const mounted = useRef(true);
  const rangeRef = useRef(range);
  rangeRef.current = range;

  const load = useCallback(async () => {
    setLoading(true);
    setError('');
    try {
      const { from, to } = rangeRef.current;
      const reply = await read(from, to);
      if (mounted.current) setData(reply);
    } catch (reason) {
      if (mounted.current) setError(rejectionText(reason, fallback));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [read, fallback]);

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  const setFrom = (from: string) => setRange((r) => ({ ...r, from }));
  const setTo = (to: string) => setRange((r) => ({ ...r, to }));
  return { range, setFrom, setTo, data, loading, error, load };
}

/** Calls `reload` on every "orders:changed" while the screen is shown. */
export function useOrdersChanged(reload: () => void) {
  useEffect(() => {
    window.addEventListener(ORDERS_CHANGED, reload);
    return () => window.removeEventListener(ORDERS_CHANGED, reload);
  }, [reload]);
}
