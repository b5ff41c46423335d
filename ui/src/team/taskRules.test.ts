import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  canSaveTask,
  countTasks,
  emptyTaskForm,
  filterTasks,
  formFromTask,
  isOverdue,
  priorityColor,
  statusColor,
  statusLabel,
  statusVariant,
  taskSaveData,
  todayText,
  type Task,
} from './taskRules';
import { countCaption } from './dates';

const originalTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterEach(() => {
  process.env.TZ = originalTz;
});

let nextId = 1;
const task = (changes: Partial<Task> = {}): Task => ({
  id: nextId++,
  title: 'Count the cash',
  description: '',
  status: 'pending',
  priority: 'medium',
  assignee_id: null,
  assignee_name: '',
  due_date: null,
  created_by: 1,
  created_by_name: 'Meena',
  created_at: '2025-06-01 10:00:00',
  updated_at: '2025-06-01 10:00:00',
  ...changes,
});

describe('overdue', () => {
  it.each([
    ['pending, due yesterday', { status: 'pending', due_date: '2025-06-14' }, true],
    ['in progress, due yesterday', { status: 'in-progress', due_date: '2025-06-14' }, true],
    ['completed, due yesterday', { status: 'completed', due_date: '2025-06-14' }, false],
    ['pending, due today', { status: 'pending', due_date: '2025-06-15' }, false],
    ['pending, no due date', { status: 'pending', due_date: null }, false],
    ['pending, empty due date', { status: 'pending', due_date: '' }, false],
  ])('%s', (_, changes, overdue) => {
    expect(isOverdue(task(changes), '2025-06-15')).toBe(overdue);
  });

  it('today is the local date: just after local midnight yesterday is already past', () => {
    // 00:10 on 15 June in the shop is still 14 June in UTC.
    const justAfterMidnight = new Date(Date.UTC(2025, 5, 14, 18, 40));
    expect(todayText(justAfterMidnight)).toBe('2025-06-15');
    expect(isOverdue(task({ due_date: '2025-06-14' }), todayText(justAfterMidnight))).toBe(true);
    const justBefore = new Date(Date.UTC(2025, 5, 14, 18, 20));
    expect(isOverdue(task({ due_date: '2025-06-14' }), todayText(justBefore))).toBe(false);
  });

  it('counts every task whatever the filters', () => {
    const tasks = [
      task({ status: 'pending', due_date: '2025-01-01' }),
      task({ status: 'pending' }),
      task({ status: 'in-progress', due_date: '2025-06-01' }),
      task({ status: 'completed', due_date: '2025-01-01' }),
    ];
    expect(countTasks(tasks, '2025-06-15')).toEqual({ total: 4, pending: 2, inProgress: 1, completed: 1, overdue: 2 });
    expect(countTasks([], '2025-06-15')).toEqual({ total: 0, pending: 0, inProgress: 0, completed: 0, overdue: 0 });
  });
});

describe('filters', () => {
  const tasks = [
    task({ title: 'Send invoice', status: 'completed', priority: 'high' }),
    task({ title: 'Check INVOICE', status: 'pending', priority: 'high' }),
    task({ title: 'Mop', description: 'invoice corner', status: 'completed', priority: 'low' }),
    task({ title: 'Order milk', status: 'completed', priority: 'high' }),
  ];
  it.each([
    ['all', 'all', '', ['Send invoice', 'Check INVOICE', 'Mop', 'Order milk']],
    ['completed', 'high', '', ['Send invoice', 'Order milk']],
    ['all', 'all', 'INV', ['Send invoice', 'Check INVOICE']],
    ['all', 'all', 'corner', []],
    ['pending', 'low', '', []],
  ] as const)('status %s, priority %s, search %j', (status, priority, search, titles) => {
    expect(filterTasks(tasks, status, priority, search).map((t) => t.title)).toEqual(titles);
  });

  it.each([
    [0, '0 tasks'],
    [1, '1 task'],
    [2, '2 tasks'],
  ])('caption for %d', (n, text) => {
    expect(countCaption(n, 'task')).toBe(text);
  });
});

describe('labels and colours', () => {
  it.each([
    ['pending', 'Pending', 'warning', 'outlined'],
    ['in-progress', 'In Progress', 'info', 'outlined'],
    ['completed', 'Completed', 'success', 'filled'],
  ])('status %s', (status, label, color, variant) => {
    expect(statusLabel(status)).toBe(label);
    expect(statusColor(status)).toBe(color);
    expect(statusVariant(status)).toBe(variant);
  });

  it.each([
    ['high', 'error'],
    ['medium', 'warning'],
    ['low', 'success'],
  ])('priority %s', (priority, color) => {
    expect(priorityColor(priority)).toBe(color);
  });
});

describe('the dialog', () => {
  const users = [
    { id: 2, full_name: 'Ravi Kumar' },
    { id: 5, full_name: 'Asha Rao' },
  ];

  it('a new task with only a title sends the defaults and the signed-in creator', () => {
    expect(taskSaveData({ ...emptyTaskForm, title: ' Restock ' }, users, { id: 5, full_name: 'Asha Rao' })).toEqual({
      title: ' Restock ',
      description: '',
      status: 'pending',
      priority: 'medium',
      assignee_id: null,
      assignee_name: '',
      due_date: null,
      created_by: 5,
      created_by_name: 'Asha Rao',
    });
  });

  it('an assignee and a due date go as a number and a date text', () => {
    const data = taskSaveData({ ...emptyTaskForm, title: 'x', assignee_id: '2', due_date: '2025-07-01' }, users, null);
    expect(data).toMatchObject({
      assignee_id: 2,
      assignee_name: 'Ravi Kumar',
      due_date: '2025-07-01',
      created_by: 0,
      created_by_name: '',
    });
  });

  it('editing fills the form from the task', () => {
    expect(formFromTask(task({ title: 'T', assignee_id: 5, due_date: '2025-07-01', status: 'in-progress' }))).toEqual({
      title: 'T',
      description: '',
      status: 'in-progress',
      priority: 'medium',
      assignee_id: '5',
      due_date: '2025-07-01',
    });
    expect(formFromTask(task()).assignee_id).toBe('');
  });

  it.each([
    ['', false, false],
    ['   ', false, false],
    ['Restock', false, true],
    ['Restock', true, false],
  ])('title %j while saving %s may be saved: %s', (title, saving, allowed) => {
    expect(canSaveTask({ ...emptyTaskForm, title }, saving)).toBe(allowed);
  });
});
