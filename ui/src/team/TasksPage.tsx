// The tasks page: counts by status, a filterable table of every task, a dialog to add or
// edit one and a confirmation to delete one. Filtering happens here: the list is always
// asked for whole.
import { useCallback, useEffect, useMemo, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import MenuItem from '@mui/material/MenuItem';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import AssignmentIcon from '@mui/icons-material/Assignment';
import CheckCircleOutlinedIcon from '@mui/icons-material/CheckCircleOutlined';
import HourglassEmptyIcon from '@mui/icons-material/HourglassEmpty';
import PlayCircleOutlinedIcon from '@mui/icons-material/PlayCircleOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { useAuth } from '../accounts';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { countCaption } from './dates';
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
  type PriorityFilter,
  type StatusFilter,
  type Task,
  type TaskForm,
  type TaskUser,
} from './taskRules';
import { DateInput } from '../shell/DateField';
import { SearchField } from '../shell/SearchField';
import { ListPage, useListEditing } from '../shell/ListPage';
import { TableNotice } from '../shell/ListStates';
import { RowActions, SingleChoice, SummaryCards } from '../shell/widgets';

export function TasksPage() {
  const { user } = useAuth();
  const [tasks, setTasks] = useState<Task[]>([]);
  const [loading, setLoading] = useState(true);
  const [users, setUsers] = useState<TaskUser[]>([]);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [priorityFilter, setPriorityFilter] = useState<PriorityFilter>('all');
  const [search, setSearch] = useState('');
  const editor = useListEditing<Task>();
  const { editing, toDelete } = editor;
  const [form, setForm] = useState<TaskForm>(emptyTaskForm);
  const [saving, setSaving] = useState(false);

  const loadTasks = useCallback(async () => {
    try {
      setTasks(await api.tasks.getAll());
    } catch {
      setTasks([]);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadTasks();
    api.users.getAll().then(
      (reply) => setUsers(reply),
      () => setUsers([]),
    );
  }, [loadTasks]);

  const today = todayText();
  const counts = useMemo(() => countTasks(tasks, today), [tasks, today]);
  const shown = useMemo(() => filterTasks(tasks, statusFilter, priorityFilter, search), [tasks, statusFilter, priorityFilter, search]);

  const openAdd = () => {
    setForm(emptyTaskForm);
    editor.openDialog(null);
  };
  const openEdit = (task: Task) => {
    setForm(formFromTask(task));
    editor.openDialog(task);
  };

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSaveTask(form, saving)) return;
    setSaving(true);
    const data = taskSaveData(form, users, user ? { id: user.id, full_name: user.full_name } : null);
    try {
      if (editing) await api.tasks.update(editing.id, data);
      else await api.tasks.create(data);
      editor.closeDialog();
      await loadTasks();
    } catch (reason) {
      window.alert('Error: ' + rejectionText(reason, 'Could not save this task.'));
    } finally {
      setSaving(false);
    }
  };

  const confirmDelete = async () => {
    if (!toDelete) return;
    // A refused delete keeps the confirmation open; its failure is not caught here.
    await api.tasks.delete(toDelete.id);
    editor.cancelDelete();
    await loadTasks();
  };

  const field = (key: keyof TaskForm) => ({
    value: form[key],
    onChange: (e: { target: { value: string } }) => setForm((f) => ({ ...f, [key]: e.target.value })),
  });

  return (
    <ListPage
      title="Tasks"
      above={
        <SummaryCards
          minWidth={160}
          cards={[
            { label: 'Total Tasks', value: counts.total, color: '#1565C0', icon: AssignmentIcon },
            { label: 'Pending', value: counts.pending, color: '#E65100', icon: HourglassEmptyIcon },
            { label: 'In Progress', value: counts.inProgress, color: '#1976D2', icon: PlayCircleOutlinedIcon },
            { label: 'Completed', value: counts.completed, color: '#2E7D32', icon: CheckCircleOutlinedIcon },
            { label: 'Overdue', value: counts.overdue, color: '#C62828', icon: WarningAmberIcon },
          ]}
        />
      }
      filters={
        <>
          <SingleChoice
            label="Status filter"
            value={statusFilter}
            onChange={setStatusFilter}
            options={[
              { value: 'all', label: `All (${counts.total})` },
              { value: 'pending', label: `Pending (${counts.pending})` },
              { value: 'in-progress', label: `In Progress (${counts.inProgress})` },
              { value: 'completed', label: `Completed (${counts.completed})` },
            ]}
          />
          <SingleChoice
            label="Priority filter"
            value={priorityFilter}
            onChange={setPriorityFilter}
            options={[
              { value: 'all', label: 'All Priority' },
              { value: 'high', label: 'High' },
              { value: 'medium', label: 'Medium' },
              { value: 'low', label: 'Low' },
            ]}
          />
          <SearchField label="Search tasks..." value={search} onChange={setSearch} placeholder="Search tasks..." debounceMs={0} />
        </>
      }
      toolbarGap={1.5}
      addLabel="Add Task"
      onAdd={openAdd}
      columns={['Title', 'Priority', 'Status', 'Assignee', 'Due Date', 'Created By', ['Actions', 'center']]}
      below={
        <Typography variant="caption" color="text.secondary" component="div" sx={{ mt: 1 }} data-testid="tasks-caption">
          {countCaption(shown.length, 'task')}
        </Typography>
      }
      dialog={
        <Dialog open={editor.dialogOpen} onClose={editor.closeDialog} maxWidth="sm" fullWidth>
          <form onSubmit={(e) => void save(e)} noValidate>
            <DialogTitle>{editing ? 'Edit Task' : 'Add Task'}</DialogTitle>
            <DialogContent>
              <TextField
                label="Title"
                required
                autoFocus
                fullWidth
                margin="normal"
                error={form.title !== '' && form.title.trim() === ''}
                helperText={form.title !== '' && form.title.trim() === '' ? 'Title is required' : undefined}
                {...field('title')}
              />
              <TextField label="Description" fullWidth multiline rows={3} margin="normal" {...field('description')} />
              <Box sx={{ display: 'flex', gap: 2 }}>
                <TextField label="Priority" select fullWidth margin="normal" {...field('priority')}>
                  <MenuItem value="low">Low</MenuItem>
                  <MenuItem value="medium">Medium</MenuItem>
                  <MenuItem value="high">High</MenuItem>
                </TextField>
                <TextField label="Status" select fullWidth margin="normal" {...field('status')}>
                  <MenuItem value="pending">Pending</MenuItem>
                  <MenuItem value="in-progress">In Progress</MenuItem>
                  <MenuItem value="completed">Completed</MenuItem>
                </TextField>
              </Box>
              <Box sx={{ display: 'flex', gap: 2 }}>
                <TextField
                  label="Assignee"
                  select
                  fullWidth
                  margin="normal"
                  slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
                  {...field('assignee_id')}
                >
                  <MenuItem value="">Unassigned</MenuItem>
                  {users.map((u) => (
                    <MenuItem key={u.id} value={String(u.id)}>
                      {u.full_name}
                    </MenuItem>
                  ))}
                </TextField>
                <DateInput
                  label="Due Date"
                  margin="normal"
                  fullWidth
                  value={form.due_date}
                  onChange={(value) => setForm((f) => ({ ...f, due_date: value }))}
                />
              </Box>
            </DialogContent>
            <DialogActions>
              <Button onClick={editor.closeDialog}>Cancel</Button>
              <Button type="submit" variant="contained" disabled={!canSaveTask(form, saving)}>
                {saving ? 'Saving...' : editing ? 'Update' : 'Create'}
              </Button>
            </DialogActions>
          </form>
        </Dialog>
      }
      confirm={{
        title: 'Delete Task',
        name: toDelete?.title ?? null,
        onConfirm: () => void confirmDelete(),
        onCancel: editor.cancelDelete,
      }}
    >
      {loading && tasks.length === 0 ? (
        <TableNotice columns={7} loading loadingLabel="Loading tasks" text="" />
      ) : shown.length === 0 ? (
        <TableNotice columns={7} icon={AssignmentIcon} text="No tasks found" />
      ) : (
        shown.map((task) => {
          const overdue = isOverdue(task, today);
          const cell = overdue ? { color: 'error.main' } : undefined;
          return (
            <TableRow
              key={task.id}
              data-task-title={task.title}
              data-overdue={overdue ? 'true' : 'false'}
              sx={overdue ? { bgcolor: (theme) => alpha(theme.palette.error.main, 0.08) } : undefined}
            >
              <TableCell sx={cell}>
                <Typography variant="body2" sx={{ fontWeight: 500, color: 'inherit' }}>
                  {task.title}
                </Typography>
                {task.description !== '' && (
                  <Typography variant="caption" color="text.secondary" noWrap component="div" sx={{ maxWidth: 300 }}>
                    {task.description}
                  </Typography>
                )}
              </TableCell>
              <TableCell sx={cell}>
                <Chip size="small" variant="outlined" label={task.priority} color={priorityColor(task.priority)} />
              </TableCell>
              <TableCell sx={cell}>
                <Chip size="small" label={statusLabel(task.status)} color={statusColor(task.status)} variant={statusVariant(task.status)} />
              </TableCell>
              <TableCell sx={cell}>{task.assignee_name || '—'}</TableCell>
              <TableCell sx={cell}>
                {task.due_date ? (
                  <Box component="span" sx={overdue ? { fontWeight: 600, color: 'error.main' } : undefined}>
                    {task.due_date}
                  </Box>
                ) : (
                  '—'
                )}
                {overdue && (
                  <Typography variant="caption" component="div" sx={{ color: 'error.main', fontWeight: 700 }}>
                    Overdue
                  </Typography>
                )}
              </TableCell>
              <TableCell sx={cell}>{task.created_by_name || '—'}</TableCell>
              <RowActions onEdit={() => openEdit(task)} onDelete={() => editor.askDelete(task)} />
            </TableRow>
          );
        })
      )}
    </ListPage>
  );
}
