// The till's keys that move the focus or a highlight: through the code suggestions,
// across the product cards and among the buttons of the cart's lines. Each of the
// three is one Tab stop; the arrow keys move inside it.

/** No suggestion highlighted: Enter in the code field looks the code itself up. */
export const NONE = -1;

/**
 * The suggestion highlighted after `key`, of `count` shown: Down from none takes the
 * first, Up from none the last; both go round at the ends. Any other key leaves it.
 */
export function nextHighlight(current: number, key: string, count: number): number {
  if (count <= 0) return NONE;
  if (key === 'ArrowDown') return current < 0 || current >= count - 1 ? 0 : current + 1;
  if (key === 'ArrowUp') return current <= 0 || current >= count ? count - 1 : current - 1;
  return current;
}

/**
 * The card that takes the focus after `key` in a grid of `total` cards, `columns` a
 * row: Left and Right step one card, Up and Down one row, Home and End go to the
 * first and last card. The edges hold. `null` for a key the grid does not move on.
 */
export function nextCard(index: number, key: string, columns: number, total: number): number | null {
  if (total <= 0) return null;
  const clamp = (i: number) => Math.max(0, Math.min(total - 1, i));
  switch (key) {
    case 'ArrowLeft':
      return clamp(index - 1);
    case 'ArrowRight':
      return clamp(index + 1);
    case 'ArrowUp':
      return index - columns >= 0 ? index - columns : index;
    case 'ArrowDown':
      return index + columns < total ? index + columns : index;
    case 'Home':
      return 0;
    case 'End':
      return total - 1;
    default:
      return null;
  }
}

/** The button of a cart line the focus is on: the line's place in the cart and the button's in the line. */
export interface LineButton {
  line: number;
  button: number;
}

/**
 * The button that takes the focus after `key` among `lines` lines of `buttons`
 * buttons each: Up and Down the same button on the line above or below, Left and
 * Right the button beside, Home and End the first and last button of the line. The
 * edges hold. `null` for a key the cart does not move on.
 */
export function nextLineButton(at: LineButton, key: string, lines: number, buttons: number): LineButton | null {
  if (lines <= 0 || buttons <= 0) return null;
  const { line, button } = clampLineButton(at, lines, buttons);
  switch (key) {
    case 'ArrowUp':
      return { line: Math.max(0, line - 1), button };
    case 'ArrowDown':
      return { line: Math.min(lines - 1, line + 1), button };
    case 'ArrowLeft':
      return { line, button: Math.max(0, button - 1) };
    case 'ArrowRight':
      return { line, button: Math.min(buttons - 1, button + 1) };
    case 'Home':
      return { line, button: 0 };
    case 'End':
      return { line, button: buttons - 1 };
    default:
      return null;
  }
}

/** The button that keeps the cart's Tab stop when lines go: the same place, or the last line. */
export function clampLineButton(at: LineButton, lines: number, buttons: number): LineButton {
  return {
    line: Math.max(0, Math.min(lines - 1, at.line)),
    button: Math.max(0, Math.min(buttons - 1, at.button)),
  };
}

/** Whether a key press is the shortcut to Charge: F12 alone. */
export function isChargeKey(event: { key: string; ctrlKey: boolean; altKey: boolean; metaKey: boolean; shiftKey: boolean }): boolean {
  return event.key === 'F12' && !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
}
