// The application bar above every screen of the layout: business name, mode and
// sign-in chips, clock and date, theme toggle, role and user menu.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import AppBar from '@mui/material/AppBar';
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import ListItemIcon from '@mui/material/ListItemIcon';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import Toolbar from '@mui/material/Toolbar';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import useMediaQuery from '@mui/material/useMediaQuery';
import { useTheme } from '@mui/material/styles';
import AccessTimeIcon from '@mui/icons-material/AccessTime';
import AccountCircleIcon from '@mui/icons-material/AccountCircle';
import CloudIcon from '@mui/icons-material/Cloud';
import CloudOffIcon from '@mui/icons-material/CloudOff';
import DarkModeIcon from '@mui/icons-material/DarkMode';
import LightModeIcon from '@mui/icons-material/LightMode';
import LogoutIcon from '@mui/icons-material/Logout';
import PersonIcon from '@mui/icons-material/Person';
import { formatClock, formatLongDate } from './format';
import type { LayoutSession } from './layoutSession';
import { RoleChip } from './RoleChip';
import { nextThemeMode } from './theme';

function Clock({ showTime, showDate }: { showTime: boolean; showDate: boolean }) {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(timer);
  }, []);
  return (
    <>
      {showTime && (
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5 }} data-testid="clock">
          <AccessTimeIcon fontSize="small" color="action" />
          <Typography variant="body2" sx={{ typography: 'mono' }}>
            {formatClock(now)}
          </Typography>
        </Box>
      )}
      {showDate && (
        <Typography variant="body2" color="text.secondary" data-testid="date">
          {formatLongDate(now)}
        </Typography>
      )}
    </>
  );
}

function signInChip(authMode: string, isOnline: boolean) {
  if (authMode === 'online') {
    return <Chip size="small" color="success" icon={<CloudIcon sx={{ fontSize: 16 }} />} label="Online" />;
  }
  return isOnline ? (
    <Chip size="small" color="default" icon={<CloudOffIcon sx={{ fontSize: 16 }} />} label="Local Auth" />
  ) : (
    <Chip size="small" color="warning" icon={<CloudOffIcon sx={{ fontSize: 16 }} />} label="Offline Mode" />
  );
}

export function TopBar({ session }: { session: LayoutSession }) {
  const { user, logout, authMode, isOnline, settings, updateSetting } = session;
  const navigate = useNavigate();
  const theme = useTheme();
  const wide = useMediaQuery(theme.breakpoints.up('lg'));
  const wider = useMediaQuery(theme.breakpoints.up('xl'));
  const [menuAnchor, setMenuAnchor] = useState<HTMLElement | null>(null);

  const businessName = settings.business_name ?? '';
  const themeMode = settings.theme_mode;
  const fullName = user?.full_name ?? '';

  return (
    <AppBar position="static" elevation={0} color="inherit" sx={{ bgcolor: 'background.paper', borderBottom: 1, borderColor: 'divider' }}>
      <Toolbar sx={{ minHeight: 56, gap: 1 }} variant="dense">
        <Typography variant="subtitle1" noWrap title={businessName} sx={{ fontWeight: 600, minWidth: 0 }} data-testid="business-name">
          {businessName}
        </Typography>
        <Chip
          size="small"
          variant="outlined"
          color="primary"
          label={settings.business_mode === 'restaurant' ? 'Restaurant' : 'Retail'}
          data-testid="mode-chip"
        />
        {signInChip(authMode, isOnline)}
        <Box sx={{ flexGrow: 1 }} />
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, flexShrink: 0 }}>
          <Clock showTime={wide} showDate={wider} />
          <Tooltip title={themeMode === 'dark' ? 'Light theme' : 'Dark theme'}>
            <IconButton
              aria-label="Toggle theme"
              data-testid="theme-toggle"
              onClick={() => void updateSetting('theme_mode', nextThemeMode(themeMode))}
            >
              {themeMode === 'dark' ? <LightModeIcon /> : <DarkModeIcon />}
            </IconButton>
          </Tooltip>
          {user && (
            <>
              <RoleChip role={user.role} data-testid="role-chip" />
              <IconButton
                size="small"
                aria-label="User menu"
                aria-haspopup="menu"
                data-testid="user-menu-button"
                onClick={(event) => setMenuAnchor(event.currentTarget)}
              >
                <Avatar sx={{ width: 32, height: 32, bgcolor: 'primary.main', fontSize: '0.875rem' }}>
                  {(Array.from(fullName)[0] ?? '').toUpperCase()}
                </Avatar>
              </IconButton>
              <Menu
                anchorEl={menuAnchor}
                open={menuAnchor !== null}
                onClose={() => setMenuAnchor(null)}
                anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
                transformOrigin={{ vertical: 'top', horizontal: 'right' }}
              >
                <MenuItem disabled>
                  <ListItemIcon>
                    <PersonIcon fontSize="small" />
                  </ListItemIcon>
                  <Box>
                    <Typography variant="body2" sx={{ fontWeight: 600 }}>
                      {fullName}
                    </Typography>
                    <Typography variant="caption" color="text.secondary">
                      {user.username}
                    </Typography>
                  </Box>
                </MenuItem>
                <Divider />
                <MenuItem
                  onClick={() => {
                    setMenuAnchor(null);
                    navigate('/profile');
                  }}
                >
                  <ListItemIcon>
                    <AccountCircleIcon fontSize="small" />
                  </ListItemIcon>
                  Profile
                </MenuItem>
                <MenuItem
                  onClick={() => {
                    setMenuAnchor(null);
                    void logout();
                  }}
                >
                  <ListItemIcon>
                    <LogoutIcon fontSize="small" />
                  </ListItemIcon>
                  Logout
                </MenuItem>
              </Menu>
            </>
          )}
        </Box>
      </Toolbar>
    </AppBar>
  );
}
