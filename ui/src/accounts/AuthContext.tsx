// The sign-in context: who is signed in, restored at start (a cloud sign-in kept in
// local storage, else the local token kept in the window's session storage), and the
// sign-in and sign-out the screens call. While it is mounted it also polls the cloud
// server's health, sends the cloud token with every cloud request, and runs the
// update check whenever somebody becomes signed in.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { api } from '../shell/api';
import { applyCloudUrlSetting, checkForUpdate, cloudClient, CLOUD_URL_SETTING, setCloudBaseUrl, type UpdateInfo } from '../shell/cloud';
import { useAppSettings } from './AppSettingsContext';
import { restoreSession, signIn, signOut, type AuthDeps, type AuthMode, type SignedIn } from './authState';
import { failureText } from './settingsState';
import { bearerHook, cloudAuthApi, createCloudSignIn, type CloudSignIn } from './cloudAuth';
import type { AuthUser, LoginResponse } from './types';

export type { UpdateInfo } from '../shell/cloud';

export interface AuthContextValue {
  user: AuthUser | null;
  token: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  /** Why the kept sign-in could not be checked at start; null when it was (or none was kept). */
  restoreError: string | null;
  /** Checks the kept sign-in again (after `restoreError`); settles when that check has answered. */
  retryRestore: () => Promise<void>;
  authMode: AuthMode;
  isOnline: boolean;
  onlineAvailable: boolean;
  updateInfo: UpdateInfo | null;
  login: (username: string, password: string) => Promise<LoginResponse>;
  logout: () => Promise<void>;
}

const AuthContext = createContext<AuthContextValue | null>(null);

interface Wiring {
  deps: AuthDeps;
  cloud: CloudSignIn;
}

function browserWiring(onHealth: (online: boolean) => void, onToken: (token: string) => void): Wiring {
  const local = window.localStorage;
  const cloud = createCloudSignIn({
    api: cloudAuthApi,
    local,
    // The shop's own cloud address, when it keeps one, before the first cloud call.
    ready: () => api.settings.get(CLOUD_URL_SETTING).then(applyCloudUrlSetting),
    onHealth,
    onToken,
  });
  return { deps: { auth: api.auth, session: window.sessionStorage, local, cloud }, cloud };
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [signedIn, setSignedIn] = useState<SignedIn | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const [restoreError, setRestoreError] = useState<string | null>(null);
  const [authMode, setAuthMode] = useState<AuthMode>('offline');
  const [isOnline, setIsOnline] = useState(false);
  const [updateInfo, setUpdateInfo] = useState<UpdateInfo | null>(null);

  const wiring = useRef<Wiring | null>(null);
  wiring.current ??= browserWiring(setIsOnline, (token) => setSignedIn((current) => (current ? { ...current, token } : current)));

  // A change of the stored cloud address applies to the next cloud request.
  const { settings, isLoading: settingsLoading } = useAppSettings();
  const storedCloudUrl = settings[CLOUD_URL_SETTING];
  useEffect(() => {
    if (!settingsLoading) setCloudBaseUrl(storedCloudUrl);
  }, [settingsLoading, storedCloudUrl]);

  // Counts sign-ins and sign-outs, so an update check that answers after a sign-out is dropped.
  const round = useRef(0);
  const becameSignedIn = useCallback((who: SignedIn) => {
    const mine = ++round.current;
    setSignedIn(who);
    setAuthMode(who.authMode);
    void checkForUpdate().then((info) => {
      if (info && mine === round.current) setUpdateInfo(info);
    });
  }, []);

  // Declared before the restore, so the token hook is in place for its first request.
  useEffect(() => {
    const { cloud } = wiring.current!;
    const removeHook = cloudClient.addRequestHook(bearerHook(window.localStorage));
    cloud.startHealthPoll();
    return () => {
      removeHook();
      cloud.stopTimers();
    };
  }, []);

  // A check that could not be made is kept as its reason: the start shows it and offers
  // to check again, rather than taking the user as signed out.
  const mounted = useRef(true);
  const restore = useCallback(async () => {
    try {
      const restored = await restoreSession(wiring.current!.deps);
      if (!mounted.current) return;
      setRestoreError(null);
      if (restored) becameSignedIn(restored);
    } catch (error: unknown) {
      console.error('Failed to restore the session:', error);
      if (mounted.current) setRestoreError(failureText(error));
    } finally {
      if (mounted.current) setIsLoading(false);
    }
  }, [becameSignedIn]);

  useEffect(() => {
    mounted.current = true;
    void restore();
    return () => {
      mounted.current = false;
    };
  }, [restore]);

  const login = useCallback(
    async (username: string, password: string) => {
      const { reply, signedIn: who } = await signIn(wiring.current!.deps, username, password);
      if (who) becameSignedIn(who);
      return reply;
    },
    [becameSignedIn],
  );

  const logout = useCallback(async () => {
    await signOut(wiring.current!.deps, authMode);
    round.current += 1;
    setSignedIn(null);
    setUpdateInfo(null);
    setAuthMode('offline');
  }, [authMode]);

  const value = useMemo<AuthContextValue>(
    () => ({
      user: signedIn?.user ?? null,
      token: signedIn?.token ?? null,
      isAuthenticated: signedIn !== null,
      isLoading,
      restoreError,
      retryRestore: restore,
      authMode,
      isOnline,
      onlineAvailable: isOnline,
      updateInfo,
      login,
      logout,
    }),
    [signedIn, isLoading, restoreError, restore, authMode, isOnline, updateInfo, login, logout],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth must be used within an AuthProvider');
  return value;
}
