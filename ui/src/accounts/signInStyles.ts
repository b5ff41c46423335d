// The sign-in card's look, written as plain rules: the card is the first thing the
// window shows and stands before the component library and its style engine are
// loaded (they come with the first signed-in screen). The rules draw the same card
// the screens' components would: an outlined field with its label on the border, a
// contained button, an outlined chip, an error alert. The colours are the theme's
// (palette.ts), given to the rules as custom properties on the page's root.

import { darken, lighten, withAlpha } from '../shell/colours';
import { CARD_FAMILY } from '../shell/fonts';
import { darkColours, focusRings, isDarkMode, lightColours, textFontFamily } from '../shell/palette';
import { readableColour } from '../shell/roles';

/** The custom properties the rules read, for a theme mode and the cloud chip's state. */
export function signInColours(themeMode: string | null | undefined, cloudAvailable: boolean): Record<string, string> {
  const dark = isDarkMode(themeMode);
  const p = dark ? darkColours : lightColours;
  // The chip's colour as its text, shifted as far as it must be to read on the card.
  const chip = readableColour(cloudAvailable ? p.success.main : p.warning.main, p.background.paper);
  const ink = dark ? '255, 255, 255' : '0, 0, 0';
  const vars: Record<string, string> = {
    // Roboto's Latin faces first, all loaded before the card is laid out (fonts.ts).
    '--si-font': `'${CARD_FAMILY}',${textFontFamily}`,
    '--si-text': p.text.primary,
    '--si-label': p.text.secondary,
    '--si-paper': p.background.paper,
    // The dark theme lightens a raised surface a little.
    '--si-overlay': dark ? 'linear-gradient(rgba(255, 255, 255, 0.05), rgba(255, 255, 255, 0.05))' : 'none',
    '--si-primary': p.primary.main,
    '--si-primary-dark': p.primary.dark,
    '--si-on-primary': p.primary.contrastText,
    '--si-border': `rgba(${ink}, 0.23)`,
    '--si-action': dark ? '#fff' : 'rgba(0, 0, 0, 0.54)',
    '--si-action-hover': dark ? 'rgba(255, 255, 255, 0.08)' : 'rgba(0, 0, 0, 0.04)',
    '--si-disabled': dark ? 'rgba(255, 255, 255, 0.3)' : 'rgba(0, 0, 0, 0.26)',
    '--si-disabled-ground': `rgba(${ink}, 0.12)`,
    '--si-ring': dark ? focusRings.dark : focusRings.light,
    '--si-chip': chip,
    '--si-chip-border': withAlpha(chip, 0.7),
    '--si-alert-text': dark ? lighten(p.error.light, 0.6) : darken(p.error.light, 0.6),
    '--si-alert-ground': dark ? darken(p.error.light, 0.9) : lighten(p.error.light, 0.9),
    '--si-alert-mark': p.error.main,
  };
  return vars;
}

const ease = 'cubic-bezier(0, 0, 0.2, 1)';
const standard = 'cubic-bezier(0.4, 0, 0.2, 1)';

