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

/**
 * The text a screen shows for a rejected call: the rejection itself when it is a
 * text, else its non-empty `message`, else the screen's own fallback.
 */
export function rejectionText(reason: unknown, fallback: string): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return fallback;
}
