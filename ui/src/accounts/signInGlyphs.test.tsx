import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, test } from 'vitest';
import Alert from '@mui/material/Alert';
import CloudIcon from '@mui/icons-material/Cloud';
import CloudOffIcon from '@mui/icons-material/CloudOff';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import VisibilityIcon from '@mui/icons-material/Visibility';
import VisibilityOffIcon from '@mui/icons-material/VisibilityOff';
import type { ReactElement } from 'react';
import { glyphPaths, type GlyphName } from './signInGlyphs';

/** The path of the first glyph a piece of the component library draws. */
function drawnPath(element: ReactElement): string {
  const d = /<path d="([^"]+)"/.exec(renderToStaticMarkup(element))?.[1];
  if (!d) throw new Error('no path drawn');
  return d;
}

describe('the sign-in card draws the glyphs of the screens', () => {
  const cases: [GlyphName, ReactElement][] = [
    ['pointOfSale', <PointOfSaleIcon />],
    ['cloud', <CloudIcon />],
    ['cloudOff', <CloudOffIcon />],
    ['visibility', <VisibilityIcon />],
    ['visibilityOff', <VisibilityOffIcon />],
    // An error alert's own mark.
    ['errorOutline', <Alert severity="error">x</Alert>],
  ];
  test.each(cases)('%s', (name, element) => {
    expect(glyphPaths[name]).toBe(drawnPath(element));
  });
});
