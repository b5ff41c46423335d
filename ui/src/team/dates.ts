// Calendar dates of the team screens as "yyyy-MM-dd" texts, in the shop's local time.

export { localDateText } from '../shell/format';

/** "1 task", "2 tasks", "0 tasks": the count and the word, "s" unless the count is 1. */
export function countCaption(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}
