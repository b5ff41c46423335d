import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import AppBar from '@mui/material/AppBar';
import Box from '@mui/material/Box';
import CssBaseline from '@mui/material/CssBaseline';
import Toolbar from '@mui/material/Toolbar';
import Typography from '@mui/material/Typography';
import { ThemeProvider, createTheme } from '@mui/material/styles';
import { api } from './shell/api';

const theme = createTheme();

function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error && reason.message) return reason.message;
  return 'Could not reach the back end.';
}

type Load = { state: 'loading' } | { state: 'ok'; count: number } | { state: 'failed'; error: string };

function Status() {
  const [load, setLoad] = useState<Load>({ state: 'loading' });

  useEffect(() => {
    let live = true;
    api.settings.getAll().then(
      (all) => {
        if (live) setLoad({ state: 'ok', count: Object.keys(all ?? {}).length });
      },
      (reason: unknown) => {
        if (live) setLoad({ state: 'failed', error: errorText(reason) });
      },
    );
    return () => {
      live = false;
    };
  }, []);

  if (load.state === 'ok') return <span data-testid="settings-count">{load.count} settings</span>;
  if (load.state === 'failed') return <span data-testid="backend-error">{load.error}</span>;
  return null;
}

function App() {
  return (
    <ThemeProvider theme={theme}>
      <CssBaseline />
      <AppBar position="static" color="primary">
        <Toolbar>
          <Typography variant="h6" component="h1">
            Ostrivel
          </Typography>
        </Toolbar>
      </AppBar>
      <Box component="main" sx={{ p: 3 }}>
        <Status />
      </Box>
    </ThemeProvider>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
