// The colours of the two themes, as plain values: the theme is built from them, and
// the sign-in card, which stands before the theme's style engine is loaded, reads them
// too. Nothing here may import the component library.

export interface PaletteColours {
  primary: { main: string; light: string; dark: string; contrastText: string };
  secondary: { main: string; light: string; dark: string; contrastText: string };
  success: { main: string; light: string; dark: string };
  error: { main: string; light: string; dark: string };
  warning: { main: string; light: string; dark: string };
  info: { main: string; light: string; dark: string };
  background: { default: string; paper: string };
  text: { primary: string; secondary: string };
}

export const lightColours: PaletteColours = {
  primary: { main: '#1565C0', light: '#1E88E5', dark: '#0D47A1', contrastText: '#ffffff' },
  secondary: { main: '#FF8F00', light: '#FFA726', dark: '#E65100', contrastText: '#ffffff' },
  success: { main: '#2E7D32', light: '#4CAF50', dark: '#1B5E20' },
  error: { main: '#C62828', light: '#EF5350', dark: '#B71C1C' },
  warning: { main: '#F57F17', light: '#FFB74D', dark: '#E65100' },
  info: { main: '#0288D1', light: '#29B6F6', dark: '#01579B' },
  background: { default: '#F5F5F5', paper: '#FFFFFF' },
  text: { primary: '#212121', secondary: '#616161' },
};

export const darkColours: PaletteColours = {
  primary: { main: '#42A5F5', light: '#64B5F6', dark: '#1E88E5', contrastText: '#000000' },
  secondary: { main: '#FFB74D', light: '#FFCC80', dark: '#FFA726', contrastText: '#000000' },
  success: { main: '#66BB6A', light: '#81C784', dark: '#388E3C' },
  error: { main: '#EF5350', light: '#E57373', dark: '#C62828' },
  warning: { main: '#FFA726', light: '#FFB74D', dark: '#F57F17' },
  info: { main: '#29B6F6', light: '#4FC3F7', dark: '#0288D1' },
  background: { default: '#121212', paper: '#1E1E1E' },
  text: { primary: '#E0E0E0', secondary: '#BDBDBD' },
};

/** The keyboard focus ring of each theme: dark on the light grounds, light on the dark. */
export const focusRings = { light: '#0D47A1', dark: '#90CAF9' } as const;

/** The font stack of every text but codes and amounts. */
export const textFontFamily = ['Roboto', 'Helvetica', 'Arial', 'sans-serif'].join(',');

/** The colours of exactly "dark", else the light ones (as the theme is chosen). */
export function isDarkMode(themeMode: string | null | undefined): boolean {
  return themeMode === 'dark';
}
