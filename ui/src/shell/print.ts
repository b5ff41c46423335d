// Printing: every printout is one complete HTML document, written into a small
// pop-up window and sent to the engine's print function, which shows the system
// print dialog. Documents carry their styles inline or in their own style
// element: nothing of the application's styling travels with them.

/** Escapes a text for use inside HTML content or a quoted attribute. */
export function escapeHtml(text: unknown): string {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/**
 * A complete document: the title is a plain text (escaped here), the style and
 * body are markup the caller built (escape every data value with `escapeHtml`).
 */
export function printDocument(title: string, style: string, bodyHtml: string): string {
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    `<title>${escapeHtml(title)}</title>` +
    `<style>${style.replace(/<\/style/gi, '<\\/style')}</style>` +
    `</head><body>${bodyHtml}</body></html>`
  );
}

export type FocusMoment = 'before' | 'after';

/** The parts of a window that printing uses. */
export interface PrintHost {
  open(url: string, target: string, features: string): PrintPopup | null;
  setTimeout(fn: () => void, ms: number): unknown;
}

export interface PrintPopup {
  document: { open(): unknown; write(html: string): void; close(): void };
  focus(): void;
  print(): void;
  close(): void;
}

/**
 * Writes `html` into a new pop-up of `width` x `height` and, after `waitMs`,
 * prints it and closes the pop-up. The pop-up takes the focus before the wait or
 * at its end. A blocked pop-up prints nothing and reports nothing.
 */
export function printInPopup(
  html: string,
  width: number,
  height: number,
  waitMs: number,
  focus: FocusMoment = 'before',
  host: PrintHost = window as unknown as PrintHost,
): void {
  let popup: PrintPopup | null = null;
  try {
    popup = host.open('', '_blank', `width=${Math.round(width)},height=${Math.round(height)}`);
  } catch {
    popup = null;
  }
  if (!popup) return;
  const win = popup;
  try {
    win.document.open();
    win.document.write(html);
    win.document.close();
    if (focus === 'before') win.focus();
  } catch {
    return;
  }
  host.setTimeout(() => {
    try {
      if (focus === 'after') win.focus();
      win.print();
    } catch {
      // Nothing to report: the user sees no dialog and can try again.
    } finally {
      try {
        win.close();
      } catch {
        // Already gone.
      }
    }
  }, waitMs);
}

export type PaperSize = 'A4' | 'A5';

export const paperSizes: Readonly<Record<PaperSize, { width: string; height: string }>> = Object.freeze({
  A4: { width: '210mm', height: '297mm' },
  A5: { width: '148mm', height: '210mm' },
});

/** The invoice printout: the markup of the invoice on screen, on A4 or A5. */
export function invoicePrintDocument(invoiceMarkup: string, paper: PaperSize): string {
  const { width, height } = paperSizes[paper];
  const style = [
    '* { margin: 0; padding: 0; box-sizing: border-box; }',
    "body { font-family: 'Segoe UI', Arial, sans-serif; color: #000; background: #fff; }",
    'table { border-collapse: collapse; width: 100%; }',
    `@media print { @page { size: ${width} ${height}; margin: 10mm; }` +
      ' body { -webkit-print-color-adjust: exact; print-color-adjust: exact; } }',
    `@media screen { body { max-width: ${width}; margin: 20px auto; padding: 20px; } }`,
  ].join('\n');
  return printDocument('Invoice', style, invoiceMarkup);
}

/** Pop-up size, wait and focus of the invoice printout. */
export const INVOICE_POPUP = { width: 800, height: 1000, waitMs: 300, focus: 'before' as FocusMoment };
