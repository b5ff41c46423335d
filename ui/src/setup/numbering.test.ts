import { describe, expect, it } from 'vitest';
import { editSeries, numberFromField, replaceSeries, seriesUpdate, tooLongCaption, type DocumentSeries } from './numbering';

const series = (docType: string, changes: Partial<DocumentSeries> = {}): DocumentSeries => ({
  doc_type: docType,
  label: docType,
  prefix: 'INV',
  include_fy: true,
  separator: '/',
  padding: 4,
  next_number: 7,
  reset_period: 'fy',
  period_key: '25-26',
  preview: 'INV/25-26/0007',
  too_long: false,
  ...changes,
});

describe('seriesUpdate', () => {
  it('sends exactly the seven fields, whatever else the row holds', () => {
    expect(seriesUpdate(series('sales', { next_number: 0, separator: '' }))).toEqual({
      doc_type: 'sales',
      prefix: 'INV',
      include_fy: true,
      separator: '',
      padding: 4,
      reset_period: 'fy',
      next_number: 0,
    });
  });
});

describe('numberFromField', () => {
  it.each([
    ['', 0],
    ['  ', 0],
    ['0', 0],
    ['12', 12],
    ['1.5', 1.5],
    ['-3', -3],
  ])('%j gives %j', (text, expected) => {
    expect(numberFromField(text)).toBe(expected);
  });
});

describe('tooLongCaption', () => {
  it.each([
    ['INVOICE/25-26/0000000001', '24 characters — over the 16 GST allows'],
    // Characters, not UTF-16 units.
    ['\u{1D400}BCDEFGHIJKLMNOPQ', '17 characters — over the 16 GST allows'],
  ])('%j', (preview, caption) => {
    expect(tooLongCaption(preview)).toBe(caption);
  });
});

describe('editing the list', () => {
  const list = [series('sales'), series('credit_note', { prefix: 'CN' })];

  it('changes one field of the named series only', () => {
    const next = editSeries(list, 'credit_note', 'prefix', 'CRN');
    expect(next.map((s) => s.prefix)).toEqual(['INV', 'CRN']);
    expect(list[1].prefix).toBe('CN');
  });

  it('replaces the named series by a reply, keeping the order', () => {
    const reply = series('sales', { preview: 'S-1', next_number: 1 });
    expect(replaceSeries(list, reply)).toEqual([reply, list[1]]);
  });
});
