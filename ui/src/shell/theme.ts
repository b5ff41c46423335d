// The two colour themes and what they share. `theme_mode` picks one.

import { createTheme, type Theme, type ThemeOptions } from '@mui/material/styles';
import type { CSSProperties } from 'react';
import { darkColours, focusRings, isDarkMode, lightColours, textFontFamily, type PaletteColours } from './palette';
import { MIN_TEXT_CONTRAST, readableColour } from './roles';

// Codes, numbers and amounts line up in Roboto Mono: `sx={{ typography: 'mono' }}`
// beside the other styles of an element, or `<Typography variant="mono">`.
declare module '@mui/material/styles' {
  interface TypographyVariants {
    mono: CSSProperties;
  }
  interface TypographyVariantsOptions {
    mono?: CSSProperties;
  }
}

declare module '@mui/material/Typography' {
  interface TypographyPropsVariantOverrides {
    mono: true;
  }
}

const shared: ThemeOptions = {
  typography: {
    fontFamily: textFontFamily,
    h4: { fontWeight: 600 },
    h5: { fontWeight: 600 },
    h6: { fontWeight: 600 },
    subtitle1: { fontWeight: 500 },
    // Labels of buttons, tabs and toggles read as they are written, never in capitals.
    button: { textTransform: 'none' },
    mono: { fontFamily: "'Roboto Mono', monospace" },
  },
  shape: { borderRadius: 8 },
  spacing: 8,
  breakpoints: { values: { xs: 0, sm: 600, md: 900, lg: 1200, xl: 1536 } },
  components: {
    MuiButton: {
      styleOverrides: {
        root: {
          textTransform: 'none',
          borderRadius: 8,
          fontWeight: 500,
          variants: [
            {
              props: { variant: 'contained', color: 'primary' },
              style: { boxShadow: 'none', '&:hover': { boxShadow: '0 2px 8px rgba(21, 101, 192, 0.3)' } },
            },
          ],
        },
      },
    },
    MuiCard: {
      styleOverrides: {
        root: { borderRadius: 12, boxShadow: '0 1px 3px rgba(0,0,0,0.08), 0 1px 2px rgba(0,0,0,0.06)' },
      },
    },
    MuiPaper: { styleOverrides: { rounded: { borderRadius: 12 } } },
    MuiDialog: { styleOverrides: { paper: { borderRadius: 16 } } },
    MuiChip: { styleOverrides: { root: { borderRadius: 8 } } },
    MuiTextField: { defaultProps: { variant: 'outlined', size: 'small' } },
    MuiOutlinedInput: { styleOverrides: { root: { borderRadius: 8 } } },
    MuiTableCell: { styleOverrides: { head: { fontWeight: 600 } } },
    // A label says what a control does and never takes a click: shown below a row's button
    // (as when Escape gives the focus back to it), it lies over the next row's buttons.
    MuiTooltip: { defaultProps: { disableInteractive: true } },
    // The unchosen toggles take the secondary text colour: the default grey is too faint.
    MuiToggleButton: { styleOverrides: { root: ({ theme }) => ({ color: theme.palette.text.secondary }) } },
  },
};

/**
 * The page-wide rules of a theme: a focus ring that shows clearly on every control
 * reached by keyboard (text fields keep their own focused border). The fonts are the
 * page's own (main.tsx), the same under either theme.
 */
function baseline(ring: string, colours: PaletteColours): NonNullable<ThemeOptions['components']> {
  return {
    ...shared.components,
    // Outlined chips write in their colour: on the light grounds orange and light blue
    // read too faintly, so they write in a deeper shade of it.
    MuiChip: {
      ...shared.components?.MuiChip,
      variants: TONES.map((tone) => ({ props: { variant: 'outlined', color: tone }, style: { color: toneText(colours, tone) } })),
    },
    // Buttons, list entries, cards and toggles draw no outline of their own.
    MuiButtonBase: {
      styleOverrides: { root: { '&.Mui-focusVisible': { outline: `3px solid ${ring}`, outlineOffset: 2 } } },
    },
    MuiCssBaseline: {
      styleOverrides:
        `:focus-visible { outline: 3px solid ${ring}; outline-offset: 2px; }` +
        ` input:focus-visible, textarea:focus-visible { outline: none; }` +
        // A word longer than its box (a name typed without blanks) breaks at the box's edge.
        `\nbody { overflow-wrap: break-word; }`,
    },
  };
}

const TONES = ['primary', 'secondary', 'success', 'error', 'warning', 'info'] as const;
export type Tone = (typeof TONES)[number];

