// The numbering series as the Numbering tab edits them. The tab never works out a
// preview itself: it shows the back end's, which is the number the next document gets.

import type { DocumentSeries } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { DocumentSeries };

/** What a save sends: always all seven fields. */
export type SeriesUpdate = Pick<
  DocumentSeries,
  'doc_type' | 'prefix' | 'include_fy' | 'separator' | 'padding' | 'reset_period' | 'next_number'
>;

export const RESET_PERIOD_OPTIONS: readonly { value: string; label: string }[] = [
  { value: 'fy', label: 'Every financial year (Apr-Mar)' },
  { value: 'yearly', label: 'Every calendar year' },
  { value: 'monthly', label: 'Every month' },
  { value: 'daily', label: 'Every day' },
  { value: 'never', label: 'Never' },
];

/** Series whose number is called out loud, so it stays a plain number. */
export const SPOKEN_SERIES: readonly string[] = ['kot', 'table_order'];

export const SEPARATOR_OPTIONS: readonly { value: string; label: string }[] = [
  { value: '/', label: '/' },
  { value: '-', label: '-' },
  { value: '', label: 'none' },
];

/** The most characters a tax invoice number may have. */
export const GST_NUMBER_LIMIT = 16;

export function seriesUpdate(series: SeriesUpdate): SeriesUpdate {
  return {
    doc_type: series.doc_type,
    prefix: series.prefix,
    include_fy: series.include_fy,
    separator: series.separator,
    padding: series.padding,
    reset_period: series.reset_period,
    next_number: series.next_number,
  };
}

/** A number field's text as the number sent: empty is 0, a fraction stays a fraction. */
export function numberFromField(text: string): number {
  return text.trim() === '' ? 0 : Number(text);
}

/** The warning beside a preview that is too long, counted in characters. */
export function tooLongCaption(preview: string): string {
  return `${Array.from(preview).length} characters — over the ${GST_NUMBER_LIMIT} GST allows`;
}

/** The list with one series replaced (found by its doc type). */
export function replaceSeries(list: readonly DocumentSeries[], next: DocumentSeries): DocumentSeries[] {
  return list.map((series) => (series.doc_type === next.doc_type ? next : series));
}

/** The list with one field of one series changed. */
export function editSeries<K extends keyof DocumentSeries>(
  list: readonly DocumentSeries[],
  docType: string,
  key: K,
  value: DocumentSeries[K],
): DocumentSeries[] {
  return list.map((series) => (series.doc_type === docType ? { ...series, [key]: value } : series));
}
