// Colours of the role chips, and a chip text that stays readable on its colour.

import { getContrastRatio, type Theme } from '@mui/material/styles';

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

/** The least contrast small chip text needs against its ground. */
export const MIN_TEXT_CONTRAST = 4.5;

/**
 * The text colour of a filled chip on `background`: the palette's own contrast text
 * while it is readable enough, else black or white, whichever stands out more.
 */
export function readableText(background: string, preferred: string): string {
  if (getContrastRatio(preferred, background) >= MIN_TEXT_CONTRAST) return preferred;
  return getContrastRatio('#000000', background) >= getContrastRatio('#ffffff', background) ? '#000000' : '#ffffff';
}

/** Ground and text of a role's chip in a theme. */
export function roleChipColours(theme: Theme, role: string | null | undefined): { background: string; text: string } {
  const colour = theme.palette[roleColor(role)];
  return { background: colour.main, text: readableText(colour.main, colour.contrastText) };
}
