// The route guard: waits for the session restore, sends the signed-out to "/login",
// and refuses a signed-in user whose role the route does not allow.
import type { ReactNode } from 'react';
import { Navigate } from 'react-router-dom';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { useAuth } from './AuthContext';
import { accessDeniedText } from './authState';
import type { UserRole } from './types';

export interface ProtectedRouteProps {
  children: ReactNode;
  allowedRoles?: readonly UserRole[];
}

export function ProtectedRoute({ children, allowedRoles }: ProtectedRouteProps) {
  const { isLoading, isAuthenticated, user } = useAuth();
  if (isLoading) {
    return (
      <Box sx={{ height: '100%', display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        <Typography>Loading...</Typography>
      </Box>
    );
  }
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  if (allowedRoles && user && !(allowedRoles as readonly string[]).includes(user.role)) {
    return (
      <Box sx={{ p: 4 }}>
        <Alert severity="error">{accessDeniedText(allowedRoles)}</Alert>
      </Box>
    );
  }
  return <>{children}</>;
}
