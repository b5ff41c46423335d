// Calendar dates of the team screens as "yyyy-MM-dd" texts, in the shop's local time.

const two = (n: number) => String(n).padStart(2, '0');

/** The local calendar date of a moment, as "yyyy-MM-dd". */
export function localDateText(moment: Date): string {
  return `${String(moment.getFullYear()).padStart(4, '0')}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}`;
}

/** "1 task", "2 tasks", "0 tasks": the count and the word, "s" unless the count is 1. */
export function countCaption(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}
