// User management: every account, a dialog to add or edit one, and deactivation.
// A refused save or deactivation (a taken user name, the last administrator) keeps its
// dialog open and shows the back end's text, so nobody believes it happened.
import { useCallback, useEffect, useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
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
import { api } from '../shell/api';
import { ListPage, useListEditing } from '../shell/ListPage';
import { RowActions } from '../shell/widgets';
import { formatDate } from '../shell/format';
import { RoleChip } from '../shell/RoleChip';
import { emptyUserForm, userDialogRequest, userFormProblems, type UserForm } from './accountForms';
import { rejectionText } from '../shell/errors';
import type { UserRecord } from './types';

const roleOptions = [
  { value: 'admin', label: 'Admin' },
  { value: 'manager', label: 'Manager' },
  { value: 'cashier', label: 'Cashier' },
];

export function UsersPage() {
  const [users, setUsers] = useState<UserRecord[]>([]);
  const editor = useListEditing<UserRecord>();
  const editingId = editor.editing?.id ?? null;
  const toDeactivate = editor.toDelete;
  const [form, setForm] = useState<UserForm>(emptyUserForm);
  const [dialogError, setDialogError] = useState<string | null>(null);
  // Empty required fields are marked once "Create"/"Update" has been tried.
  const [tried, setTried] = useState(false);
  const [saving, setSaving] = useState(false);
  const [pageError, setPageError] = useState<string | null>(null);

  const load = useCallback(async () => {
    const list = await api.users.getAll();
    setUsers(list);
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const openAdd = () => {
    setForm(emptyUserForm);
    setDialogError(null);
    setTried(false);
    editor.openDialog(null);
  };
  const openEdit = (user: UserRecord) => {
    setForm({ username: user.username, password: '', full_name: user.full_name, role: user.role });
    setDialogError(null);
    setTried(false);
    editor.openDialog(user);
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    setTried(true);
    const request = userDialogRequest(form, editingId);
    if (!request) return;
    setSaving(true);
    try {
      if (request.kind === 'update') await api.users.update(request.id, request.fields);
      else await api.users.create({ ...request.data });
    } catch (reason) {
      setDialogError(rejectionText(reason, 'Failed to save user'));
      return;
    } finally {
      setSaving(false);
    }
    editor.closeDialog();
    await load();
  };

  const deactivate = async () => {
    if (!toDeactivate) return;
    const user = toDeactivate;
    editor.cancelDelete();
    try {
      await api.users.delete(user.id);
      setPageError(null);
    } catch (reason) {
      setPageError(rejectionText(reason, 'Failed to deactivate user'));
      return;
    }
    await load();
  };

  const problems = tried ? userFormProblems(form, editingId) : {};
  const field = (key: keyof UserForm) => {
    const problem = key === 'role' ? undefined : problems[key];
    return {
      value: form[key],
      onChange: (e: { target: { value: string } }) => setForm((f) => ({ ...f, [key]: e.target.value })),
      ...(problem ? { error: true, helperText: problem } : {}),
    };
  };

  const dialog = (
    <Dialog open={editor.dialogOpen} onClose={editor.closeDialog} maxWidth="xs" fullWidth>
      <Box
        component="form"
        noValidate
        onSubmit={(e: FormEvent) => void save(e)}
        sx={{ display: 'flex', flexDirection: 'column', minHeight: 0 }}
      >
        <DialogTitle>{editingId === null ? 'Add User' : 'Edit User'}</DialogTitle>
        <DialogContent>
          {dialogError && (
            <Alert severity="error" sx={{ mt: 1 }} data-testid="user-dialog-error">
              {dialogError}
            </Alert>
          )}
          <TextField label="Full Name" required autoFocus fullWidth margin="normal" {...field('full_name')} />
          {editingId === null && <TextField label="Username" required fullWidth margin="normal" {...field('username')} />}
          <TextField
            label={editingId === null ? 'Password' : 'New Password (leave blank to keep)'}
            required={editingId === null}
            type="password"
            fullWidth
            margin="normal"
            {...field('password')}
          />
          <TextField label="Role" select fullWidth margin="normal" {...field('role')}>
            {roleOptions.map((option) => (
              <MenuItem key={option.value} value={option.value}>
                {option.label}
              </MenuItem>
            ))}
          </TextField>
        </DialogContent>
        <DialogActions>
          <Button onClick={editor.closeDialog}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={saving}>
            {editingId === null ? 'Create' : 'Update'}
          </Button>
        </DialogActions>
      </Box>
    </Dialog>
  );

  return (
    <ListPage
      title="User Management"
      above={
        pageError && (
          <Alert severity="error" sx={{ mb: 2 }} onClose={() => setPageError(null)} data-testid="users-error">
            {pageError}
          </Alert>
        )
      }
      addLabel="Add User"
      onAdd={openAdd}
      columns={['Name', 'Username', 'Role', 'Status', 'Created', ['Actions', 'center']]}
      dialog={dialog}
      confirm={{
        title: 'Deactivate User',
        name: toDeactivate?.full_name ?? null,
        action: 'deactivate',
        confirmLabel: 'Deactivate',
        onConfirm: () => void deactivate(),
        onCancel: editor.cancelDelete,
      }}
    >
      {users.map((user) => (
        <TableRow key={user.id} data-username={user.username}>
          <TableCell sx={{ fontWeight: 500 }}>{user.full_name}</TableCell>
          <TableCell>{user.username}</TableCell>
          <TableCell>
            <RoleChip role={user.role} />
          </TableCell>
          <TableCell>
            <Chip
              size="small"
              variant="outlined"
              label={user.is_active ? 'Active' : 'Inactive'}
              color={user.is_active ? 'success' : 'default'}
            />
          </TableCell>
          <TableCell>{formatDate(user.created_at)}</TableCell>
          <RowActions onEdit={() => openEdit(user)} onDelete={() => editor.askDelete(user)} deleteLabel="Deactivate" />
        </TableRow>
      ))}
    </ListPage>
  );
}
