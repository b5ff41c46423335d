import { describe, expect, test } from 'vitest';
import { getContrastRatio, getLuminance } from '@mui/material/styles';
import { MIN_TEXT_CONTRAST, readableColour, readableText, roleChipColours, roleColor } from './roles';
import { accentFor, accentShades, darkTheme, lightTheme, nextThemeMode, themeFor, toneTextFor, type Tone } from './theme';

describe('themes', () => {
  test.each([
    ['dark', darkTheme, 'light'],
    ['light', lightTheme, 'dark'],
    ['', lightTheme, 'light'],
    ['Dark', lightTheme, 'light'],
    [undefined, lightTheme, 'light'],
  ])('theme_mode %s', (mode, theme, next) => {
    expect(themeFor(mode)).toBe(theme);
    expect(nextThemeMode(mode)).toBe(next);
  });

  test.each([
    [lightTheme, '#1565C0', '#F5F5F5', '#FFFFFF', '#212121'],
    [darkTheme, '#42A5F5', '#121212', '#1E1E1E', '#E0E0E0'],
  ])('palette %#', (theme, primary, background, paper, text) => {
    expect(theme.palette.primary.main).toBe(primary);
    expect(theme.palette.background).toMatchObject({ default: background, paper });
    expect(theme.palette.text.primary).toBe(text);
    expect(theme.shape.borderRadius).toBe(8);
    expect(theme.breakpoints.values).toEqual({ xs: 0, sm: 600, md: 900, lg: 1200, xl: 1536 });
    expect(theme.typography.button.textTransform).toBe('none');
    expect(theme.typography.mono).toEqual({ fontFamily: "'Roboto Mono', monospace" });
  });
});

describe('role chip colours', () => {
  test.each([
    ['admin', 'primary'],
    ['manager', 'secondary'],
    ['cashier', 'success'],
    ['auditor', 'primary'],
    ['toString', 'primary'],
    [null, 'primary'],
  ])('%s -> %s', (role, colour) => {
    expect(roleColor(role)).toBe(colour);
  });
});

describe('role chip text', () => {
  test.each([
    ['white stays on the light primary', '#1565C0', '#ffffff', '#ffffff'],
    ['white on the light secondary is too faint: black', '#FF8F00', '#ffffff', '#000000'],
    ['black stays on the dark secondary', '#FFB74D', '#000000', '#000000'],
    ['black on a deep blue is unreadable: white', '#0D47A1', '#000000', '#ffffff'],
  ])('%s', (_, background, preferred, expected) => {
    expect(readableText(background, preferred)).toBe(expected);
  });

  test.each(
    [lightTheme, darkTheme].flatMap((theme) =>
      ['admin', 'manager', 'cashier', 'auditor'].map((role) => [theme.palette.mode, role, theme] as const),
    ),
  )('%s theme, %s: at least 4.5:1', (_, role, theme) => {
    const { background, text } = roleChipColours(theme, role);
    expect(background).toBe(theme.palette[roleColor(role)].main);
    expect(getContrastRatio(text, background)).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
  });
});

describe('coloured chip text on a card', () => {
  // The category colours of the apps page, on the paper of each theme.
  const colours = ['#1565C0', '#2E7D32', '#E65100', '#7B1FA2', '#00838F'];
  test.each([lightTheme, darkTheme].flatMap((theme) => colours.map((colour) => [theme.palette.mode, colour, theme] as const)))(
    '%s theme, %s: at least 4.5:1',
    (_, colour, theme) => {
      const ground = theme.palette.background.paper;
      expect(getContrastRatio(readableColour(colour, ground), ground)).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
    },
  );

  test('a readable colour stays as it is', () => {
    expect(readableColour('#1565C0', '#FFFFFF')).toBe('#1565C0');
  });

  test.each([
    ['purple on dark paper is lightened', '#7B1FA2', '#1E1E1E', 1],
    ['orange on white is darkened', '#E65100', '#FFFFFF', -1],
  ])('%s', (_, colour, ground, direction) => {
    const shifted = readableColour(colour, ground);
    expect(Math.sign(getLuminance(shifted) - getLuminance(colour))).toBe(direction);
  });
});

describe('accents', () => {
  // The accents colour small chip text as well as large figures: 4.5:1 on both grounds.
  test.each([lightTheme, darkTheme].flatMap((theme) => accentShades.map((shade) => [theme.palette.mode, shade, theme] as const)))(
    '%s theme, accent %s reads on both grounds',
    (_, shade, theme) => {
      const least = 4.5;
      const colour = accentFor(theme, shade);
      expect(getContrastRatio(colour, theme.palette.background.paper)).toBeGreaterThanOrEqual(least);
      expect(getContrastRatio(colour, theme.palette.background.default)).toBeGreaterThanOrEqual(least);
    },
  );

  test.each([
    ['a light shade stays in the light theme', lightTheme, '#6A1B9A', '#6A1B9A'],
    ['a pale one reads deeper there', lightTheme, '#E65100', '#BF360C'],
    ['the dark theme has its own', darkTheme, '#6A1B9A', '#CE93D8'],
    ['any case', darkTheme, '#00695c', '#4DB6AC'],
    ['a colour that is no accent is kept', darkTheme, '#123456', '#123456'],
  ])('%s', (_, theme, shade, expected) => {
    expect(accentFor(theme, shade)).toBe(expected);
  });
});

describe('chips and texts in the palette colours', () => {
  const tones: Tone[] = ['primary', 'secondary', 'success', 'error', 'warning', 'info'];
  const cases = [lightTheme, darkTheme].flatMap((theme) => tones.map((tone) => [theme.palette.mode, tone, theme] as const));
  const grounds = (theme: typeof lightTheme) => [theme.palette.background.paper, theme.palette.background.default];

  test.each(cases)('%s theme, %s: an outlined chip reads on both grounds', (_, tone, theme) => {
    const variant = (theme.components?.MuiChip?.variants ?? []).find(
      (v) => typeof v.props === 'object' && v.props.variant === 'outlined' && v.props.color === tone,
    );
    const colour = (variant?.style as { color?: string } | undefined)?.color;
    expect(colour).toBe(toneTextFor(theme, tone));
    for (const ground of grounds(theme)) expect(getContrastRatio(colour!, ground)).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
  });

  test.each(cases.filter(([, tone]) => tone !== 'primary' && tone !== 'secondary'))(
    '%s theme, %s: a filled chip or button writes on it at 4.5:1',
    (_, tone, theme) => {
      const colour = theme.palette[tone];
      expect(getContrastRatio(colour.contrastText, colour.main)).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
    },
  );

  test('a colour that reads already is kept', () => {
    expect(toneTextFor(lightTheme, 'primary')).toBe('#1565C0');
    expect(toneTextFor(darkTheme, 'warning')).toBe('#FFA726');
  });
});
