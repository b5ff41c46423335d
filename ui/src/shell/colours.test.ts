import { describe, expect, test } from 'vitest';
import { alpha, darken as libraryDarken, getContrastRatio, lighten as libraryLighten } from '@mui/material/styles';
import { contrastRatio, darken, lighten, withAlpha } from './colours';

// The component library's colour functions are the oracle: the screens use them.
const colours = ['#F57F17', '#ffffff', '#000', '#1E1E1E', '#E65100', '#42A5F5', 'rgb(198, 40, 40)', 'rgba(33, 33, 33, 0.5)', '#7B1FA2'];

describe("colour arithmetic gives the component library's answers", () => {
  test.each(colours.flatMap((a) => colours.map((b) => [a, b])))('contrast of %s on %s', (a, b) => {
    expect(contrastRatio(a, b)).toBeCloseTo(getContrastRatio(a, b), 10);
  });
  test.each(colours.flatMap((c) => [0.05, 0.3, 0.6, 0.9].map((k) => [c, k] as const)))('%s shifted by %s', (c, k) => {
    expect(lighten(c, k)).toBe(libraryLighten(c, k));
    expect(darken(c, k)).toBe(libraryDarken(c, k));
  });
  test('an opacity', () => {
    expect(withAlpha('#F57F17', 0.7)).toBe(alpha('#F57F17', 0.7));
  });
  test.each(['', 'red', '#12', 'rgb(1, 2)', 'hsl(1, 2%, 3%)'])('%j is refused', (text) => {
    expect(() => contrastRatio(text, '#fff')).toThrow('not a colour');
  });
});
