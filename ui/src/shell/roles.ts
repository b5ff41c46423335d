// Colours of the role chips.

export type RoleColor = 'primary' | 'secondary' | 'success';

export const roleColors: Readonly<Record<string, RoleColor>> = Object.freeze({
  admin: 'primary',
  manager: 'secondary',
  cashier: 'success',
});

/** The chip colour of a role; primary for any other role. */
export function roleColor(role: string | null | undefined): RoleColor {
  return role && Object.hasOwn(roleColors, role) ? roleColors[role] : 'primary';
}
