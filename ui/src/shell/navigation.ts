// The entries of the side bar, and which of them a user sees: an entry shows when
// the user's role is among its roles and the business mode is among its modes
// (no mode list: every mode).

import type { SvgIconComponent } from '@mui/icons-material';
import AppsIcon from '@mui/icons-material/Apps';
import AssessmentIcon from '@mui/icons-material/Assessment';
import AssignmentIcon from '@mui/icons-material/Assignment';
import BuildIcon from '@mui/icons-material/Build';
import ChatIcon from '@mui/icons-material/Chat';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import DashboardIcon from '@mui/icons-material/Dashboard';
import Inventory2Icon from '@mui/icons-material/Inventory2';
import ListAltIcon from '@mui/icons-material/ListAlt';
import ManageAccountsIcon from '@mui/icons-material/ManageAccounts';
import PeopleIcon from '@mui/icons-material/People';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import SettingsIcon from '@mui/icons-material/Settings';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import TableRestaurantIcon from '@mui/icons-material/TableRestaurant';

export type Role = 'admin' | 'manager' | 'cashier';
export type BusinessMode = 'retail' | 'restaurant' | 'service' | 'retail_amc';

export interface NavItem {
  path: string;
  label: string;
  icon: SvgIconComponent;
  roles: readonly Role[];
  /** Business modes in which the entry shows; absent: every mode. */
  mode?: readonly BusinessMode[];
  labelByMode?: Partial<Record<BusinessMode, string>>;
}

const all: readonly Role[] = ['admin', 'manager', 'cashier'];
const staff: readonly Role[] = ['admin', 'manager'];
const admin: readonly Role[] = ['admin'];

export const navItems: readonly NavItem[] = [
  { path: '/', label: 'Dashboard', icon: DashboardIcon, roles: all },
  { path: '/billing', label: 'Billing', icon: PointOfSaleIcon, roles: all, mode: ['retail', 'retail_amc', 'service'] },
  { path: '/tables', label: 'Tables', icon: TableRestaurantIcon, roles: all, mode: ['restaurant'] },
  { path: '/orders', label: 'Orders', icon: ListAltIcon, roles: all, mode: ['restaurant'] },
  {
    path: '/products',
    label: 'Products',
    icon: ShoppingCartIcon,
    roles: staff,
    mode: ['retail', 'restaurant', 'retail_amc'],
    labelByMode: { restaurant: 'Menu' },
  },
  { path: '/services', label: 'Services', icon: BuildIcon, roles: staff, mode: ['service', 'retail_amc'] },
  { path: '/inventory', label: 'Inventory', icon: Inventory2Icon, roles: staff, mode: ['retail', 'restaurant', 'retail_amc'] },
  { path: '/purchases', label: 'Purchases', icon: Inventory2Icon, roles: staff, mode: ['retail', 'restaurant', 'retail_amc'] },
  { path: '/amc', label: 'AMC', icon: AssignmentIcon, roles: staff, mode: ['retail_amc'] },
  { path: '/parties', label: 'Parties', icon: PeopleIcon, roles: all },
  { path: '/sales-history', label: 'Sales & Returns', icon: ListAltIcon, roles: all, mode: ['retail', 'retail_amc', 'service'] },
  { path: '/reports', label: 'Reports', icon: AssessmentIcon, roles: staff },
  { path: '/tasks', label: 'Tasks', icon: CheckCircleIcon, roles: staff, mode: ['retail', 'retail_amc', 'service'] },
  { path: '/chats', label: 'Chats', icon: ChatIcon, roles: all },
  { path: '/apps', label: 'Apps', icon: AppsIcon, roles: admin, mode: ['retail', 'retail_amc', 'service'] },
  { path: '/users', label: 'Users', icon: ManageAccountsIcon, roles: admin },
  { path: '/settings', label: 'Settings', icon: SettingsIcon, roles: admin },
];

export interface ShownNavItem {
  item: NavItem;
  label: string;
}

/** The entries a signed-in user with `role` sees in `businessMode`, with their labels. */
export function visibleNavItems(role: string | null | undefined, businessMode: string): ShownNavItem[] {
  if (!role) return [];
  return navItems
    .filter((item) => (item.roles as readonly string[]).includes(role))
    .filter((item) => !item.mode || (item.mode as readonly string[]).includes(businessMode))
    .map((item) => ({
      item,
      label:
        (item.labelByMode && Object.hasOwn(item.labelByMode, businessMode) ? item.labelByMode[businessMode as BusinessMode] : undefined) ??
        item.label,
    }));
}

/** Whether an entry is the selected one: only on its exact path. */
export function isSelected(item: NavItem, pathname: string): boolean {
  return item.path === pathname;
}
