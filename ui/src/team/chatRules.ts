// The rules of the chats page: who is listed, day headings, times and when a message
// may be sent. Stored times are UTC; the page shows them in the shop's local time.
import { toDate } from '../shell/format';
import { localDateText } from './dates';
import type { ChatMessage, ChatUser } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { ChatMessage, ChatUser };

export interface DayGroup {
  day: string;
  label: string;
  messages: ChatMessage[];
}

/** The people whose name holds the search text, either in any case, in the order given. */
export function filterPeople(people: readonly ChatUser[], search: string): ChatUser[] {
  const needle = search.toLowerCase();
  return people.filter((p) => p.name.toLowerCase().includes(needle));
}

/** The avatar's letter: the name's first character in upper case. */
export function avatarLetter(name: string): string {
  const first = Array.from(name)[0];
  return first === undefined ? '' : first.toUpperCase();
}

/** The local calendar day of a stored UTC timestamp, or "" when it is no date. */
export function messageDay(timestamp: string): string {
  const date = toDate(timestamp);
  return date ? localDateText(date) : '';
}

/** "Today", "Yesterday", or the day as the user's locale writes it (day, short month, year). */
export function dayLabel(day: string, now: Date, locale?: string): string {
  if (day === localDateText(now)) return 'Today';
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1, 12);
  if (day === localDateText(yesterday)) return 'Yesterday';
  const [y, m, d] = day.split('-').map(Number);
  if (!y || !m || !d) return day;
  return new Date(y, m - 1, d).toLocaleDateString(locale, { day: 'numeric', month: 'short', year: 'numeric' });
}

/** The messages under their days, days in the order they first occur. */
export function groupByDay(messages: readonly ChatMessage[], now: Date, locale?: string): DayGroup[] {
  const groups: DayGroup[] = [];
  const byDay = new Map<string, DayGroup>();
  for (const message of messages) {
    const day = messageDay(message.timestamp);
    let group = byDay.get(day);
    if (!group) {
      group = { day, label: dayLabel(day, now, locale), messages: [] };
      byDay.set(day, group);
      groups.push(group);
    }
    group.messages.push(message);
  }
  return groups;
}

/** The local clock time of a stored UTC timestamp, hour and minute as two digits; "" when none. */
export function messageTime(timestamp: string, locale?: string): string {
  const date = toDate(timestamp);
  return date ? date.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' }) : '';
}

/** Whether the typed text may go out now. */
export function canSend(typed: string, online: boolean): boolean {
  return online && typed.trim() !== '';
}
