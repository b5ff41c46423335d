// The shapes the account commands answer, as the page uses them.

import type { LoginResponse as LoginRecord, SessionUser, User } from '../shell/records';

export type UserRole = 'admin' | 'manager' | 'cashier';

/** The signed-in user: the session's user, and the two times a cloud sign-in also carries. */
export type AuthUser = SessionUser & { created_at?: string; updated_at?: string };

/** What a sign-in answers; a refused one has `success` false and an `error`. */
export type LoginResponse = Pick<LoginRecord, 'success'> & Partial<Pick<LoginRecord, 'token' | 'error'>> & { user?: AuthUser | null };

/** One row of the user list. */
export type UserRecord = User;

export const roleDescriptions: Record<UserRole, string> = {
  admin: 'Full access to all features including settings, users, and reports.',
  manager: 'Access to products, inventory, purchases, reports, and billing.',
  cashier: 'Access to billing, POS, and basic customer management.',
};

export function roleDescription(role: string | undefined): string {
  return (roleDescriptions as Record<string, string>)[role ?? ''] ?? 'Standard user access.';
}
