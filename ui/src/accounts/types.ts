// The shapes the account commands answer, as the page uses them.

export type UserRole = 'admin' | 'manager' | 'cashier';

/** The signed-in user. A local sign-in carries exactly the first five fields. */
export interface AuthUser {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
  created_at?: string;
  updated_at?: string;
}

/** What a sign-in answers; a refused one has `success` false and an `error`. */
export interface LoginResponse {
  success: boolean;
  user?: AuthUser | null;
  token?: string | null;
  error?: string | null;
}

/** One row of the user list. */
export interface UserRecord {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
  created_at: string;
}

export const roleDescriptions: Record<UserRole, string> = {
  admin: 'Full access to all features including settings, users, and reports.',
  manager: 'Access to products, inventory, purchases, reports, and billing.',
  cashier: 'Access to billing, POS, and basic customer management.',
};

export function roleDescription(role: string | undefined): string {
  return (roleDescriptions as Record<string, string>)[role ?? ''] ?? 'Standard user access.';
}
