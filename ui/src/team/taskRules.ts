// The rules of the tasks page: counts, filters, overdue marks, labels and what a save sends.
import { localDateText } from './dates';
import type { CreateTask, Task } from '../shell/records';

// The replies these rules read, declared once with the records.
export type { Task };

export interface TaskUser {
  id: number;
  full_name: string;
}

/** The dialog's fields, all texts; the assignee is a user id as text, empty for unassigned. */
export interface TaskForm {
  title: string;
  description: string;
  status: string;
  priority: string;
  assignee_id: string;
  due_date: string;
}

export const emptyTaskForm: TaskForm = {
  title: '',
  description: '',
  status: 'pending',
  priority: 'medium',
  assignee_id: '',
  due_date: '',
};

export type StatusFilter = 'all' | 'pending' | 'in-progress' | 'completed';
export type PriorityFilter = 'all' | 'high' | 'medium' | 'low';

/**
 * Not completed, with a due date before today. Today is the shop's local date, so a task
 * due yesterday turns overdue at local midnight.
 */
export function isOverdue(task: Pick<Task, 'status' | 'due_date'>, today: string): boolean {
  return task.status !== 'completed' && !!task.due_date && task.due_date < today;
}

export function todayText(now: Date = new Date()): string {
  return localDateText(now);
}

export interface TaskCounts {
  total: number;
  pending: number;
  inProgress: number;
  completed: number;
  overdue: number;
}

/** Counts over every task, whatever the filters. */
export function countTasks(tasks: readonly Task[], today: string): TaskCounts {
  return {
    total: tasks.length,
    pending: tasks.filter((t) => t.status === 'pending').length,
    inProgress: tasks.filter((t) => t.status === 'in-progress').length,
    completed: tasks.filter((t) => t.status === 'completed').length,
    overdue: tasks.filter((t) => isOverdue(t, today)).length,
  };
}

/** The tasks that pass the three filters, in the order given; the search looks at titles only. */
export function filterTasks(tasks: readonly Task[], status: StatusFilter, priority: PriorityFilter, search: string): Task[] {
  const needle = search.toLowerCase();
  return tasks.filter(
    (t) =>
      (status === 'all' || t.status === status) &&
      (priority === 'all' || t.priority === priority) &&
      (needle === '' || t.title.toLowerCase().includes(needle)),
  );
}

export type ChipColor = 'error' | 'warning' | 'success' | 'info';

export function priorityColor(priority: string): ChipColor {
  return priority === 'high' ? 'error' : priority === 'medium' ? 'warning' : 'success';
}

export function statusLabel(status: string): string {
  if (status === 'in-progress') return 'In Progress';
  return status.charAt(0).toUpperCase() + status.slice(1);
}

export function statusColor(status: string): ChipColor {
  return status === 'pending' ? 'warning' : status === 'in-progress' ? 'info' : 'success';
}

export function statusVariant(status: string): 'filled' | 'outlined' {
  return status === 'completed' ? 'filled' : 'outlined';
}

/** The dialog's fields for a task being edited. */
export function formFromTask(task: Task): TaskForm {
  return {
    title: task.title,
    description: task.description ?? '',
    status: task.status,
    priority: task.priority,
    assignee_id: task.assignee_id === null || task.assignee_id === undefined ? '' : String(task.assignee_id),
    due_date: task.due_date ?? '',
  };
}

export function canSaveTask(form: TaskForm, saving: boolean): boolean {
  return !saving && form.title.trim() !== '';
}

/** What a create or an update sends: the task, and the two names the back end does not store. */
export type TaskSaveData = CreateTask & { assignee_name: string; created_by_name: string };

/** What a create or an update sends; the title is sent as typed. */
export function taskSaveData(form: TaskForm, users: readonly TaskUser[], signedIn: TaskUser | null): TaskSaveData {
  const assigneeId = form.assignee_id === '' ? null : Number(form.assignee_id);
  const assignee = assigneeId === null ? undefined : users.find((u) => u.id === assigneeId);
  return {
    title: form.title,
    description: form.description,
    status: form.status,
    priority: form.priority,
    assignee_id: assigneeId,
    assignee_name: assignee?.full_name ?? '',
    due_date: form.due_date === '' ? null : form.due_date,
    created_by: signedIn?.id ?? 0,
    created_by_name: signedIn?.full_name ?? '',
  };
}
