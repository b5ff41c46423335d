// Fields that open holding a value the cashier usually types over: the amount owed, a
// held bill's label, a quantity, a price. When such a field takes the focus its whole
// text is selected, so what is typed replaces the value and Enter alone keeps it; typing
// after the value (the cursor at its end) would book "277.20100" for a payment of 100.

import type { FocusEvent } from 'react';
import { focusUnlessTyping } from './focus';

type TextInput = HTMLInputElement | HTMLTextAreaElement;

/** Selects the whole text of a field. */
export function selectWhole(field: TextInput | null | undefined): void {
  if (!field || typeof field.select !== 'function') return;
  field.select();
}

// Whether a mouse button is down: a click that gives a field the focus would, in the
// desktop window's engine, put the caret where it was pressed as the button comes up.
let pressing = false;
let watching = false;
function watchPresses() {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  window.addEventListener('mousedown', () => (pressing = true), true);
  window.addEventListener('mouseup', () => (pressing = false), true);
}

/** The field keeps its selection through the release of the click that focused it. */
function keepThroughRelease(field: TextInput) {
  const keep = (event: Event) => event.preventDefault();
  field.addEventListener('mouseup', keep);
  // Wherever the button comes up, the keeping ends with that release.
  window.addEventListener('mouseup', () => setTimeout(() => field.removeEventListener('mouseup', keep)), { capture: true, once: true });
}

/**
 * The focus handler of a prefilled field (`onFocus`): the field's text is selected as it
 * takes the focus, by the keyboard, by a click, by a dialog opening on it (`autoFocus`)
 * or by a call.
 */
export function selectOnFocus(event: FocusEvent<TextInput>): void {
  watchPresses();
  const field = event.target;
  selectWhole(field);
  if (pressing) keepThroughRelease(field);
}

/** The props that make a text field prefilled: spread them into the field. */
export const prefilledField = { onFocus: selectOnFocus } as const;

/**
 * Gives `field` the focus with its text selected, unless someone is typing in another
 * field of its dialog. A field that already has the focus (it was given a new value, as
 * the amount is after a part payment) has its new text selected.
 */
export function focusPrefilled(field: TextInput | null | undefined): void {
  if (!field) return;
  if (document.activeElement !== field) focusUnlessTyping(field);
  if (document.activeElement === field) selectWhole(field);
}
