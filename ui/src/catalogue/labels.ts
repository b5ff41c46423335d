// Barcode labels: the value a label encodes, the options as typed, the print
// button's text, and the printed document. Every printed value is escaped.

import { formatMoney } from '../shell/format';
import { escapeHtml, printDocument } from '../shell/print';
import { integerOr } from './numbers';
import type { Product } from '../shell/records';

export const MAX_COPIES = 500;

/** The barcode, else the item code, else the SKU: the first that is not empty. */
export function labelValue(product: Pick<Product, 'barcode' | 'item_code' | 'sku'>): string {
  return product.barcode || product.item_code || product.sku || '';
}

export interface LabelOptionsText {
  copies: string;
  width: string;
  height: string;
}

export interface LabelOptions {
  copies: number;
  width: number;
  height: number;
}

/** The options as printed: fewer than one copy is one; a size that is not above 0 is the default. */
export function labelOptions(text: LabelOptionsText): LabelOptions {
  const copies = integerOr(text.copies, 1);
  const width = integerOr(text.width, 0);
  const height = integerOr(text.height, 0);
  return {
    copies: Math.min(MAX_COPIES, Math.max(1, copies)),
    width: width > 0 ? width : 50,
    height: height > 0 ? height : 25,
  };
}

/**
 * Why the typed copies cannot be printed: a count of 0 or less is a mistake, never one
 * label. An empty or unreadable field still prints the one label it shows.
 */
export function copiesProblem(copies: string): string | null {
  const count = integerOr(copies, 1);
  return count < 1 ? 'Copies must be 1 or more' : null;
}

export function printButtonText(copies: number): string {
  return `Print ${copies} Label${copies > 1 ? 's' : ''}`;
}

/** How the bars are drawn on screen and on paper. */
export function barcodeOptions(textMargin: number) {
  return {
    format: 'CODE128',
    width: 2,
    height: 50,
    displayValue: true,
    font: 'monospace',
    fontSize: 14,
    textMargin,
    margin: 5,
    background: '#ffffff',
    lineColor: '#000000',
  };
}

export const LABEL_STYLE = [
  '* { box-sizing: border-box; }',
  'body { margin: 0; padding: 3mm; font-family: Arial, sans-serif; }',
  '.sheet { display: flex; flex-wrap: wrap; gap: 1mm; }',
  '.label { display: flex; flex-direction: column; align-items: center; justify-content: center; padding: 1mm;' +
    ' border: 1px dashed #ccc; overflow: hidden; page-break-inside: avoid; break-inside: avoid; }',
  '.business { font-size: 7px; font-weight: 600; text-transform: uppercase; letter-spacing: 0.5px; opacity: 0.7; }',
  '.name { font-size: 8px; font-weight: bold; max-width: 100%; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }',
  '.bars { max-width: 90%; } .bars svg { max-width: 100%; height: auto; display: block; }',
  '.price { font-size: 11px; font-weight: bold; }',
  '@media print { .label { border: none; } }',
].join('\n');

export interface LabelContent {
  businessName: string;
  productName: string;
  /** The drawn barcode as SVG markup. */
  barcodeSvg: string;
  price: number | null;
  currencySymbol: string;
}

/** One label's markup. */
export function labelHtml(content: LabelContent, options: LabelOptions): string {
  const parts = [];
  if (content.businessName !== '') parts.push(`<div class="business">${escapeHtml(content.businessName)}</div>`);
  parts.push(`<div class="name">${escapeHtml(content.productName)}</div>`);
  parts.push(`<div class="bars">${content.barcodeSvg}</div>`);
  if (content.price !== null) {
    parts.push(`<div class="price">${escapeHtml(formatMoney(content.price, content.currencySymbol))}</div>`);
  }
  return `<div class="label" style="width:${options.width}mm;height:${options.height}mm">${parts.join('')}</div>`;
}

/** The whole printout: the label as many times as there are copies. */
export function labelsDocument(content: LabelContent, options: LabelOptions): string {
  const label = labelHtml(content, options);
  return printDocument('Labels', LABEL_STYLE, `<div class="sheet">${label.repeat(options.copies)}</div>`);
}

/** The label print pop-up: its size and the wait before the print dialog. */
export const LABEL_POPUP = { width: 600, height: 400, waitMs: 300 };
