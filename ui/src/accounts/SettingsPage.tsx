// The administrator's editor of the business settings: six tabs of fields and one
// "Save Changes" for all of them. Numbering saves each series on its own.
//
// Only what the user changes here is written (with the four switches), so a
// setting changed elsewhere while this screen is open keeps its newer value.
import { useMemo, useState, type ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Snackbar from '@mui/material/Snackbar';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import SaveIcon from '@mui/icons-material/Save';
import { useAppSettings } from './AppSettingsContext';
import type { SettingsMap } from './settingsState';
import { rejectionText } from '../shell/errors';
import { gstinChange, initialSwitches, settingsToSave, shownChoice, shownValue, type SettingsSwitches } from './settings/settingsForm';
import { AccountTab, AppearanceTab, GstTab, NotificationsTab, PrintingTab, type TabFields } from './settings/SettingsTabs';

const TABS = ['Account', 'GST & Tax', 'Numbering', 'Printing', 'Notifications', 'Appearance'] as const;

export interface SettingsPageProps {
  /** The Numbering tab's content: the first-run setup's numbering editor, handed in by the app. */
  numberingTab: ReactNode;
}

export function SettingsPage({ numberingTab }: SettingsPageProps) {
  const { settings, updateSettings } = useAppSettings();
  const [edits, setEdits] = useState<SettingsMap>({});
  const [switches, setSwitches] = useState<SettingsSwitches>(() => initialSwitches(settings));
  const [gstinMessage, setGstinMessage] = useState('');
  const [tab, setTab] = useState(0);
  const [savedOpen, setSavedOpen] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);

  const fields = useMemo<TabFields>(
    () => ({
      value: (key, fallback) => shownValue(settings, edits, key, fallback),
      choice: (key, fallback) => shownChoice(settings, edits, key, fallback),
      edit: (key, value) => setEdits((current) => ({ ...current, [key]: value })),
    }),
    [settings, edits],
  );

  const onGstin = (typed: string) => {
    const { changes, message } = gstinChange(typed);
    setEdits((current) => ({ ...current, ...changes }));
    setGstinMessage(message);
  };

  const onSwitch = (key: keyof SettingsSwitches, on: boolean) => setSwitches((current) => ({ ...current, [key]: on }));

  // A refused save keeps the edits on screen and says why: nothing was stored.
  const save = async () => {
    try {
      await updateSettings(settingsToSave(edits, switches));
    } catch (reason) {
      setSaveError(rejectionText(reason, 'Settings could not be saved.'));
      return;
    }
    setSaveError(null);
    setSavedOpen(true);
  };

  return (
    <Box data-testid="settings-page">
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', mb: 2 }}>
        <Typography variant="h5" component="h1" sx={{ fontWeight: 600 }}>
          Settings
        </Typography>
        <Button variant="contained" startIcon={<SaveIcon />} onClick={() => void save()}>
          Save Changes
        </Button>
      </Box>
      {saveError && (
        <Alert severity="error" sx={{ mb: 2 }} onClose={() => setSaveError(null)} data-testid="settings-save-error">
          {saveError}
        </Alert>
      )}
      <Tabs
        value={tab}
        onChange={(_, next: number) => setTab(next)}
        variant="scrollable"
        scrollButtons="auto"
        sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}
      >
        {TABS.map((label) => (
          <Tab key={label} label={label} />
        ))}
      </Tabs>

      {tab === 0 && <AccountTab fields={fields} />}
      {tab === 1 && (
        <GstTab
          fields={fields}
          gstEnabled={switches.gst_enabled}
          onGstEnabled={(on) => onSwitch('gst_enabled', on)}
          gstinMessage={gstinMessage}
          onGstin={onGstin}
        />
      )}
      {tab === 2 && numberingTab}
      {tab === 3 && <PrintingTab fields={fields} />}
      {tab === 4 && <NotificationsTab switches={switches} onSwitch={onSwitch} />}
      {tab === 5 && <AppearanceTab fields={fields} />}

      <Snackbar
        open={savedOpen}
        autoHideDuration={3000}
        onClose={() => setSavedOpen(false)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        <Alert severity="success" variant="filled" onClose={() => setSavedOpen(false)}>
          Settings saved
        </Alert>
      </Snackbar>
    </Box>
  );
}
