// The rules of the apps page: counts, filters, order and the header's sentence.
import { countCaption } from './dates';
import type { AppIntegration } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { AppIntegration };

export type ConnectionFilter = 'all' | 'connected' | 'not-connected';

export const CATEGORIES = ['payment', 'accounting', 'shipping', 'communication', 'analytics'] as const;

export interface AppCounts {
  all: number;
  connected: number;
  notConnected: number;
}

export function countApps(apps: readonly AppIntegration[]): AppCounts {
  const connected = apps.filter((a) => a.is_connected).length;
  return { all: apps.length, connected, notConnected: apps.length - connected };
}

/** The entries that pass the filters and the search (names only), sorted by name. */
export function visibleApps(
  apps: readonly AppIntegration[],
  connection: ConnectionFilter,
  category: string,
  search: string,
): AppIntegration[] {
  const needle = search.toLowerCase();
  return apps
    .filter(
      (a) =>
        !(connection === 'connected' && !a.is_connected) &&
        !(connection === 'not-connected' && a.is_connected) &&
        (category === 'all' || a.category === category) &&
        (needle === '' || a.name.toLowerCase().includes(needle)),
    )
    .sort((a, b) => a.name.localeCompare(b.name));
}

/** "payment" reads "Payment". */
export function categoryText(category: string): string {
  return category.charAt(0).toUpperCase() + category.slice(1);
}

export function connectedSentence(connected: number): string {
  return `Connect third-party services to extend your POS capabilities. ${countCaption(connected, 'app')} connected.`;
}
