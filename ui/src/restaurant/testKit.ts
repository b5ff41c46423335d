// What the restaurant's unit tests share: a stored order line and a call that answers
// when the test says, so a late or a lost answer can be played.

import type { TableOrderItem } from '../shell/records';

/** A line of a stored order, sent on ticket 1; `changes` set what the test is about. */
export function orderItem(id: number, changes: Partial<TableOrderItem> = {}): TableOrderItem {
  return {
    id,
    product_id: 100 + id,
    name: `Dish ${id}`,
    code: null,
    price: 100,
    quantity: 1,
    gst_rate: 5,
    is_bar: false,
    tax_regime: 'gst',
    kot_number: 1,
    sent_at: null,
    voided_at: null,
    void_reason: null,
    ...changes,
  };
}

/** A call whose answer the test gives when it likes. */
export function later<T>() {
  let answer!: (value: T) => void;
  let refuse!: (reason: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => {
    answer = resolve;
    refuse = reject;
  });
  return { promise, answer, refuse };
}
