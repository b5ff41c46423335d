import { describe, expect, it } from 'vitest';
import { copiesProblem, labelOptions, labelValue, labelsDocument, printButtonText } from './labels';

describe('labelValue', () => {
  it.each([
    [{ barcode: '890', item_code: 'B1', sku: 'S' }, '890'],
    [{ barcode: '', item_code: 'B1', sku: 'S' }, 'B1'],
    [{ barcode: null, item_code: null, sku: 'SKU-7' }, 'SKU-7'],
    [{ barcode: null, item_code: '', sku: null }, ''],
  ])('%j encodes %j', (product, expected) => {
    expect(labelValue(product)).toBe(expected);
  });
});

describe('labelOptions', () => {
  it.each([
    [
      { copies: '1', width: '50', height: '25' },
      { copies: 1, width: 50, height: 25 },
    ],
    [
      { copies: '0', width: '0', height: '0' },
      { copies: 1, width: 50, height: 25 },
    ],
    [
      { copies: '-3', width: 'x', height: '' },
      { copies: 1, width: 50, height: 25 },
    ],
    [
      { copies: '12', width: '38', height: '19' },
      { copies: 12, width: 38, height: 19 },
    ],
    [
      { copies: '2.7', width: '40.5', height: '-5' },
      { copies: 2, width: 40, height: 25 },
    ],
    [
      { copies: '9000', width: '50', height: '25' },
      { copies: 500, width: 50, height: 25 },
    ],
  ])('%j prints as %j', (text, expected) => {
    expect(labelOptions(text)).toEqual(expected);
  });
  it.each([
    [1, 'Print 1 Label'],
    [2, 'Print 2 Labels'],
    [500, 'Print 500 Labels'],
  ])('%j copies: %j', (copies, expected) => {
    expect(printButtonText(copies)).toBe(expected);
  });
  it.each([
    ['1', null],
    ['12', null],
    ['', null],
    ['0', 'Copies must be 1 or more'],
    ['-3', 'Copies must be 1 or more'],
    ['0.5', 'Copies must be 1 or more'],
  ])('copies typed %j: %j', (copies, expected) => {
    expect(copiesProblem(copies)).toBe(expected);
  });
});

describe('labelsDocument', () => {
  const content = {
    businessName: 'Rao & <Sons>',
    productName: 'Tea "Gold" <b>',
    barcodeSvg: '<svg id="bars"></svg>',
    price: 120.5,
    currencySymbol: '<₹>',
  };
  it('holds the label as many times as there are copies, at the chosen size', () => {
    const html = labelsDocument(content, { copies: 3, width: 38, height: 19 });
    expect(html.match(/class="label"/g)).toHaveLength(3);
    expect(html.match(/width:38mm;height:19mm/g)).toHaveLength(3);
    expect(html).toContain('<title>Labels</title>');
    expect(html.match(/<svg id="bars"><\/svg>/g)).toHaveLength(3);
  });
  it('escapes every printed value', () => {
    const html = labelsDocument(content, { copies: 1, width: 50, height: 25 });
    expect(html).toContain('<div class="business">Rao &amp; &lt;Sons&gt;</div>');
    expect(html).toContain('<div class="name">Tea &quot;Gold&quot; &lt;b&gt;</div>');
    expect(html).toContain('<div class="price">&lt;₹&gt;120.50</div>');
    expect(html).not.toContain('<b>');
  });
  it('leaves out the business name when there is none and the price when hidden', () => {
    const html = labelsDocument({ ...content, businessName: '', price: null }, { copies: 1, width: 50, height: 25 });
    expect(html).not.toContain('class="business"');
    expect(html).not.toContain('class="price"');
  });
});
