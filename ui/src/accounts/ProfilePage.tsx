// The signed-in user's own account: the name and the password, changed behind a check
// of the current password.
import { useRef, useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Divider from '@mui/material/Divider';
import Grid from '@mui/material/Grid';
import Snackbar from '@mui/material/Snackbar';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import SaveIcon from '@mui/icons-material/Save';
import { api } from '../shell/api';
import { toDate } from '../shell/format';
import { RoleChip } from '../shell/RoleChip';
import { useAuth } from './AuthContext';
import { isCloudSignIn } from './cloudAuth';
import { confirmMismatch, profileSave, type ProfileForm } from './accountForms';
import { rejectionText } from '../shell/errors';
import { roleDescription } from './types';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** A stored timestamp as the local "05 Mar 2025", or "-" when there is none. */
function longDate(value: string | undefined): string {
  const date = toDate(value);
  if (!date) return '-';
  return `${String(date.getDate()).padStart(2, '0')} ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** A snack-bar message; each one gets its own id, so that it shows for its full time. */
type Message = { id: number; severity: 'success' | 'error'; text: string };

export function ProfilePage() {
  const { user, authMode } = useAuth();
  const [form, setForm] = useState<ProfileForm>({
    fullName: user?.full_name ?? '',
    currentPassword: '',
    newPassword: '',
    confirmPassword: '',
  });
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [messageOpen, setMessageOpen] = useState(false);
  const lastMessageId = useRef(0);
  // The field the last refused check was about, marked until it is edited.
  const [flagged, setFlagged] = useState<{ field: keyof ProfileForm; text: string } | null>(null);

  if (!user) return null;

  const show = (severity: Message['severity'], text: string) => {
    lastMessageId.current += 1;
    setMessage({ id: lastMessageId.current, severity, text });
    setMessageOpen(true);
  };

  const field = (key: keyof ProfileForm) => ({
    value: form[key],
    onChange: (e: { target: { value: string } }) => {
      setForm((f) => ({ ...f, [key]: e.target.value }));
      setFlagged((current) => (current?.field === key ? null : current));
    },
    ...(flagged?.field === key ? { error: true, helperText: flagged.text } : {}),
  });

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const decided = profileSave(form);
    if ('error' in decided) {
      setFlagged({ field: decided.field, text: decided.error });
      show('error', decided.error);
      return;
    }
    setFlagged(null);
    // A cloud account names no local row, so its changes must never reach the local
    // accounts; that holds as well for one restored from local storage while the
    // cloud server is away (its sign-in mode then reads "offline").
    if (isCloudSignIn(authMode, window.localStorage)) {
      show('error', 'This account is kept on the cloud server and cannot be changed here');
      return;
    }
    setSaving(true);
    try {
      await api.users.update(user.id, decided.fields);
      show('success', 'Profile updated successfully');
      setForm((f) => ({ ...f, currentPassword: '', newPassword: '', confirmPassword: '' }));
    } catch (reason) {
      show('error', rejectionText(reason, 'Failed to update profile'));
    } finally {
      setSaving(false);
    }
  };

  const mismatch = confirmMismatch(form);
  const confirmProps = field('confirmPassword');

  return (
    <Box>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600 }}>
        Profile
      </Typography>
      <Typography variant="body2" color="text.secondary" sx={{ mb: 3 }}>
        Manage your account information and change your password.
      </Typography>

      <Grid container spacing={3}>
        <Grid size={{ xs: 12, md: 4 }}>
          <Card variant="outlined" sx={{ mb: 3 }}>
            <CardContent sx={{ textAlign: 'center' }}>
              <Avatar sx={{ width: 72, height: 72, bgcolor: 'primary.main', mx: 'auto', mb: 1.5, fontSize: 32 }}>
                {user.full_name.charAt(0).toUpperCase()}
              </Avatar>
              <Typography variant="h6" sx={{ fontWeight: 600 }}>
                {user.full_name}
              </Typography>
              <Typography variant="body2" color="text.secondary">
                @{user.username}
              </Typography>
              <RoleChip role={user.role} sx={{ mt: 1 }} />
            </CardContent>
          </Card>
          <Card variant="outlined">
            <CardContent>
              <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 1 }}>
                Account Info
              </Typography>
              <InfoRow label="Role" value={capitalised(user.role)} />
              <Divider />
              <InfoRow label="Created" value={longDate(user.created_at)} />
              <Divider />
              <InfoRow label="Last Updated" value={longDate(user.updated_at)} />
              <Typography variant="caption" color="text.secondary" component="p" sx={{ mt: 1.5 }}>
                {roleDescription(user.role)}
              </Typography>
            </CardContent>
          </Card>
        </Grid>

        <Grid size={{ xs: 12, md: 8 }} component="form" noValidate onSubmit={(e: FormEvent) => void save(e)}>
          <Card variant="outlined" sx={{ mb: 3 }}>
            <CardContent>
              <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 2 }}>
                Edit Profile
              </Typography>
              <TextField label="Full Name" fullWidth margin="dense" {...field('fullName')} />
              <TextField
                label="Username"
                fullWidth
                margin="dense"
                value={user.username}
                disabled
                helperText="Username cannot be changed"
                slotProps={{ formHelperText: { sx: { '&.Mui-disabled': { color: 'text.secondary' } } } }}
              />
            </CardContent>
          </Card>
          <Card variant="outlined">
            <CardContent>
              <Typography variant="subtitle1" sx={{ fontWeight: 600 }}>
                Change Password
              </Typography>
              <Typography variant="body2" color="text.secondary" sx={{ mb: 2 }}>
                Leave blank to keep your current password.
              </Typography>
              <TextField
                label="Current Password"
                type="password"
                fullWidth
                margin="dense"
                autoComplete="current-password"
                {...field('currentPassword')}
              />
              <Box sx={{ display: 'flex', gap: 2 }}>
                <TextField
                  label="New Password"
                  type="password"
                  fullWidth
                  margin="dense"
                  autoComplete="new-password"
                  {...field('newPassword')}
                />
                <TextField
                  label="Confirm Password"
                  type="password"
                  fullWidth
                  margin="dense"
                  autoComplete="new-password"
                  {...confirmProps}
                  error={mismatch || confirmProps.error === true}
                  helperText={mismatch ? 'Passwords do not match' : confirmProps.helperText}
                />
              </Box>
            </CardContent>
          </Card>
          <Box sx={{ display: 'flex', justifyContent: 'flex-end', mt: 3 }}>
            <Button type="submit" variant="contained" startIcon={<SaveIcon />} disabled={saving}>
              {saving ? 'Saving...' : 'Save Changes'}
            </Button>
          </Box>
        </Grid>
      </Grid>

      <Snackbar
        key={message?.id}
        open={messageOpen}
        autoHideDuration={4000}
        onClose={(_, reason) => {
          // A click elsewhere (the next press of "Save Changes" among them) leaves it up.
          if (reason !== 'clickaway') setMessageOpen(false);
        }}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        {message ? (
          <Alert severity={message.severity} variant="filled" onClose={() => setMessageOpen(false)}>
            {message.text}
          </Alert>
        ) : undefined}
      </Snackbar>
    </Box>
  );
}

function InfoRow({ label, value }: { label: string; value: string }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', py: 1 }}>
      <Typography variant="body2" color="text.secondary">
        {label}
      </Typography>
      <Typography variant="body2">{value}</Typography>
    </Box>
  );
}
