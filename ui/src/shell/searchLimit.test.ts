import { describe, expect, it } from 'vitest';
import { SEARCH_TEXT_LIMIT, SEARCH_TOO_LONG, searchTooLong } from './searchLimit';

describe('searchTooLong', () => {
  it.each([
    ['nothing', '', ''],
    ['200 letters', 'a'.repeat(SEARCH_TEXT_LIMIT), ''],
    ['201 letters', 'a'.repeat(SEARCH_TEXT_LIMIT + 1), SEARCH_TOO_LONG],
    ['200 Devanagari letters', 'अ'.repeat(SEARCH_TEXT_LIMIT), ''],
    // Outside the first plane a character is two UTF-16 units: still one character.
    ['200 characters of two units each', '🍵'.repeat(SEARCH_TEXT_LIMIT), ''],
    ['201 characters of two units each', '🍵'.repeat(SEARCH_TEXT_LIMIT + 1), SEARCH_TOO_LONG],
  ])('%s', (_, text, refusal) => {
    expect(searchTooLong(text)).toBe(refusal);
  });

  it('says what the back end says', () => {
    expect(SEARCH_TOO_LONG).toBe('A search can be at most 200 characters.');
  });
});
