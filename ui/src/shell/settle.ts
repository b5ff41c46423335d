// Settling a bill: store the sale, then close the table order it came from. The
// till and the restaurant's settle dialog both go through here, so a sale whose
// table stays open is never passed off as a clean settle.

import { rejectionText } from './errors';

/** The window event on which the tables and orders screens reload. */
export const ORDERS_CHANGED = 'orders:changed';

export function fireOrdersChanged(target: Window = window): void {
  target.dispatchEvent(new CustomEvent(ORDERS_CHANGED));
}

/** A stored sale, as `sales_create` answers it (or as a settle finds it again). */
export interface StoredSale {
  id: number;
  invoice_number: string;
}

export interface SettleCalls<S extends StoredSale> {
  /** Stores the sale. */
  create: () => Promise<S>;
  /**
   * After a failed store: the sale it stored all the same (its answer lost on the way),
   * or null. Without it, or when it finds none, the store's failure stands.
   */
  recover?: (failure: unknown) => Promise<S | null>;
  /** Closes the table order on the sale; absent when the bill has no table order. */
  close?: (saleId: number) => Promise<unknown>;
}

export type SettleOutcome<S extends StoredSale> =
  /** Stored, and its table order closed (or it had none). */
  | { sale: S; recovered: boolean; closed: true }
  /** Stored, but the table order is still open: the sale must not be stored again. */
  | { sale: S; recovered: boolean; closed: false; failure: unknown };

/** Stores the sale (or finds the one a lost answer stored) and closes its table order. A failed store rejects. */
export async function settleSale<S extends StoredSale>(calls: SettleCalls<S>): Promise<SettleOutcome<S>> {
  let sale: S;
  let recovered = false;
  try {
    sale = await calls.create();
  } catch (failure) {
    const found = calls.recover ? await calls.recover(failure).catch(() => null) : null;
    if (!found) throw failure;
    sale = found;
    recovered = true;
  }
  if (!calls.close) return { sale, recovered, closed: true };
  try {
    await calls.close(sale.id);
  } catch (failure) {
    return { sale, recovered, closed: false, failure };
  }
  return { sale, recovered, closed: true };
}

export const TABLE_NOT_RELEASED = 'Sale completed but the table could not be released:';

/** What the till says after a settle: nothing when all went through, else that the table is still taken and why. */
export function settleNotice(outcome: SettleOutcome<StoredSale>): string | null {
  if (outcome.closed) return null;
  return `${TABLE_NOT_RELEASED} ${rejectionText(outcome.failure, 'the table order is still open.')}`;
}
