// Moving the focus for the cashier without taking it from a field they are typing in:
// a dialog that focuses its amount field a moment after opening must not catch the
// keys of someone who has already clicked into another field.

/** The little of an element this needs to know. */
export interface FocusedElement {
  tagName: string;
  type?: string;
  isContentEditable?: boolean;
}

const notTyped = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** True for a field that takes typed text: a text-like input, a text area or editable content. */
export function isTypingField(element: FocusedElement | null | undefined): boolean {
  if (!element) return false;
  if (element.isContentEditable) return true;
  const tag = element.tagName.toUpperCase();
  if (tag === 'TEXTAREA') return true;
  if (tag !== 'INPUT') return false;
  return !notTyped.has((element.type || 'text').toLowerCase());
}

/** Focuses `target` unless another typing field of its dialog (or page) has the focus. */
export function focusUnlessTyping(target: HTMLElement | null | undefined): void {
  if (!target) return;
  const active = document.activeElement as (HTMLElement & { type?: string }) | null;
  const scope = target.closest('[role="dialog"]') ?? document.body;
  if (active && active !== target && scope.contains(active) && isTypingField(active)) return;
  target.focus();
}

const CONTROLS = ['input', 'select', 'textarea', 'button', 'a[href]', '[tabindex]']
  .map((tag) => `${tag}:not([disabled]):not([tabindex="-1"]):not([aria-hidden="true"])`)
  .join(', ');

/** The first control of a screen that the keyboard reaches, or else its heading. */
export function screenStart(main: HTMLElement): HTMLElement | null {
  for (const control of main.querySelectorAll<HTMLElement>(CONTROLS)) {
    if (control.getClientRects().length > 0 && (control as HTMLInputElement).type !== 'hidden') return control;
  }
  const heading = main.querySelector<HTMLElement>('h1');
  if (heading && !heading.hasAttribute('tabindex')) heading.tabIndex = -1;
  return heading;
}

/**
 * Once the screen opening in `main` shows its heading (screens load by route), moves
 * the focus to its first control, unless the screen already took the focus or the
 * user moved it meanwhile. Gives up after a few seconds; answers the clean-up.
 */
export function focusScreenWhenShown(main: HTMLElement, giveUpMs = 5000): () => void {
  const from = document.activeElement;
  let frame = 0;
  const stop = () => {
    observer.disconnect();
    clearTimeout(timer);
    cancelAnimationFrame(frame);
  };
  const tryFocus = () => {
    if (!main.querySelector('h1')) return;
    stop();
    // A frame later the screen's own first focus (a field with autoFocus) has run.
    frame = requestAnimationFrame(() => {
      const active = document.activeElement;
      if (active !== from && active !== document.body && active !== null) return;
      screenStart(main)?.focus();
    });
  };
  const observer = new MutationObserver(tryFocus);
  const timer = setTimeout(stop, giveUpMs);
  observer.observe(main, { childList: true, subtree: true });
  tryFocus();
  return stop;
}

/**
 * True when an Enter pressed on `target` is free to advance a form to its next step:
 * not on a button or link (which act on their own Enter), nor in a text area, nor
 * in a select or its list of choices.
 */
export function enterAdvances(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (['BUTTON', 'TEXTAREA', 'A', 'SELECT'].includes(target.tagName)) return false;
  if (['button', 'combobox', 'option', 'menuitem', 'link', 'tab'].includes(target.getAttribute('role') ?? '')) return false;
  return target.closest('[role="listbox"], [role="menu"]') === null;
}
