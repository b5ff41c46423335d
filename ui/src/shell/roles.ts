// Colours of the role chips, and chip texts that stay readable on their ground.

import type { Theme } from '@mui/material/styles';
import { contrastRatio as getContrastRatio, darken, lighten } from './colours';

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

/**
 * A coloured text (an outlined chip's label) that reads on `ground`: the colour itself
 * when it stands out enough, else the colour lightened on a dark ground or darkened on
 * a light one, in small steps, just until it does: the hue stays recognisable.
 */
export function readableColour(colour: string, ground: string): string {
  if (getContrastRatio(colour, ground) >= MIN_TEXT_CONTRAST) return colour;
  const towardsWhite = getContrastRatio('#ffffff', ground) >= getContrastRatio('#000000', ground);
  for (let step = 1; step <= 20; step += 1) {
    const shifted = towardsWhite ? lighten(colour, step / 20) : darken(colour, step / 20);
    if (getContrastRatio(shifted, ground) >= MIN_TEXT_CONTRAST) return shifted;
  }
  return towardsWhite ? '#ffffff' : '#000000';
}

/** Ground and text of a role's chip in a theme. */
export function roleChipColours(theme: Theme, role: string | null | undefined): { background: string; text: string } {
  const colour = theme.palette[roleColor(role)];
  return { background: colour.main, text: readableText(colour.main, colour.contrastText) };
}
