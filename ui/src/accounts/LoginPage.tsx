// The sign-in card: user name and password, with the sign-in context doing the work.
import { useRef, useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import CloudIcon from '@mui/icons-material/Cloud';
import CloudOffIcon from '@mui/icons-material/CloudOff';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import { OutlinedField } from '../shell/OutlinedField';
import { PasswordField } from '../shell/PasswordField';
import { useFitWindowToCard } from '../shell/windowFit';
import { useAuth } from './AuthContext';

export function LoginPage() {
  const { login, onlineAvailable } = useAuth();
  const cardRef = useRef<HTMLDivElement | null>(null);
  useFitWindowToCard(cardRef);

  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const passwordRef = useRef<HTMLInputElement | null>(null);

  // A refused sign-in starts the password again: emptied, with the cursor in it.
  const retryPassword = (text: string) => {
    setError(text);
    setPassword('');
    passwordRef.current?.focus();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!username.trim() || !password.trim()) {
      setError('Please enter both username and password');
      return;
    }
    setError('');
    setBusy(true);
    try {
      const result = await login(username, password);
      if (result?.success !== true) retryPassword(result?.error || 'Invalid credentials');
    } catch {
      retryPassword('Login failed. Please try again.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Box
      sx={{
        height: '100vh',
        width: '100vw',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'linear-gradient(135deg, #1565C0 0%, #0D47A1 50%, #01579B 100%)',
      }}
    >
      <Card ref={cardRef} sx={{ width: 400, maxWidth: '90%' }}>
        <CardContent sx={{ p: 4 }}>
          <Box sx={{ textAlign: 'center', mb: 4 }}>
            <PointOfSaleIcon color="primary" sx={{ fontSize: 48 }} />
            <Typography variant="h5" component="h1" sx={{ fontWeight: 700 }}>
              Ostrivel
            </Typography>
            <Typography variant="body2" color="text.secondary">
              Sign in to continue
            </Typography>
            <Chip
              size="small"
              variant="outlined"
              sx={{ mt: 1 }}
              color={onlineAvailable ? 'success' : 'warning'}
              icon={onlineAvailable ? <CloudIcon sx={{ fontSize: 16 }} /> : <CloudOffIcon sx={{ fontSize: 16 }} />}
              label={onlineAvailable ? 'Cloud Login' : 'Offline'}
            />
          </Box>
          {error && (
            <Alert severity="error" sx={{ mb: 2 }}>
              {error}
            </Alert>
          )}
          <form onSubmit={submit} noValidate>
            <OutlinedField
              label="Username"
              fullWidth
              autoFocus
              autoComplete="username"
              margin="normal"
              value={username}
              onChange={(e) => setUsername(e.target.value)}
            />
            <PasswordField
              label="Password"
              fullWidth
              autoComplete="current-password"
              margin="normal"
              value={password}
              inputRef={passwordRef}
              onChange={(e) => setPassword(e.target.value)}
            />
            <Button type="submit" variant="contained" fullWidth size="large" disabled={busy} sx={{ mt: 3 }}>
              {busy ? <CircularProgress size={24} /> : 'Sign In'}
            </Button>
          </form>
        </CardContent>
      </Card>
    </Box>
  );
}
