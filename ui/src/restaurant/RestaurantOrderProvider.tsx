// The restaurant order provider: owns the order-taking, settle and receipt dialogs
// for the whole signed-in layout, and F2 opens or closes order taking on any screen.
// The dialogs load with their first use, so start-up stays small; the keys typed
// from the opening on are kept until the order (or settle) dialog is ready to take them.

import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useAppSettings } from '../accounts';
import type { ReceiptData } from '../sales';
import { fireOrdersChanged } from '../shell/settle';
import { RestaurantOrderReactContext, type RestaurantOrderContext } from './orderContext';
import { isTypedKey, type TypeAhead, type TypedKey } from './orderRules';
import type { SettleMethod } from './settleRules';
import type { SettleTarget } from './types';

const TableOrderDialog = lazy(() => import('./TableOrderDialog'));
const SettleTableDialog = lazy(() => import('./SettleTableDialog'));
const ReceiptDialog = lazy(() => import('../shell/documents/ReceiptDialog').then((m) => ({ default: m.ReceiptDialog })));

export function RestaurantOrderProvider({ children }: { children: ReactNode }) {
  const { settings, gstEnabled } = useAppSettings();
  const available = settings.business_mode === 'restaurant';

  const [orderOpen, setOrderOpen] = useState(false);
  const orderOpenRef = useRef(false);
  orderOpenRef.current = orderOpen;
  const [orderTable, setOrderTable] = useState<number | null>(null);
  const [openCount, setOpenCount] = useState(0);
  // A fresh keeper for each opening; read by the key listener below, played by the dialog.
  const [typeAhead, setTypeAhead] = useState<TypeAhead>(() => ({ keys: [], listening: false }));
  const typeAheadRef = useRef(typeAhead);
  const [target, setTarget] = useState<SettleTarget | null>(null);
  // Each settle mounts a fresh dialog; the payment method last chosen is kept here.
  const [settleCount, setSettleCount] = useState(0);
  const [settleMethod, setSettleMethod] = useState<SettleMethod>('cash');
  const [settleTypeAhead, setSettleTypeAhead] = useState<TypeAhead>(() => ({ keys: [], listening: false }));
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);

  const openOrder = useCallback((tableId: number | null) => {
    const keeper: TypeAhead = { keys: [], listening: true };
    typeAheadRef.current = keeper;
    setTypeAhead(keeper);
    setOrderTable(tableId);
    setOpenCount((n) => n + 1);
    setOrderOpen(true);
  }, []);

  const closeOrder = useCallback(() => {
    typeAheadRef.current.listening = false;
    setOrderOpen(false);
  }, []);

  const open = useCallback(
    (tableId?: number | null) => {
      if (available) openOrder(tableId ?? null);
    },
    [available, openOrder],
  );

  // `carried`: keys already kept for the settle, typed while the order dialog saved its round.
  const startSettle = useCallback(
    (next: SettleTarget, carried: TypedKey[] = []) => {
      if (!available) return;
      closeOrder();
      const keeper: TypeAhead = { keys: carried, listening: true };
      typeAheadRef.current = keeper;
      setSettleTypeAhead(keeper);
      setSettleCount((n) => n + 1);
      setTarget({ orderId: next.orderId, orderNo: next.orderNo ?? null, tableId: next.tableId, tableName: next.tableName ?? '' });
    },
    [available, closeOrder],
  );
  const settle = useCallback((next: SettleTarget) => startSettle(next), [startSettle]);

  useEffect(() => {
    if (!available) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'F2') return;
      event.preventDefault();
      if (orderOpenRef.current) closeOrder();
      else openOrder(null);
    };
    // Ahead of every field: a key the dialog is not ready for is kept, not typed.
    const keep = (event: KeyboardEvent) => {
      const keeper = typeAheadRef.current;
      if (!keeper.listening) return;
      if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing || !isTypedKey(event.key)) return;
      event.preventDefault();
      event.stopPropagation();
      keeper.keys.push(event.key);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keydown', keep, true);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keydown', keep, true);
    };
  }, [available, openOrder, closeOrder]);

  useEffect(() => {
    if (available) return;
    closeOrder();
    setTarget(null);
    setReceipt(null);
  }, [available, closeOrder]);

  const value = useMemo<RestaurantOrderContext>(() => ({ open, settle, available }), [open, settle, available]);

  return (
    <RestaurantOrderReactContext.Provider value={value}>
      {children}
      {available && (
        <Suspense fallback={null}>
          {orderOpen && (
            <TableOrderDialog
              key={openCount}
              open
              tableId={orderTable}
              typeAhead={typeAhead}
              onClose={closeOrder}
              onSaved={fireOrdersChanged}
              onSettle={(t) => startSettle({ orderId: t.orderId, tableId: t.tableId, tableName: t.tableName }, typeAhead.keys.splice(0))}
            />
          )}
          {target && (
            <SettleTableDialog
              key={settleCount}
              orderId={target.orderId}
              orderNo={target.orderNo ?? null}
              tableId={target.tableId}
              tableName={target.tableName ?? ''}
              method={settleMethod}
              onMethodChange={setSettleMethod}
              typeAhead={settleTypeAhead}
              onClose={() => {
                settleTypeAhead.listening = false;
                setTarget(null);
              }}
              onSettled={(data) => {
                settleTypeAhead.listening = false;
                setTarget(null);
                setReceipt(data);
                fireOrdersChanged();
              }}
            />
          )}
          {receipt && <ReceiptDialog open data={receipt} onClose={() => setReceipt(null)} settings={settings} gstEnabled={gstEnabled} />}
        </Suspense>
      )}
    </RestaurantOrderReactContext.Provider>
  );
}
