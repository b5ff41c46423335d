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
