// The "/login" route: nothing while the session is restored, the dashboard for a
// signed-in user, the sign-in card otherwise.
import { Navigate } from 'react-router-dom';
import { useAuth } from './AuthContext';
import { LoginPage } from './LoginPage';

export function LoginRoute() {
  const { isLoading, isAuthenticated } = useAuth();
  if (isLoading) return null;
  if (isAuthenticated) return <Navigate to="/" replace />;
  return <LoginPage />;
}
