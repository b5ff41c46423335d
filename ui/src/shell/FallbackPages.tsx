// The two fallback screens: an address that matches no route, and a screen that
// failed to render.

import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import HomeIcon from '@mui/icons-material/Home';
import RefreshIcon from '@mui/icons-material/Refresh';

function Column({ children }: { children: ReactNode }) {
  return (
    <Box
      sx={{
        minHeight: '60vh',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        textAlign: 'center',
        px: 3,
        gap: 2,
      }}
    >
      {children}
    </Box>
  );
}

function HomeButton() {
  const navigate = useNavigate();
  return (
    <Button variant="contained" size="large" startIcon={<HomeIcon />} onClick={() => navigate('/')}>
      Go to Dashboard
    </Button>
  );
}

export function NotFoundPage() {
  return (
    <Column>
      <Typography component="div" color="text.secondary" sx={{ fontWeight: 800, lineHeight: 1, fontSize: { xs: '6rem', md: '8rem' } }}>
        404
      </Typography>
      <Typography variant="h5" component="h1">
        Page not found
      </Typography>
      <Typography color="text.secondary" sx={{ maxWidth: 400 }}>
        The page you are looking for does not exist or has been moved.
      </Typography>
      <HomeButton />
    </Column>
  );
}

export function ErrorPage() {
  return (
    <Column>
      <Typography component="div" color="error" sx={{ fontWeight: 800, lineHeight: 1, fontSize: { xs: '4rem', md: '6rem' } }}>
        Oops!
      </Typography>
      <Typography variant="h5" component="h1">
        Something went wrong
      </Typography>
      <Typography color="text.secondary" sx={{ maxWidth: 400 }}>
        An unexpected error has occurred. Please try again or return to the dashboard.
      </Typography>
      <Box sx={{ display: 'flex', gap: 2 }}>
        <Button variant="outlined" size="large" startIcon={<RefreshIcon />} onClick={() => window.location.reload()}>
          Try Again
        </Button>
        <HomeButton />
      </Box>
    </Column>
  );
}
