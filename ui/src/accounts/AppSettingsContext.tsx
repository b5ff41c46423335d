// The settings context: every stored setting, loaded once at start and laid over the
// page's defaults, with the two writers every screen uses. A first load that fails is
// kept as its reason (`loadError`), never as the defaults: they would say the shop is new.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { api } from '../shell/api';
import { defaultAppSettings, settingsFlags, settingsRead, withChanges, type SettingsMap } from './settingsState';

export interface AppSettingsContextValue {
  settings: SettingsMap;
  isLoading: boolean;
  /** Why the settings could not be read, until a load has answered; then null. */
  loadError: string | null;
  isSetupComplete: boolean;
  businessMode: string;
  gstEnabled: boolean;
  updateSetting: (key: string, value: string) => Promise<void>;
  updateSettings: (changes: SettingsMap) => Promise<void>;
  refreshSettings: () => Promise<void>;
}

const AppSettingsContext = createContext<AppSettingsContextValue | null>(null);

interface AppSettingsProviderProps {
  children: ReactNode;
  /** A load already on its way (sent as the page starts); the first load takes its answer. */
  firstLoad?: Promise<unknown>;
}

export function AppSettingsProvider({ children, firstLoad }: AppSettingsProviderProps) {
  const [settings, setSettings] = useState<SettingsMap>(() => ({ ...defaultAppSettings }));
  const [isLoading, setIsLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const mounted = useRef(true);
  const pendingLoad = useRef(firstLoad);
  // Once a load has answered, a later failed one keeps the map it gave.
  const answered = useRef(false);

  const refreshSettings = useCallback(async () => {
    const pending = pendingLoad.current;
    pendingLoad.current = undefined;
    const read = await (pending ?? api.settings.getAll()).then(
      (reply: unknown) => settingsRead({ reply }),
      (failed: unknown) => settingsRead({ failed }),
    );
    if (!mounted.current) return;
    if (read.error === undefined) {
      answered.current = true;
      setSettings(read.settings);
      setLoadError(null);
    } else {
      console.error('Failed to load settings:', read.error);
      if (!answered.current) setLoadError(read.error);
    }
    setIsLoading(false);
  }, []);

  useEffect(() => {
    mounted.current = true;
    void refreshSettings();
    return () => {
      mounted.current = false;
    };
  }, [refreshSettings]);

  // A rejected write leaves the map as it was and passes the rejection on.
  const updateSetting = useCallback(async (key: string, value: string) => {
    await api.settings.set(key, value);
    setSettings((current) => withChanges(current, { [key]: value }));
  }, []);

  const updateSettings = useCallback(async (changes: SettingsMap) => {
    await api.settings.setMultiple(changes);
    setSettings((current) => withChanges(current, changes));
  }, []);

  const value = useMemo<AppSettingsContextValue>(
    () => ({ settings, isLoading, loadError, ...settingsFlags(settings), updateSetting, updateSettings, refreshSettings }),
    [settings, isLoading, loadError, updateSetting, updateSettings, refreshSettings],
  );
  return <AppSettingsContext.Provider value={value}>{children}</AppSettingsContext.Provider>;
}

export function useAppSettings(): AppSettingsContextValue {
  const value = useContext(AppSettingsContext);
  if (!value) throw new Error('useAppSettings must be used within an AppSettingsProvider');
  return value;
}
