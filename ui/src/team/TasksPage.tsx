// The tasks page: counts by status, a filterable table of every task, a dialog to add or
// edit one and a confirmation to delete one. Filtering happens here: the list is always
// asked for whole.
import { useCallback, useEffect, useMemo, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import MenuItem from '@mui/material/MenuItem';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import AssignmentIcon from '@mui/icons-material/Assignment';
import CheckCircleOutlinedIcon from '@mui/icons-material/CheckCircleOutlined';
import HourglassEmptyIcon from '@mui/icons-material/HourglassEmpty';
import PlayCircleOutlinedIcon from '@mui/icons-material/PlayCircleOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { useAuth } from '../accounts';
import { api } from '../shell/api';
import { ConfirmDialog } from '../shell/ConfirmDialog';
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
import { DateField, RowActions, SearchBox, SingleChoice, SummaryCards } from './widgets';

export function TasksPage() {
  const { user } = useAuth();
  const [tasks, setTasks] = useState<Task[]>([]);
  const [loading, setLoading] = useState(true);
  const [users, setUsers] = useState<TaskUser[]>([]);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [priorityFilter, setPriorityFilter] = useState<PriorityFilter>('all');
  const [search, setSearch] = useState('');
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Task | null>(null);
  const [form, setForm] = useState<TaskForm>(emptyTaskForm);
  const [saving, setSaving] = useState(false);
  const [toDelete, setToDelete] = useState<Task | null>(null);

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
  const shown = useMemo(
    () => filterTasks(tasks, statusFilter, priorityFilter, search),
    [tasks, statusFilter, priorityFilter, search],
  );

  const openAdd = () => {
    setEditing(null);
    setForm(emptyTaskForm);
    setDialogOpen(true);
  };
  const openEdit = (task: Task) => {
    setEditing(task);
    setForm(formFromTask(task));
    setDialogOpen(true);
  };

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSaveTask(form, saving)) return;
    setSaving(true);
    const data = taskSaveData(form, users, user ? { id: user.id, full_name: user.full_name } : null);
    try {
      if (editing) await api.tasks.update(editing.id, data);
      else await api.tasks.create(data);
      setDialogOpen(false);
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
    setToDelete(null);
    await loadTasks();
  };

  const field = (key: keyof TaskForm) => ({
    value: form[key],
    onChange: (e: { target: { value: string } }) => setForm((f) => ({ ...f, [key]: e.target.value })),
  });

  return (
    <Box>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 2 }}>
        Tasks
      </Typography>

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

      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1.5, mb: 2 }}>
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
        <SearchBox value={search} onChange={setSearch} placeholder="Search tasks..." />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={openAdd}>
          Add Task
        </Button>
      </Box>

      <TableContainer component={Paper} variant="outlined">
        <Table size="small">
          <TableHead>
            <TableRow>
              <TableCell>Title</TableCell>
              <TableCell>Priority</TableCell>
              <TableCell>Status</TableCell>
              <TableCell>Assignee</TableCell>
              <TableCell>Due Date</TableCell>
              <TableCell>Created By</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {loading && tasks.length === 0 ? (
              <TableRow>
                <TableCell colSpan={7} align="center" sx={{ py: 4 }}>
                  <CircularProgress size={28} aria-label="Loading tasks" />
                </TableCell>
              </TableRow>
            ) : shown.length === 0 ? (
              <TableRow>
                <TableCell colSpan={7} align="center" sx={{ py: 4 }}>
                  <AssignmentIcon sx={{ fontSize: 48, color: 'action.disabled' }} />
                  <Typography color="text.secondary">No tasks found</Typography>
                </TableCell>
              </TableRow>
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
                        <Typography
                          variant="caption"
                          color="text.secondary"
                          noWrap
                          component="div"
                          sx={{ maxWidth: 300 }}
                        >
                          {task.description}
                        </Typography>
                      )}
                    </TableCell>
                    <TableCell sx={cell}>
                      <Chip size="small" variant="outlined" label={task.priority} color={priorityColor(task.priority)} />
                    </TableCell>
                    <TableCell sx={cell}>
                      <Chip
                        size="small"
                        label={statusLabel(task.status)}
                        color={statusColor(task.status)}
                        variant={statusVariant(task.status)}
                      />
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
                    <TableCell align="center">
                      <RowActions onEdit={() => openEdit(task)} onDelete={() => setToDelete(task)} />
                    </TableCell>
                  </TableRow>
                );
              })
            )}
          </TableBody>
        </Table>
      </TableContainer>
      <Typography variant="caption" color="text.secondary" component="div" sx={{ mt: 1 }} data-testid="tasks-caption">
        {countCaption(shown.length, 'task')}
      </Typography>

      <Dialog open={dialogOpen} onClose={() => setDialogOpen(false)} maxWidth="sm" fullWidth>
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
              <DateField label="Due Date" margin="normal" {...field('due_date')} />
            </Box>
          </DialogContent>
          <DialogActions>
            <Button onClick={() => setDialogOpen(false)}>Cancel</Button>
            <Button type="submit" variant="contained" disabled={!canSaveTask(form, saving)}>
              {saving ? 'Saving...' : editing ? 'Update' : 'Create'}
            </Button>
          </DialogActions>
        </form>
      </Dialog>

      <ConfirmDialog
        open={toDelete !== null}
        title="Delete Task"
        message={`Are you sure you want to delete "${toDelete?.title ?? ''}"?`}
        confirmLabel="Delete"
        confirmColor="error"
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
    </Box>
  );
}