export const signInRules = `
.si-page { height: 100vh; width: 100vw; display: flex; align-items: center; justify-content: center;
  background: linear-gradient(135deg, #1565C0 0%, #0D47A1 50%, #01579B 100%);
  font-family: var(--si-font); font-size: 1rem; line-height: 1.5; overflow-wrap: break-word; }
.si-page :focus-visible { outline: 3px solid var(--si-ring); outline-offset: 2px; }
.si-page input:focus-visible { outline: none; }
.si-card { width: 400px; max-width: 90%; overflow: hidden; border-radius: 12px; color: var(--si-text);
  background-color: var(--si-paper); background-image: var(--si-overlay);
  box-shadow: 0 1px 3px rgba(0, 0, 0, 0.08), 0 1px 2px rgba(0, 0, 0, 0.06); }
.si-content { padding: 32px 32px 24px; }
.si-head { text-align: center; margin-bottom: 32px; }
.si-page .glyph { width: 1em; height: 1em; display: inline-block; flex-shrink: 0; fill: currentColor;
  font-size: 1.5rem; user-select: none; }
.si-page .si-mark { font-size: 48px; color: var(--si-primary); }
.si-title { margin: 0; font-size: 1.5rem; line-height: 1.334; font-weight: 700; }
.si-sub { margin: 0; font-size: 0.875rem; line-height: 1.43; }
.si-chip { display: inline-flex; align-items: center; justify-content: center; box-sizing: border-box;
  max-width: 100%; height: 24px; margin-top: 8px; vertical-align: middle; white-space: nowrap;
  border: 1px solid var(--si-chip-border); border-radius: 8px; color: var(--si-chip);
  font-size: 0.8125rem; line-height: 1.5; }
.si-page .si-chip .glyph { font-size: 18px; margin: 0 -4px 0 2px; }
.si-chip-label { padding: 0 7px; overflow: hidden; text-overflow: ellipsis; }
.si-alert { display: flex; margin-bottom: 16px; padding: 6px 16px; border-radius: 12px;
  font-size: 0.875rem; line-height: 1.43; color: var(--si-alert-text); background-color: var(--si-alert-ground); }
.si-alert-mark { display: flex; margin-right: 12px; padding: 7px 0; opacity: 0.9; color: var(--si-alert-mark); }
.si-page .si-alert-mark .glyph { font-size: 22px; }
.si-alert-message { padding: 8px 0; min-width: 0; overflow: auto; }
/* Fields and the button are inline boxes, so their margins add up rather than collapse. */
.si-field { position: relative; display: inline-flex; flex-direction: column; vertical-align: top; min-width: 0; width: 100%;
  margin: 16px 0 8px; }
.si-label { position: absolute; left: 0; top: 0; z-index: 1; max-width: calc(100% - 24px);
  transform-origin: top left; transform: translate(14px, 16px) scale(1);
  white-space: nowrap; overflow: hidden; text-overflow: ellipsis; pointer-events: none;
  color: var(--si-label); font-size: 1rem; line-height: 1.4375em;
  transition: color 200ms ${ease}, transform 200ms ${ease}, max-width 200ms ${ease}; }
.si-field[data-shrunk] .si-label { transform: translate(14px, -9px) scale(0.75); max-width: calc(133% - 32px); }
.si-field:focus-within .si-label { color: var(--si-primary); }
.si-input { position: relative; display: flex; align-items: center; cursor: text; border-radius: 8px;
  color: var(--si-text); font-size: 1rem; line-height: 1.4375em; }
.si-input input { display: block; box-sizing: content-box; width: 100%; min-width: 0; height: 1.4375em; margin: 0;
  padding: 16.5px 14px; border: 0; background: none; color: currentColor; font: inherit; letter-spacing: inherit; }
.si-input.si-with-end { padding-right: 14px; }
.si-input.si-with-end input { padding-right: 0; }
.si-input fieldset { position: absolute; inset: -5px 0 0; margin: 0; padding: 0 8px; min-width: 0; overflow: hidden;
  pointer-events: none; text-align: left; border: 1px solid var(--si-border); border-radius: inherit; }
.si-input legend { display: block; float: unset; width: auto; max-width: 0.01px; height: 11px; padding: 0;
  overflow: hidden; visibility: hidden; white-space: nowrap; font-size: 0.75em; transition: max-width 50ms ${ease}; }
.si-input legend > span { display: inline-block; padding: 0 5px; opacity: 0; visibility: visible; }
.si-field[data-shrunk] legend { max-width: 100%; transition: max-width 100ms ${ease} 50ms; }
.si-input:hover fieldset { border-color: var(--si-text); }
.si-input:focus-within fieldset { border-color: var(--si-primary); border-width: 2px; }
.si-adornment { display: flex; align-items: center; height: 0.01em; max-height: 2em; margin-left: 8px;
  white-space: nowrap; color: var(--si-action); }
.si-eye { display: inline-flex; align-items: center; justify-content: center; box-sizing: border-box;
  margin: 0 -12px 0 0; padding: 8px; border: 0; border-radius: 50%; background: transparent; cursor: pointer;
  color: var(--si-action); font-family: inherit; font-size: 1.5rem; transition: background-color 150ms ${standard}; }
.si-eye:hover { background-color: var(--si-action-hover); }
.si-submit { display: inline-flex; vertical-align: middle; align-items: center; justify-content: center; box-sizing: border-box; width: 100%;
  min-width: 64px; margin-top: 24px; padding: 8px 22px; border: 0; border-radius: 8px; cursor: pointer;
  font-family: inherit; font-size: 0.9375rem; line-height: 1.75; font-weight: 500;
  color: var(--si-on-primary); background-color: var(--si-primary); box-shadow: none;
  transition: background-color 250ms ${standard}, box-shadow 250ms ${standard}, color 250ms ${standard}; }
.si-submit:hover { background-color: var(--si-primary-dark); box-shadow: 0 2px 8px rgba(21, 101, 192, 0.3); }
.si-submit:focus-visible { box-shadow: 0 3px 5px -1px rgba(0, 0, 0, 0.2), 0 6px 10px 0 rgba(0, 0, 0, 0.14),
  0 1px 18px 0 rgba(0, 0, 0, 0.12); }
.si-submit:disabled { cursor: default; color: var(--si-disabled); background-color: var(--si-disabled-ground); box-shadow: none; }
.si-spinner { display: block; width: 24px; height: 24px; color: var(--si-primary); animation: si-turn 1.4s linear infinite; }
.si-spinner circle { fill: none; stroke: currentColor; stroke-width: 3.6; stroke-linecap: butt;
  stroke-dasharray: 80px, 200px; animation: si-sweep 1.4s ease-in-out infinite; }
@keyframes si-turn { to { transform: rotate(360deg); } }
@keyframes si-sweep { 0% { stroke-dasharray: 1px, 200px; stroke-dashoffset: 0; }
  50% { stroke-dasharray: 100px, 200px; stroke-dashoffset: -15px; }
  100% { stroke-dasharray: 1px, 200px; stroke-dashoffset: -126px; } }
`;
