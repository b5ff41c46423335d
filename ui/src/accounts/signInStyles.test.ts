import { describe, expect, test } from 'vitest';
import { contrastRatio } from '../shell/colours';
import { darkColours, lightColours } from '../shell/palette';
import { MIN_TEXT_CONTRAST } from '../shell/roles';
import { signInColours } from './signInStyles';

const read = (vars: object, name: string) => (vars as Record<string, string>)[name];

describe('the sign-in card reads in both themes', () => {
  test.each([
    ['light', true],
    ['light', false],
    ['dark', true],
    ['dark', false],
  ] as const)('%s theme, cloud available: %s', (mode, cloud) => {
    const vars = signInColours(mode, cloud);
    const paper = (mode === 'dark' ? darkColours : lightColours).background.paper;
    expect(contrastRatio(read(vars, '--si-chip'), paper)).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
    expect(contrastRatio(read(vars, '--si-alert-text'), read(vars, '--si-alert-ground'))).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
    expect(contrastRatio(read(vars, '--si-text'), paper)).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
    expect(contrastRatio(read(vars, '--si-on-primary'), read(vars, '--si-primary'))).toBeGreaterThanOrEqual(MIN_TEXT_CONTRAST);
  });

  test('a chip colour that already reads is kept', () => {
    expect(read(signInColours('light', true), '--si-chip')).toBe(lightColours.success.main);
    expect(read(signInColours('dark', false), '--si-chip')).toBe(darkColours.warning.main);
  });
});
