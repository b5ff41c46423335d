import { describe, expect, test } from 'vitest';
import { roleColor } from './roles';
import { darkTheme, lightTheme, nextThemeMode, themeFor } from './theme';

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
