// The apps page: the integrations catalogue as cards an administrator marks connected or
// not. Connecting only sets the entry's flag; nothing else is asked for or started.
import { useCallback, useEffect, useMemo, useState, type ElementType } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Paper from '@mui/material/Paper';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';
import AccountBalanceIcon from '@mui/icons-material/AccountBalance';
import AppsIcon from '@mui/icons-material/Apps';
import BarChartIcon from '@mui/icons-material/BarChart';
import ChatIcon from '@mui/icons-material/Chat';
import CreditCardIcon from '@mui/icons-material/CreditCard';
import LinkIcon from '@mui/icons-material/Link';
import LinkOffIcon from '@mui/icons-material/LinkOff';
import LocalShippingIcon from '@mui/icons-material/LocalShipping';
import SignalWifiOffIcon from '@mui/icons-material/SignalWifiOff';
import { api } from '../shell/api';
import { readableColour } from '../shell/roles';
import { categoryText, connectedSentence, countApps, visibleApps, type AppIntegration, type ConnectionFilter } from './appsRules';
import { countCaption } from './dates';
import { SearchField } from '../shell/SearchField';
import { SingleChoice } from '../shell/widgets';
import { accentFor } from '../shell/theme';

const categoryIcons: Record<string, ElementType> = {
  payment: CreditCardIcon,
  accounting: AccountBalanceIcon,
  shipping: LocalShippingIcon,
  communication: ChatIcon,
  analytics: BarChartIcon,
};

const categoryColors: Record<string, string> = {
  payment: '#1565C0',
  accounting: '#2E7D32',
  shipping: '#E65100',
  communication: '#7B1FA2',
  analytics: '#00838F',
};

function AppCard({ app, busy, onToggle }: { app: AppIntegration; busy: boolean; onToggle: (app: AppIntegration) => void }) {
  const Icon = categoryIcons[app.category] ?? AppsIcon;
  // The category's accent in this theme's own shade; as chip text, shifted further if it
  // still would not read on the card.
  const theme = useTheme();
  const lightShade = categoryColors[app.category];
  const color = lightShade && accentFor(theme, lightShade);
  const chipColour = color ? readableColour(color, theme.palette.background.paper) : undefined;
  return (
    <Card
      variant="outlined"
      data-app={app.id}
      data-connected={app.is_connected ? 'true' : 'false'}
      sx={{
        height: '100%',
        p: 2,
        display: 'flex',
        flexDirection: 'column',
        gap: 1,
        transition: 'box-shadow 0.2s',
        '&:hover': { boxShadow: 2 },
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'flex-start', justifyContent: 'space-between' }}>
        <Box
          sx={{
            width: 40,
            height: 40,
            borderRadius: 2,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            bgcolor: color ? `${color}15` : 'action.hover',
          }}
        >
          <Icon sx={{ color: color ?? 'text.primary' }} />
        </Box>
        {app.is_connected ? (
          <Chip size="small" color="primary" icon={<LinkIcon />} label="Connected" />
        ) : (
          <Chip size="small" variant="outlined" icon={<LinkOffIcon />} label="Not Connected" />
        )}
      </Box>
      <Typography sx={{ fontWeight: 600 }}>{app.name}</Typography>
      <Typography
        variant="body2"
        color="text.secondary"
        sx={{ display: '-webkit-box', WebkitLineClamp: 2, WebkitBoxOrient: 'vertical', overflow: 'hidden', flexGrow: 1 }}
      >
        {app.description}
      </Typography>
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', mt: 1 }}>
        <Chip
          size="small"
          variant="outlined"
          label={categoryText(app.category)}
          sx={color ? { borderColor: chipColour, color: chipColour } : undefined}
        />
        {app.is_connected ? (
          <Button
            size="small"
            variant="outlined"
            color="error"
            disabled={busy}
            sx={{ textTransform: 'none' }}
            onClick={() => onToggle(app)}
          >
            Disconnect
          </Button>
        ) : (
          <Button size="small" variant="contained" disabled={busy} sx={{ textTransform: 'none' }} onClick={() => onToggle(app)}>
            Connect
          </Button>
        )}
      </Box>
    </Card>
  );
}

export function AppsPage() {
  const [apps, setApps] = useState<AppIntegration[]>([]);
  const [loading, setLoading] = useState(true);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [connection, setConnection] = useState<ConnectionFilter>('all');
  const [category, setCategory] = useState('all');
  // Read once, when the page opens.
  const [offline] = useState(() => !navigator.onLine);

  const load = useCallback(async () => {
    try {
      const reply = await api.apps.getAll();
      setApps(reply);
    } catch {
      setApps([]);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const toggle = async (app: AppIntegration) => {
    setBusyId(app.id);
    try {
      if (app.is_connected) await api.apps.disconnect(app.id);
      else await api.apps.connect(app.id);
      await load();
    } catch {
      // The cards stay as they were.
    } finally {
      setBusyId(null);
    }
  };

  const counts = useMemo(() => countApps(apps), [apps]);
  const shown = useMemo(() => visibleApps(apps, connection, category, search), [apps, connection, category, search]);

  return (
    <Box>
      <Box sx={{ display: 'flex', alignItems: 'flex-start', justifyContent: 'space-between', gap: 2, mb: 2 }}>
        <Box>
          <Typography variant="h5" component="h1" sx={{ fontWeight: 600 }}>
            Apps &amp; Integrations
          </Typography>
          <Typography color="text.secondary" data-testid="apps-sentence">
            {connectedSentence(counts.connected)}
          </Typography>
        </Box>
        {offline && <Chip variant="outlined" color="warning" icon={<SignalWifiOffIcon />} label="Offline - Some features unavailable" />}
      </Box>

      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1.5, mb: 2 }}>
        <SingleChoice
          label="Connection filter"
          value={connection}
          onChange={setConnection}
          options={[
            { value: 'all', label: `All (${counts.all})` },
            { value: 'connected', label: `Connected (${counts.connected})` },
            { value: 'not-connected', label: `Not Connected (${counts.notConnected})` },
          ]}
        />
        <SingleChoice
          label="Category filter"
          value={category}
          onChange={setCategory}
          options={[
            { value: 'all', label: 'All' },
            { value: 'payment', label: 'Payment' },
            { value: 'accounting', label: 'Accounting' },
            { value: 'shipping', label: 'Shipping' },
            { value: 'communication', label: 'Communication' },
            { value: 'analytics', label: 'Analytics' },
          ]}
        />
        <Box sx={{ flexGrow: 1 }} />
        <SearchField label="Search apps..." value={search} onChange={setSearch} placeholder="Search apps..." debounceMs={0} />
      </Box>

      {loading && apps.length === 0 ? (
        <Box sx={{ display: 'flex', justifyContent: 'center', py: 4 }}>
          <CircularProgress size={28} aria-label="Loading apps" />
        </Box>
      ) : shown.length === 0 ? (
        <Paper variant="outlined" sx={{ p: 4, textAlign: 'center' }}>
          <AppsIcon sx={{ fontSize: 48, color: 'action.disabled' }} />
          <Typography color="text.secondary">No apps found matching your criteria</Typography>
        </Paper>
      ) : (
        <Box sx={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(230px, 1fr))', gap: 2 }}>
          {shown.map((app) => (
            <AppCard key={app.id} app={app} busy={busyId === app.id} onToggle={(a) => void toggle(a)} />
          ))}
        </Box>
      )}
      <Typography variant="caption" color="text.secondary" component="div" sx={{ mt: 1 }} data-testid="apps-caption">
        {countCaption(shown.length, 'app')}
      </Typography>
    </Box>
  );
}
