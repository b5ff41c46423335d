// The two colour themes and what they share. `theme_mode` picks one.

import { createTheme, type Theme, type ThemeOptions } from '@mui/material/styles';
import { fontFaceRules } from './fonts';

const shared: ThemeOptions = {
  typography: {
    fontFamily: ['Roboto', 'Helvetica', 'Arial', 'sans-serif'].join(','),
    h4: { fontWeight: 600 },
    h5: { fontWeight: 600 },
    h6: { fontWeight: 600 },
    subtitle1: { fontWeight: 500 },
    // Labels of buttons, tabs and toggles read as they are written, never in capitals.
    button: { textTransform: 'none' },
  },
  shape: { borderRadius: 8 },
  spacing: 8,
  breakpoints: { values: { xs: 0, sm: 600, md: 900, lg: 1200, xl: 1536 } },
  components: {
    // A word longer than its box (a name typed without blanks) breaks at the box's edge.
    MuiCssBaseline: { styleOverrides: `${fontFaceRules}\nbody { overflow-wrap: break-word; }` },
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
  },
};

export const lightTheme: Theme = createTheme({
  ...shared,
  palette: {
    mode: 'light',
    primary: { main: '#1565C0', light: '#1E88E5', dark: '#0D47A1', contrastText: '#ffffff' },
    secondary: { main: '#FF8F00', light: '#FFA726', dark: '#E65100', contrastText: '#ffffff' },
    success: { main: '#2E7D32', light: '#4CAF50', dark: '#1B5E20' },
    error: { main: '#C62828', light: '#EF5350', dark: '#B71C1C' },
    warning: { main: '#F57F17', light: '#FFB74D', dark: '#E65100' },
    info: { main: '#0288D1', light: '#29B6F6', dark: '#01579B' },
    background: { default: '#F5F5F5', paper: '#FFFFFF' },
    text: { primary: '#212121', secondary: '#616161' },
  },
});

export const darkTheme: Theme = createTheme({
  ...shared,
  palette: {
    mode: 'dark',
    primary: { main: '#42A5F5', light: '#64B5F6', dark: '#1E88E5', contrastText: '#000000' },
    secondary: { main: '#FFB74D', light: '#FFCC80', dark: '#FFA726', contrastText: '#000000' },
    success: { main: '#66BB6A', light: '#81C784', dark: '#388E3C' },
    error: { main: '#EF5350', light: '#E57373', dark: '#C62828' },
    warning: { main: '#FFA726', light: '#FFB74D', dark: '#F57F17' },
    info: { main: '#29B6F6', light: '#4FC3F7', dark: '#0288D1' },
    background: { default: '#121212', paper: '#1E1E1E' },
    text: { primary: '#E0E0E0', secondary: '#BDBDBD' },
  },
});

/**
 * A table cell holding a name: a long name wraps inside its own column instead of
 * pushing the columns after it off the screen.
 */
export const nameCellSx = { overflowWrap: 'anywhere', minWidth: 140 } as const;

/** The dark theme for exactly "dark", the light one for anything else. */
export function themeFor(themeMode: string | null | undefined): Theme {
  return themeMode === 'dark' ? darkTheme : lightTheme;
}

/** The theme mode a click on the theme button writes. */
export function nextThemeMode(themeMode: string | null | undefined): 'light' | 'dark' {
  return themeMode === 'light' ? 'dark' : 'light';
}
