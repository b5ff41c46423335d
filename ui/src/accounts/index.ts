// The accounts area: settings and sign-in contexts, the sign-in card and route guard,
// and the user and profile screens.
export { AppSettingsProvider, useAppSettings, type AppSettingsContextValue } from './AppSettingsContext';
export { defaultAppSettings, type SettingsMap } from './settingsState';
export { AuthProvider, useAuth, type AuthContextValue } from './AuthContext';
export { LoginPage } from './LoginPage';
export { ProtectedRoute, type ProtectedRouteProps } from './ProtectedRoute';
export { UsersPage } from './UsersPage';
export { ProfilePage } from './ProfilePage';
export { roleDescriptions, type AuthUser, type LoginResponse, type UserRole } from './types';
