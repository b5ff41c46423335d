// The page's own type faces, stored in the program with the page, so that text looks
// the same on every machine and nothing is fetched from elsewhere. Only the Latin
// subsets are kept (Latin Extended carries the rupee sign), in the weights the
// screens use; anything else falls back to the next face of the theme's list.

import robotoRanges from '@fontsource/roboto/unicode.json';
import monoRanges from '@fontsource/roboto-mono/unicode.json';
import roboto400 from '@fontsource/roboto/files/roboto-latin-400-normal.woff2';
import roboto400Ext from '@fontsource/roboto/files/roboto-latin-ext-400-normal.woff2';
import roboto500 from '@fontsource/roboto/files/roboto-latin-500-normal.woff2';
import roboto500Ext from '@fontsource/roboto/files/roboto-latin-ext-500-normal.woff2';
import roboto600 from '@fontsource/roboto/files/roboto-latin-600-normal.woff2';
import roboto600Ext from '@fontsource/roboto/files/roboto-latin-ext-600-normal.woff2';
import roboto700 from '@fontsource/roboto/files/roboto-latin-700-normal.woff2';
import roboto700Ext from '@fontsource/roboto/files/roboto-latin-ext-700-normal.woff2';
import roboto800 from '@fontsource/roboto/files/roboto-latin-800-normal.woff2';
import roboto800Ext from '@fontsource/roboto/files/roboto-latin-ext-800-normal.woff2';
import mono400 from '@fontsource/roboto-mono/files/roboto-mono-latin-400-normal.woff2';
import mono400Ext from '@fontsource/roboto-mono/files/roboto-mono-latin-ext-400-normal.woff2';
import mono500 from '@fontsource/roboto-mono/files/roboto-mono-latin-500-normal.woff2';
import mono500Ext from '@fontsource/roboto-mono/files/roboto-mono-latin-ext-500-normal.woff2';
import mono700 from '@fontsource/roboto-mono/files/roboto-mono-latin-700-normal.woff2';
import mono700Ext from '@fontsource/roboto-mono/files/roboto-mono-latin-ext-700-normal.woff2';

interface Ranges {
  latin: string;
  'latin-ext': string;
}

/** One weight of a family: its Latin file, and its Latin Extended file if it has one. */
type Weight = [weight: number, latin: string, latinExt?: string];

function faces(family: string, ranges: Ranges, weights: readonly Weight[]): string[] {
  return weights.flatMap(([weight, latin, latinExt]) =>
    [[latin, ranges.latin], ...(latinExt ? [[latinExt, ranges['latin-ext']]] : [])].map(
      ([url, range]) =>
        `@font-face{font-family:'${family}';font-style:normal;font-display:swap;font-weight:${weight};` +
        `src:url(${url}) format('woff2');unicode-range:${range};}`,
    ),
  );
}

/**
 * The sign-in card's first family: Roboto's Latin files alone, in the card's three
 * weights, so that once these are loaded every face of the family is. A family with a
 * face still unloaded (Roboto's Latin Extended) has the browser look up a system font
 * to stand in for it, once for every size and weight of text, at the first layout:
 * about two thirds of the card's first layout. Text outside Latin falls to Roboto.
 */
export const CARD_FAMILY = 'Roboto Latin';
export const CARD_WEIGHTS = [400, 500, 700] as const;
const cardFiles: Record<(typeof CARD_WEIGHTS)[number], string> = { 400: roboto400, 500: roboto500, 700: roboto700 };

/** The @font-face rules of the card's family, Roboto and Roboto Mono, for the baseline styles. */
export const fontFaceRules: string = [
  ...faces(
    CARD_FAMILY,
    robotoRanges,
    CARD_WEIGHTS.map((weight) => [weight, cardFiles[weight]]),
  ),
  ...faces('Roboto', robotoRanges, [
    [400, roboto400, roboto400Ext],
    [500, roboto500, roboto500Ext],
    [600, roboto600, roboto600Ext],
    [700, roboto700, roboto700Ext],
    [800, roboto800, roboto800Ext],
  ]),
  ...faces('Roboto Mono', monoRanges, [
    [400, mono400, mono400Ext],
    [500, mono500, mono500Ext],
    [700, mono700, mono700Ext],
  ]),
].join('\n');
