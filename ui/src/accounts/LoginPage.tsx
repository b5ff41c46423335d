// The sign-in route of the screens: it shows the sign-in card (signInCard.ts), which
// stands outside React, and hands it the sign-in context's `login` and the look the
// settings and the cloud's health give it. The card may already stand when this
// mounts (the start-up script draws it before React is loaded): it is taken over as it
// is, with what was typed.
import { useLayoutEffect } from 'react';
import { useAppSettings } from './AppSettingsContext';
import { useAuth } from './AuthContext';
import { leaveSignInCard, standSignInCard } from './signInCard';

export function LoginPage() {
  const { login, onlineAvailable } = useAuth();
  const { settings } = useAppSettings();
  const themeMode = settings.theme_mode;
  useLayoutEffect(() => {
    standSignInCard({ themeMode, cloudAvailable: onlineAvailable }, login);
    return leaveSignInCard;
  }, [themeMode, onlineAvailable, login]);
  return null;
}
