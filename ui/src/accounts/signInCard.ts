// The sign-in card: user name and password. It is the window's first screen, so it is
// drawn from plain elements and its own rules (signInStyles.ts) by the start-up script
// alone, before React and the screens are loaded; the screens' sign-in route shows the
// same card (LoginPage.tsx). There is one card in the page at a time, standing in a
// layer of its own over the application's root, so what was typed and where the cursor
// is stay as they are when the screens arrive behind it and take the card over.
//
// The card does not sign in itself: it is handed the sign-in context's `login` once
// that context stands. A sign-in asked for before then waits for it, and tells the
// page to bring the context now rather than later.
import { fitWindowToCard } from '../shell/windowFit';
import { glyphElement } from './signInGlyphs';
import { signInColours, signInRules } from './signInStyles';
import type { LoginResponse } from './types';

/** What the card's colours and chip depend on. */
export interface SignInLook {
  themeMode: string | null | undefined;
  cloudAvailable: boolean;
}

export type SignInLogin = (username: string, password: string) => Promise<LoginResponse | undefined>;

/** The alert a sign-in ends with: none when it signed somebody in. */
export function signInRefusal(outcome: { reply: LoginResponse | undefined } | { failed: unknown }): string | null {
  if ('failed' in outcome) return 'Login failed. Please try again.';
  if (outcome.reply?.success === true) return null;
  return outcome.reply?.error || 'Invalid credentials';
}

/** The alert for texts that cannot be sent, or null when both are there. */
export function missingTexts(username: string, password: string): string | null {
  return !username.trim() || !password.trim() ? 'Please enter both username and password' : null;
}

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributes: Record<string, string> = {},
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) el.setAttribute(name, value);
  el.append(...children);
  return el;
}

/** An outlined field whose label sits in the field and moves onto its border once it is focused or filled. */
function field(id: string, label: string, input: HTMLInputElement, end?: HTMLElement) {
  input.id = id;
  const box = element(
    'div',
    { class: end ? 'si-input si-with-end' : 'si-input' },
    input,
    ...(end ? [end] : []),
    element('fieldset', { 'aria-hidden': 'true' }, element('legend', {}, element('span', {}, label))),
  );
  const wrap = element('div', { class: 'si-field' }, element('label', { class: 'si-label', for: id }, label), box);
  let focused = false;
  const shrink = () => wrap.toggleAttribute('data-shrunk', focused || input.value !== '');
  input.addEventListener('focus', () => {
    focused = true;
    shrink();
  });
  input.addEventListener('blur', () => {
    focused = false;
    shrink();
  });
  input.addEventListener('input', shrink);
  return { wrap, shrink };
}

function spinner(): HTMLElement {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('viewBox', '22 22 44 44');
  svg.setAttribute('width', '24');
  svg.setAttribute('height', '24');
  const circle = document.createElementNS('http://www.w3.org/2000/svg', 'circle');
  for (const [name, value] of [
    ['cx', '44'],
    ['cy', '44'],
    ['r', '20.2'],
  ])
    circle.setAttribute(name, value);
  svg.append(circle);
  return element('span', { class: 'si-spinner', role: 'progressbar' }, svg);
}

let rulesInserted = false;

/** The card's rules, put in the page once, before the card is first laid out. */
export function insertRules(): void {
  if (rulesInserted) return;
  rulesInserted = true;
  const style = element('style', { 'data-sign-in': '' });
  style.textContent = signInRules;
  document.head.append(style);
}

class SignInCard {
  private readonly layer: HTMLDivElement;
  private readonly page: HTMLDivElement;
  private readonly content: HTMLDivElement;
  private readonly chip: HTMLDivElement;
  private readonly username = element('input', { autocomplete: 'username' });
  private readonly password = element('input', { type: 'password', autocomplete: 'current-password' });
  private readonly shrinkPassword: () => void;
  private readonly eye: HTMLButtonElement;
  private readonly submitButton = element('button', { type: 'submit', class: 'si-submit' }, 'Sign In');
  private alert: HTMLDivElement | null = null;
  private busy = false;
  private passwordShown = false;
  private login: SignInLogin | null = null;
  private loginArrived: (() => void) | null = null;
  private readonly wantLogin: () => Promise<unknown> | void;
  private readonly stopFitting: () => void;

