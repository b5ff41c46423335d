// The start's failure card: a read the start depends on (the settings, the kept
// sign-in) failed, so the window says what failed and offers to read again. It stands
// where the sign-in card would, drawn the same way from plain elements and the card's
// own rules, so that it needs neither React nor the screens: the start-up script
// stands it at once, and the start gate stands the same card when its own read failed.
import { insertRules } from '../accounts/signInCard';
import { glyphElement } from '../accounts/signInGlyphs';
import { signInColours } from '../accounts/signInStyles';
import { fitWindowToCard } from '../shell/windowFit';

export interface StartFailure {
  /** What failed, as the user reads it. */
  text: string;
  themeMode?: string | null;
  /** Reads again; settles when that read has answered (a failure leaves the card with its new text). */
  retry: () => Promise<unknown>;
}

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributes: Record<string, string>,
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) el.setAttribute(name, value);
  el.append(...children);
  return el;
}

class FailureCard {
  private readonly layer: HTMLDivElement;
  private readonly page: HTMLDivElement;
  private readonly message = element('div', { class: 'si-alert-message' });
  private readonly button = element('button', { type: 'button', class: 'si-submit' }, 'Try again');
  private readonly stopFitting: () => void;
  private retry: () => Promise<unknown> = () => Promise.resolve();
  private busy = false;

  constructor() {
    insertRules();
    this.button.addEventListener('click', () => void this.tryAgain());
    const head = element(
      'div',
      { class: 'si-head' },
      glyphElement('pointOfSale', 'si-mark'),
      element('h1', { class: 'si-title' }, 'Ostrivel'),
    );
    const alert = element(
      'div',
      { class: 'si-alert', role: 'alert' },
      element('div', { class: 'si-alert-mark' }, glyphElement('errorOutline')),
      this.message,
    );
    const content = element('div', { class: 'si-content' }, head, alert, this.button);
    const card = element('div', { class: 'si-card', 'data-testid': 'start-failure' }, content);
    this.page = element('div', { class: 'si-page' }, card);
    this.layer = element('div', { 'data-start-failure-layer': '', style: 'position: fixed; inset: 0;' }, this.page);
    document.body.insertBefore(this.layer, document.getElementById('root'));
    this.button.focus();
    this.stopFitting = fitWindowToCard(card);
  }

  show({ text, themeMode, retry }: StartFailure): void {
    for (const [name, value] of Object.entries(signInColours(themeMode, false))) this.page.style.setProperty(name, value);
    this.message.textContent = text;
    this.retry = retry;
  }

  remove(): void {
    this.stopFitting();
    this.layer.remove();
  }

  private async tryAgain(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    this.button.disabled = true;
    try {
      await this.retry();
    } catch {
      // The read's own failure is shown by whoever stands the card again.
    } finally {
      this.busy = false;
      this.button.disabled = false;
    }
  }
}

let standing: FailureCard | null = null;

/** Stands the failure card with this text and retry (or updates the one standing). */
export function standStartFailure(failure: StartFailure): void {
  standing ??= new FailureCard();
  standing.show(failure);
}

/** Takes the failure card down, if it stands. */
export function leaveStartFailure(): void {
  standing?.remove();
  standing = null;
}
