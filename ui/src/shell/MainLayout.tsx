// The frame of every screen after sign-in: side bar on the left; top bar, update
// notice and the scrolling page area on the right. Maximises the window once.

import { useEffect } from 'react';
import { Outlet } from 'react-router-dom';
import Box from '@mui/material/Box';
import { ScreenErrorBoundary } from './ErrorBoundary';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import { UpdateBanner } from './UpdateBanner';
import { maximizeMainWindow } from './windowFit';

export function MainLayout() {
  useEffect(() => {
    void maximizeMainWindow();
  }, []);

  return (
    <Box sx={{ display: 'flex', height: '100vh', width: '100%', overflow: 'hidden' }}>
      <Sidebar />
      <Box sx={{ flexGrow: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <TopBar />
        <UpdateBanner />
        <Box component="main" sx={{ flexGrow: 1, overflow: 'auto', bgcolor: 'background.default', p: 2 }}>
          <ScreenErrorBoundary>
            <Outlet />
          </ScreenErrorBoundary>
        </Box>
      </Box>
    </Box>
  );
}
