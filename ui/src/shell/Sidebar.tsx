// The navigation side bar: the entries the signed-in user's role and the business
// mode allow; collapsible to icons only. The header stays put and the list scrolls
// under it; in a short window the entries sit closer, so that every mode's full list
// fits a 1366×768 screen.

import { useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemIcon from '@mui/material/ListItemIcon';
import ListItemText from '@mui/material/ListItemText';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import ChevronLeftIcon from '@mui/icons-material/ChevronLeft';
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import RestaurantIcon from '@mui/icons-material/Restaurant';
import type { LayoutSession, OpenedFromSidebar } from './layoutSession';
import { isSelected, visibleNavItems } from './navigation';

export const SIDEBAR_WIDTH = 240;
export const SIDEBAR_COLLAPSED_WIDTH = 64;

/** Below this window height the entries are 40 px high and 2 px apart (44 and 4 above it). */
const SHORT_WINDOW = '@media (max-height: 800px)';

const openedFromSidebar: OpenedFromSidebar = { focusScreen: true };

export function Sidebar({ user, businessMode }: Pick<LayoutSession, 'user' | 'businessMode'>) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [collapsed, setCollapsed] = useState(false);
  const entries = user ? visibleNavItems(user.role, businessMode) : [];
  const BrandIcon = businessMode === 'restaurant' ? RestaurantIcon : PointOfSaleIcon;

  return (
    <Box
      component="nav"
      aria-label="Main navigation"
      data-testid="sidebar"
      sx={{
        width: collapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH,
        flexShrink: 0,
        transition: 'width 0.2s',
        overflow: 'hidden',
        borderRight: 1,
        borderColor: 'divider',
        bgcolor: 'background.paper',
        display: 'flex',
        flexDirection: 'column',
      }}
    >
      <Box
        sx={{
          minHeight: 64,
          py: 1.5,
          px: collapsed ? 0 : 2,
          display: 'flex',
          alignItems: 'center',
          justifyContent: collapsed ? 'center' : 'space-between',
          gap: 1,
          flexShrink: 0,
        }}
      >
        {!collapsed && (
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, minWidth: 0 }}>
            <BrandIcon color="primary" />
            <Typography variant="h6" color="primary" noWrap sx={{ fontWeight: 700 }}>
              Ostrivel
            </Typography>
          </Box>
        )}
        <IconButton
          size="small"
          aria-label={collapsed ? 'Expand navigation' : 'Collapse navigation'}
          onClick={() => setCollapsed((c) => !c)}
        >
          {collapsed ? <ChevronRightIcon /> : <ChevronLeftIcon />}
        </IconButton>
      </Box>
      <Divider sx={{ flexShrink: 0 }} />
      <List data-testid="sidebar-list" sx={{ px: 1, pt: 1, flex: 1, minHeight: 0, overflowX: 'hidden', overflowY: 'auto' }}>
        {entries.map(({ item, label }) => {
          const selected = isSelected(item, pathname);
          const Icon = item.icon;
          const button = (
            <ListItemButton
              selected={selected}
              onClick={() => navigate(item.path, { state: openedFromSidebar })}
              aria-label={collapsed ? label : undefined}
              sx={{
                minHeight: 44,
                borderRadius: 2,
                mb: 0.5,
                [SHORT_WINDOW]: { minHeight: 40, py: 0.5, mb: 0.25 },
                justifyContent: collapsed ? 'center' : 'flex-start',
                px: collapsed ? 1 : 1.5,
              }}
            >
              <ListItemIcon
                sx={{
                  minWidth: collapsed ? 0 : 40,
                  justifyContent: 'center',
                  color: selected ? 'primary.main' : 'text.secondary',
                }}
              >
                <Icon />
              </ListItemIcon>
              {!collapsed && (
                <ListItemText primary={label} slotProps={{ primary: { sx: { fontSize: '0.875rem', fontWeight: selected ? 600 : 400 } } }} />
              )}
            </ListItemButton>
          );
          return (
            <ListItem key={item.path} disablePadding sx={{ display: 'block' }}>
              {collapsed ? (
                <Tooltip title={label} placement="right">
                  {button}
                </Tooltip>
              ) : (
                button
              )}
            </ListItem>
          );
        })}
      </List>
    </Box>
  );
}
