import { describe, expect, test } from 'vitest';
import { isSelected, navItems, visibleNavItems } from './navigation';

const labels = (role: string | null, mode: string) => visibleNavItems(role, mode).map((e) => e.label);

describe('the navigation by role and business mode', () => {
  test.each([
    ['cashier', 'restaurant', ['Dashboard', 'Tables', 'Orders', 'Parties', 'Chats']],
    ['cashier', 'retail', ['Dashboard', 'Billing', 'Parties', 'Sales & Returns', 'Chats']],
    ['cashier', 'service', ['Dashboard', 'Billing', 'Parties', 'Sales & Returns', 'Chats']],
    [
      'admin',
      'retail_amc',
      [
        'Dashboard',
        'Billing',
        'Products',
        'Services',
        'Inventory',
        'Purchases',
        'AMC',
        'Parties',
        'Sales & Returns',
        'Reports',
        'Tasks',
        'Chats',
        'Apps',
        'Users',
        'Settings',
      ],
    ],
    [
      'admin',
      'restaurant',
      ['Dashboard', 'Tables', 'Orders', 'Menu', 'Inventory', 'Purchases', 'Parties', 'Reports', 'Chats', 'Users', 'Settings'],
    ],
    [
      'admin',
      'retail',
      [
        'Dashboard',
        'Billing',
        'Products',
        'Inventory',
        'Purchases',
        'Parties',
        'Sales & Returns',
        'Reports',
        'Tasks',
        'Chats',
        'Apps',
        'Users',
        'Settings',
      ],
    ],
    [
      'manager',
      'retail',
      ['Dashboard', 'Billing', 'Products', 'Inventory', 'Purchases', 'Parties', 'Sales & Returns', 'Reports', 'Tasks', 'Chats'],
    ],
    ['manager', 'service', ['Dashboard', 'Billing', 'Services', 'Parties', 'Sales & Returns', 'Reports', 'Tasks', 'Chats']],
    ['admin', '', ['Dashboard', 'Parties', 'Reports', 'Chats', 'Users', 'Settings']],
    ['admin', 'bakery', ['Dashboard', 'Parties', 'Reports', 'Chats', 'Users', 'Settings']],
    ['cashier', '', ['Dashboard', 'Parties', 'Chats']],
    ['auditor', 'retail', []],
    [null, 'retail', []],
  ])('%s in mode "%s"', (role, mode, expected) => {
    expect(labels(role, mode)).toEqual(expected);
  });

  test('a mode name that is a property of every object is no label', () => {
    expect(labels('admin', 'toString')).toEqual(['Dashboard', 'Parties', 'Reports', 'Chats', 'Users', 'Settings']);
  });

  test('no entry for the profile, detail pages or the error screen', () => {
    expect(navItems.map((i) => i.path)).not.toEqual(expect.arrayContaining(['/profile']));
    expect(navItems.some((i) => i.path.includes(':') || i.path === '/error')).toBe(false);
  });

  test('an entry is selected on its exact path only', () => {
    const products = navItems.find((i) => i.path === '/products')!;
    const dashboard = navItems[0];
    expect(isSelected(products, '/products')).toBe(true);
    expect(isSelected(products, '/products/7')).toBe(false);
    expect(navItems.filter((i) => isSelected(i, '/products/7'))).toEqual([]);
    expect(isSelected(dashboard, '/')).toBe(true);
    expect(isSelected(dashboard, '/billing')).toBe(false);
  });
});
