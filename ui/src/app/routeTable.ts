// The addresses of the application (after "#") and the roles each allows.

import type { Role } from '../shell/navigation';

export type ScreenName =
  | 'DashboardPage'
  | 'BillingPage'
  | 'TablesPage'
  | 'OrdersPage'
  | 'ProductsPage'
  | 'ProductDetailPage'
  | 'InventoryPage'
  | 'ServicesPage'
  | 'AmcPage'
  | 'PartiesPage'
  | 'PartyDetailPage'
  | 'PurchasesPage'
  | 'SalesHistoryPage'
  | 'ReportsPage'
  | 'TasksPage'
  | 'ChatsPage'
  | 'AppsPage'
  | 'UsersPage'
  | 'SettingsPage'
  | 'ProfilePage'
  | 'ErrorPage';

export interface ScreenRoute {
  path: string;
  screen: ScreenName;
  /** Roles allowed to open it; absent: every signed-in user. */
  roles?: readonly Role[];
}

const staff: readonly Role[] = ['admin', 'manager'];
const admin: readonly Role[] = ['admin'];

/** The screens inside the layout, behind the sign-in guard. */
export const layoutRoutes: readonly ScreenRoute[] = [
  { path: '/', screen: 'DashboardPage' },
  { path: '/billing', screen: 'BillingPage' },
  { path: '/tables', screen: 'TablesPage' },
  { path: '/orders', screen: 'OrdersPage' },
  { path: '/products', screen: 'ProductsPage', roles: staff },
  { path: '/products/:productId', screen: 'ProductDetailPage', roles: staff },
  { path: '/inventory', screen: 'InventoryPage', roles: staff },
  { path: '/services', screen: 'ServicesPage', roles: staff },
  { path: '/amc', screen: 'AmcPage', roles: staff },
  { path: '/parties', screen: 'PartiesPage' },
  { path: '/parties/:partyId', screen: 'PartyDetailPage' },
  { path: '/purchases', screen: 'PurchasesPage', roles: staff },
  { path: '/sales-history', screen: 'SalesHistoryPage' },
  { path: '/reports', screen: 'ReportsPage', roles: staff },
  { path: '/tasks', screen: 'TasksPage', roles: staff },
  { path: '/chats', screen: 'ChatsPage' },
  { path: '/apps', screen: 'AppsPage', roles: admin },
  { path: '/users', screen: 'UsersPage', roles: admin },
  { path: '/settings', screen: 'SettingsPage', roles: admin },
  { path: '/profile', screen: 'ProfilePage' },
  { path: '/error', screen: 'ErrorPage' },
];
