// The restaurant order context: opens the order-taking dialog and the settle
// dialog from any signed-in screen, in restaurant mode only.

import { createContext, useContext } from 'react';
import type { SettleTarget } from './types';

export interface RestaurantOrderContext {
  /** Opens the order-taking dialog on a table, or with no table chosen. */
  open: (tableId?: number | null) => void;
  /** Closes the order-taking dialog and opens the settle dialog for the target. */
  settle: (target: SettleTarget) => void;
  /** True in the business mode "restaurant". */
  available: boolean;
}

const nothing: RestaurantOrderContext = { open: () => {}, settle: () => {}, available: false };

export const RestaurantOrderReactContext = createContext<RestaurantOrderContext>(nothing);

export function useRestaurantOrders(): RestaurantOrderContext {
  return useContext(RestaurantOrderReactContext);
}
