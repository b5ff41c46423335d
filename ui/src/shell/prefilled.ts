// Fields that open holding a value the cashier usually types over: the amount owed, a
// held bill's label, a quantity, a price, a new record's default. When such a field takes
// the focus its whole text is selected, so what is typed replaces the value and Enter
// alone keeps it; typing after the value (the caret at its end) would book "277.20100"
// for a payment of 100.
//
// A click must select as a key does. Both engines place the caret where the button is
// pressed or released, after the focus handler ran: Chromium on the press, the desktop
// window's engine on the release. So the field's first click after it took the focus
// (by that click or earlier by a key) selects the whole text again once the click is
// done, and keeps its release from moving the caret. A second click, or any key, is the
// person editing the value: from then on the mouse places the caret as usual.

import type { FocusEvent } from 'react';
import { focusUnlessTyping } from './focus';

type TextInput = HTMLInputElement | HTMLTextAreaElement;

/** Selects the whole text of a field. */
export function selectWhole(field: TextInput | null | undefined): void {
  if (!field || typeof field.select !== 'function') return;
  field.select();
}

function isTextInput(target: EventTarget | null): target is TextInput {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

// The prefilled fields whose value is still as it was when they took the focus: their
// next click selects the whole text.
const untouched = new WeakSet<TextInput>();
const watched = new WeakSet<TextInput>();

function keepReleaseFromMovingCaret(event: Event) {
  if (untouched.has(event.currentTarget as TextInput)) event.preventDefault();
}

function selectOnFirstClick(event: Event) {
  const field = event.currentTarget as TextInput;
  if (!untouched.has(field)) return;
  untouched.delete(field);
  selectWhole(field);
}

function edited(event: Event) {
  untouched.delete(event.currentTarget as TextInput);
}

function watch(field: TextInput) {
  if (watched.has(field)) return;
  watched.add(field);
  field.addEventListener('mouseup', keepReleaseFromMovingCaret);
  field.addEventListener('click', selectOnFirstClick);
  field.addEventListener('keydown', edited);
  field.addEventListener('input', edited);
  field.addEventListener('blur', edited);
}

/** The field's text is selected, and stays so through the click that gave it the focus. */
function selectAsPrefilled(field: TextInput) {
  watch(field);
  untouched.add(field);
  selectWhole(field);
}

/**
 * Selects the whole text of a prefilled field that has the focus, as when it took it: a
 * field given a new value while it keeps the focus, or focused by a call.
 */
export function selectPrefilled(field: TextInput | null | undefined): void {
  if (field) selectAsPrefilled(field);
}

/**
 * The focus handler of a prefilled field (`onFocus`): the field's text is selected as it
 * takes the focus, by the keyboard, by a click, by a dialog opening on it (`autoFocus`)
 * or by a call.
 */
export function selectOnFocus(event: FocusEvent<HTMLElement>): void {
  if (isTextInput(event.target)) selectAsPrefilled(event.target);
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
  if (document.activeElement === field) selectAsPrefilled(field);
}
