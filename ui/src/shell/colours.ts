// Colour arithmetic for texts that must read on their ground: contrast by the WCAG
// formula, and shifting a colour towards white or black. Plain functions with no
// library behind them, so the sign-in card can use them before the screens' component
// library is loaded; they give the same answers as the library's own (colours.test.ts).

type Rgba = [number, number, number, number];

/** '#rgb', '#rrggbb', 'rgb(r, g, b)' or 'rgba(r, g, b, a)'. */
function parse(colour: string): Rgba {
  const text = colour.trim();
  if (text.startsWith('#')) {
    const hex = text.length === 4 ? [...text.slice(1)].map((c) => c + c).join('') : text.slice(1, 7);
    const n = Number.parseInt(hex, 16);
    if (hex.length !== 6 || Number.isNaN(n)) throw new Error(`not a colour: ${colour}`);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255, 1];
  }
  const m = /^rgba?\(([^)]*)\)$/.exec(text);
  const parts = m?.[1].split(',').map((p) => Number(p.trim()));
  if (!parts || parts.length < 3 || parts.some((p) => Number.isNaN(p))) throw new Error(`not a colour: ${colour}`);
  return [parts[0], parts[1], parts[2], parts[3] ?? 1];
}

function format([r, g, b, a]: Rgba): string {
  return a === 1 ? `rgb(${r}, ${g}, ${b})` : `rgba(${r}, ${g}, ${b}, ${a})`;
}

/** Relative luminance, to three decimals. */
function luminance(colour: string): number {
  const [r, g, b] = parse(colour)
    .slice(0, 3)
    .map((c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
  return Number((0.2126 * r + 0.7152 * g + 0.0722 * b).toFixed(3));
}

/** The contrast ratio of two colours, 1 to 21. */
export function contrastRatio(a: string, b: string): number {
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** `colour` moved `share` (0 to 1) of the way to white; whole channels. */
export function lighten(colour: string, share: number): string {
  const [r, g, b, a] = parse(colour);
  const up = (c: number) => Math.trunc(c + (255 - c) * share);
  return format([up(r), up(g), up(b), a]);
}

/** `colour` moved `share` (0 to 1) of the way to black; whole channels. */
export function darken(colour: string, share: number): string {
  const [r, g, b, a] = parse(colour);
  const down = (c: number) => Math.trunc(c * (1 - share));
  return format([down(r), down(g), down(b), a]);
}

/** `colour` with an opacity. */
export function withAlpha(colour: string, alpha: number): string {
  const [r, g, b] = parse(colour);
  return format([r, g, b, alpha]);
}