  constructor(look: SignInLook, wantLogin: () => Promise<unknown> | void) {
    this.wantLogin = wantLogin;
    insertRules();
    this.chip = element('div', { class: 'si-chip' });
    this.eye = element('button', { type: 'button', class: 'si-eye' });
    this.eye.addEventListener('click', () => {
      this.passwordShown = !this.passwordShown;
      this.drawEye();
    });
    this.drawEye();
    const user = field('si-username', 'Username', this.username);
    const pass = field('si-password', 'Password', this.password, element('div', { class: 'si-adornment' }, this.eye));
    this.shrinkPassword = pass.shrink;
    const form = element('form', {}, user.wrap, pass.wrap, this.submitButton);
    form.noValidate = true;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      void this.submit();
    });
    const head = element(
      'div',
      { class: 'si-head' },
      glyphElement('pointOfSale', 'si-mark'),
      element('h1', { class: 'si-title' }, 'Ostrivel'),
      element('p', { class: 'si-sub' }, 'Sign in to continue'),
      this.chip,
    );
    this.content = element('div', { class: 'si-content' }, head, form);
    const card = element('div', { class: 'si-card', 'data-testid': 'sign-in-card' }, this.content);
    this.page = element('div', { class: 'si-page' }, card);
    // Over the application's root, under anything the screens raise above it (a notice).
    this.layer = element('div', { 'data-sign-in-layer': '', style: 'position: fixed; inset: 0;' }, this.page);
    this.setLook(look);
    const root = document.getElementById('root');
    document.body.insertBefore(this.layer, root);
    this.username.focus();
    this.stopFitting = fitWindowToCard(card);
  }

  setLook({ themeMode, cloudAvailable }: SignInLook): void {
    for (const [name, value] of Object.entries(signInColours(themeMode, cloudAvailable))) this.page.style.setProperty(name, value);
    this.chip.replaceChildren(
      glyphElement(cloudAvailable ? 'cloud' : 'cloudOff'),
      element('span', { class: 'si-chip-label' }, cloudAvailable ? 'Cloud Login' : 'Offline'),
    );
  }

  setLogin(login: SignInLogin | null): void {
    this.login = login;
    if (login && this.loginArrived) {
      this.loginArrived();
      this.loginArrived = null;
    }
  }

  remove(): void {
    this.stopFitting();
    this.layer.remove();
  }

  private drawEye(): void {
    const shown = this.passwordShown;
    this.password.type = shown ? 'text' : 'password';
    this.eye.setAttribute('aria-label', shown ? 'Hide password' : 'Show password');
    this.eye.replaceChildren(glyphElement(shown ? 'visibilityOff' : 'visibility'));
  }

  private showAlert(text: string | null): void {
    this.alert?.remove();
    this.alert = null;
    if (!text) return;
    const message = element('div', { class: 'si-alert-message' }, text);
    this.alert = element(
      'div',
      { class: 'si-alert', role: 'alert' },
      element('div', { class: 'si-alert-mark' }, glyphElement('errorOutline')),
      message,
    );
    this.content.insertBefore(this.alert, this.content.lastChild);
  }

  private setBusy(busy: boolean): void {
    this.busy = busy;
    this.submitButton.disabled = busy;
    this.submitButton.replaceChildren(busy ? spinner() : 'Sign In');
  }

  /** The sign-in context's `login`, once it stands. */
  private async ready(): Promise<SignInLogin> {
    if (!this.login) {
      const arrived = new Promise<void>((resolve) => (this.loginArrived = resolve));
      // A failed load of the context fails this sign-in; the next one asks again.
      await Promise.race([arrived, Promise.resolve(this.wantLogin()).then(() => arrived)]);
    }
    return this.login!;
  }

  private async submit(): Promise<void> {
    if (this.busy) return;
    const username = this.username.value;
    const password = this.password.value;
    const missing = missingTexts(username, password);
    if (missing) {
      this.showAlert(missing);
      return;
    }
    this.showAlert(null);
    this.setBusy(true);
    let refusal: string | null;
    try {
      const login = await this.ready();
      refusal = signInRefusal({ reply: await login(username, password) });
    } catch (failed) {
      refusal = signInRefusal({ failed });
    }
    this.setBusy(false);
    if (refusal) {
      // A refused sign-in starts the password again: emptied, with the cursor in it.
      this.showAlert(refusal);
      this.password.value = '';
      this.shrinkPassword();
      this.password.focus();
    }
  }
}

let standing: SignInCard | null = null;
let leaving = false;

/**
 * Stands the card with this look (or keeps the one standing, as it is), and hands it
 * `login`; with none, a sign-in waits, calling `wantLogin` first.
 */
export function standSignInCard(
  look: SignInLook,
  login: SignInLogin | null,
  wantLogin: () => Promise<unknown> | void = () => undefined,
): void {
  leaving = false;
  if (standing) standing.setLook(look);
  else standing = new SignInCard(look, wantLogin);
  standing.setLogin(login);
}

/**
 * Takes the card down, unless it is stood again before the page's next task: a screen
 * that draws it again at once (React renders a route's effects twice in its checking
 * mode) keeps the one standing.
 */
export function leaveSignInCard(): void {
  if (!standing) return;
  leaving = true;
  queueMicrotask(() => {
    if (!leaving || !standing) return;
    leaving = false;
    standing.setLogin(null);
    standing.remove();
    standing = null;
  });
}
