import { describe, expect, test } from 'vitest';
import { escapeHtml, invoicePrintDocument, printDocument, printInPopup, type PrintHost, type PrintPopup } from './print';

function fakeHost(blocked = false) {
  const log: string[] = [];
  const timers: { fn: () => void; ms: number }[] = [];
  let written = '';
  const popup: PrintPopup = {
    document: {
      open: () => log.push('open-document'),
      write: (html) => {
        written += html;
        log.push('write');
      },
      close: () => log.push('close-document'),
    },
    focus: () => log.push('focus'),
    print: () => log.push('print'),
    close: () => log.push('close'),
  };
  const host: PrintHost = {
    open: (url, target, features) => {
      log.push(`window.open(${JSON.stringify(url)}, ${target}, ${features})`);
      return blocked ? null : popup;
    },
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
  };
  return { host, log, timers, written: () => written };
}

describe('printInPopup', () => {
  test.each([
    ['before', ['window.open("", _blank, width=800,height=1000)', 'open-document', 'write', 'close-document', 'focus'], ['print', 'close']],
    ['after', ['window.open("", _blank, width=800,height=1000)', 'open-document', 'write', 'close-document'], ['focus', 'print', 'close']],
  ] as const)('focus %s the wait', (focus, beforeWait, afterWait) => {
    const f = fakeHost();
    printInPopup('<p>x</p>', 800, 1000, 300, focus, f.host);
    expect(f.log).toEqual(beforeWait);
    expect(f.timers.map((t) => t.ms)).toEqual([300]);
    f.log.length = 0;
    f.timers[0].fn();
    expect(f.log).toEqual(afterWait);
    expect(f.written()).toBe('<p>x</p>');
  });

  test('a blocked pop-up prints nothing and reports nothing', () => {
    const f = fakeHost(true);
    expect(() => printInPopup('<p>x</p>', 400, 600, 250, 'before', f.host)).not.toThrow();
    expect(f.log).toEqual(['window.open("", _blank, width=400,height=600)']);
    expect(f.timers).toEqual([]);
  });

  test('a failing print still closes the pop-up', () => {
    const f = fakeHost();
    printInPopup('<p>x</p>', 400, 600, 250, 'before', {
      ...f.host,
      open: (...args) => {
        const p = f.host.open(...args)!;
        return {
          ...p,
          print: () => {
            throw new Error('no printer');
          },
        };
      },
    });
    f.timers[0].fn();
    expect(f.log.at(-1)).toBe('close');
  });
});

describe('documents', () => {
  test('escapeHtml covers the five markup characters', () => {
    expect(escapeHtml(`<img src=x onerror="alert('1')">&`)).toBe('&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;&amp;');
    expect(escapeHtml(null)).toBe('');
    expect(escapeHtml(12.5)).toBe('12.5');
  });

  test('the title is escaped, the style cannot end its own element', () => {
    const html = printDocument('KOT 5 — Table </title><script>', 'p{}</style><script>', '<p>body</p>');
    expect(html).toContain('<title>KOT 5 — Table &lt;/title&gt;&lt;script&gt;</title>');
    expect(html).not.toContain('</style><script>');
    expect(html).toMatch(/^<!DOCTYPE html><html><head><meta charset="utf-8">/);
    expect(html).toMatch(/<body><p>body<\/p><\/body><\/html>$/);
  });

  test.each([
    ['A4', '210mm 297mm', 'max-width: 210mm'],
    ['A5', '148mm 210mm', 'max-width: 148mm'],
  ] as const)('the invoice on %s', (paper, pageSize, screenWidth) => {
    const html = invoicePrintDocument('<div style="color:red">Total</div>', paper);
    expect(html).toContain('<title>Invoice</title>');
    expect(html).toContain(`@page { size: ${pageSize}; margin: 10mm; }`);
    expect(html).toContain('print-color-adjust: exact');
    expect(html).toContain(screenWidth);
    expect(html).toContain('<body><div style="color:red">Total</div></body>');
  });
});