/** A palette colour as text on the theme's grounds: its main shade, deepened or lightened just enough to read. */
function toneText(colours: PaletteColours, tone: Tone): string {
  const { paper, default: ground } = colours.background;
  return readableColour(readableColour(colours[tone].main, paper), ground);
}

/** Text in a palette colour (a warning under a row, say) that reads on either ground of `theme`. */
export function toneTextFor(theme: Theme, tone: Tone): string {
  return toneText(theme.palette.mode === 'dark' ? darkColours : lightColours, tone);
}

/**
 * The accents that colour figures and chips, named by their light-theme shade. The
 * light shades are dark and unreadable on the dark theme's grounds, so it has lighter
 * ones of its own; the two palest light shades read deeper on the light grounds.
 */
const lightAccents: Readonly<Record<string, string>> = { '#E65100': '#BF360C', '#00838F': '#00727C' };
const darkAccents: Readonly<Record<string, string>> = {
  '#1565C0': '#64B5F6',
  '#2E7D32': '#81C784',
  '#E65100': '#FFB74D',
  '#6A1B9A': '#CE93D8',
  '#7B1FA2': '#CE93D8',
  '#00695C': '#4DB6AC',
  '#00838F': '#4DD0E1',
  '#795548': '#BCAAA4',
  '#C62828': '#EF9A9A',
  '#D32F2F': '#EF9A9A',
};

/** The accent named by its light-theme shade, in `theme`'s own shade. */
export function accentFor(theme: Theme, lightShade: string): string {
  const shades = theme.palette.mode === 'dark' ? darkAccents : lightAccents;
  return shades[lightShade.toUpperCase()] ?? lightShade;
}

/** Every accent's light-theme shade. */
export const accentShades: readonly string[] = Object.keys(darkAccents);

export const lightTheme: Theme = createTheme({
  ...shared,
  components: baseline(focusRings.light, lightColours),
  // Filled chips and buttons write in black on a colour that white does not read on.
  palette: { mode: 'light', ...lightColours, contrastThreshold: MIN_TEXT_CONTRAST },
});

export const darkTheme: Theme = createTheme({
  ...shared,
  components: baseline(focusRings.dark, darkColours),
  palette: { mode: 'dark', ...darkColours, contrastThreshold: MIN_TEXT_CONTRAST },
});

/**
 * A table cell holding a name: a long name wraps inside its own column instead of
 * pushing the columns after it off the screen.
 */
export const nameCellSx = { overflowWrap: 'anywhere', minWidth: 140 } as const;

/** A row's small icon button in a table of actions: 26 px, still above the 24 px a target needs. */
const COMPACT_ACTION_PX = 26;
const ACTIONS_PER_LINE = 3;

/**
 * A table whose last column is a row's actions: that column stays at the right edge of
 * the table's scrolling box, so on a narrow window every action of every row is in view.
 * So that it covers no other column there, the table first makes room: its cells are
 * padded half as wide as the toolkit's, the action buttons are compact, and a row's
 * actions go on to a second line, three to a line at least, rather than push the table
 * wider than its box (at 1024 px with the side menu open every column reads beside
 * them). Only on a window narrower still do the other columns scroll under the actions.
 * A row of one cell across the table (a notice, a spacer, a row's details) is left as it is.
 */
export const actionsAtTheEdgeSx = {
  '& th, & td': { px: 1 },
  '& thead th:last-of-type, & tbody td:last-of-type:not([colspan])': {
    position: 'sticky',
    right: 0,
    bgcolor: 'background.paper',
    borderLeft: 1,
    borderLeftColor: 'divider',
  },
  '& tbody td:last-of-type:not([colspan])': {
    whiteSpace: 'normal',
    // Three buttons, the cell's padding (8 px a side) and its border.
    minWidth: ACTIONS_PER_LINE * COMPACT_ACTION_PX + 2 * 8 + 2,
    '& .MuiIconButton-sizeSmall': { p: '3px' },
  },
  // Above a sticky header's other cells.
  '& thead th:last-of-type': { zIndex: 3 },
} as const;

/** The dark theme for exactly "dark", the light one for anything else. */
export function themeFor(themeMode: string | null | undefined): Theme {
  return isDarkMode(themeMode) ? darkTheme : lightTheme;
}

/** The theme mode a click on the theme button writes. */
export function nextThemeMode(themeMode: string | null | undefined): 'light' | 'dark' {
  return themeMode === 'light' ? 'dark' : 'light';
}
