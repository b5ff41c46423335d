import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  avatarLetter,
  canSend,
  dayLabel,
  filterPeople,
  groupByDay,
  messageDay,
  messageTime,
  type ChatMessage,
  type ChatUser,
} from './chatRules';

const originalTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = originalTz;
});

let nextId = 1;
const message = (timestamp: string, changes: Partial<ChatMessage> = {}): ChatMessage => ({
  id: nextId++,
  sender_id: 2,
  sender_name: 'Ravi',
  message: 'hello',
  timestamp,
  is_read: false,
  ...changes,
});

// 15 June 2025, 10:00 in the shop (04:30 UTC).
const now = new Date(Date.UTC(2025, 5, 15, 4, 30));

describe('day headings', () => {
  it.each([
    ['2025-06-15', 'Today'],
    ['2025-06-14', 'Yesterday'],
    ['2025-06-13', '13 Jun 2025'],
    ['2024-12-31', '31 Dec 2024'],
  ])('%s reads %s', (day, label) => {
    expect(dayLabel(day, now, 'en-GB')).toBe(label);
  });

  it('a stored UTC time belongs to its local day', () => {
    expect(messageDay('2025-06-14 18:29:59')).toBe('2025-06-14');
    expect(messageDay('2025-06-14 18:30:00')).toBe('2025-06-15');
    expect(messageDay('not a time')).toBe('');
  });

  it('three messages today and two yesterday sit under two headings, Yesterday first', () => {
    const messages = [
      message('2025-06-14 05:00:00'),
      message('2025-06-14 18:29:00'),
      message('2025-06-14 18:31:00'), // 00:01 today in the shop
      message('2025-06-15 02:00:00'),
      message('2025-06-15 04:00:00'),
    ];
    const groups = groupByDay(messages, now, 'en-GB');
    expect(groups.map((g) => [g.label, g.messages.length])).toEqual([
      ['Yesterday', 2],
      ['Today', 3],
    ]);
    expect(groups.flatMap((g) => g.messages)).toEqual(messages);
    expect(groupByDay([], now)).toEqual([]);
  });

  it('times are local, hours and minutes', () => {
    expect(messageTime('2025-06-15 04:05:00', 'en-GB')).toBe('09:35');
    expect(messageTime('', 'en-GB')).toBe('');
  });
});

describe('people and sending', () => {
  const person = (name: string): ChatUser => ({
    id: nextId++,
    name,
    username: name.toLowerCase(),
    avatar: '',
    is_online: false,
    last_message: '',
    last_message_time: '',
    unread_count: 0,
  });

  it('the search finds names in any case, keeping the order', () => {
    const people = [person('RAVI KUMAR'), person('Asha'), person('kumari')];
    expect(filterPeople(people, 'kum').map((p) => p.name)).toEqual(['RAVI KUMAR', 'kumari']);
    expect(filterPeople(people, '').length).toBe(3);
    expect(filterPeople(people, 'zz')).toEqual([]);
  });

  it.each([
    ['asha', 'A'],
    ['élan', 'É'],
    ['😀 smile', '😀'],
    ['', ''],
  ])('the avatar of %j shows %j', (name, letter) => {
    expect(avatarLetter(name)).toBe(letter);
  });

  it.each([
    ['hi', true, true],
    ['  \n ', true, false],
    ['', true, false],
    ['hi', false, false],
  ])('%j online %s may be sent: %s', (typed, online, allowed) => {
    expect(canSend(typed, online)).toBe(allowed);
  });
});
