// The frame of every screen after sign-in: a "Skip to content" link first, side bar
// on the left; top bar, update notice and the scrolling page area on the right.
// Maximises the window once. A screen opened from the side bar takes the focus at its
// first control, so the next key goes to the screen and not back to the side bar.

import { useEffect, useRef, type MouseEvent } from 'react';
import { Outlet, useLocation } from 'react-router-dom';
import Box from '@mui/material/Box';
import Link from '@mui/material/Link';
import { ScreenErrorBoundary } from './ErrorBoundary';
import { focusScreenWhenShown, screenStart } from './focus';
import type { LayoutSession, OpenedFromSidebar } from './layoutSession';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import { UpdateBanner } from './UpdateBanner';
import { maximizeMainWindow } from './windowFit';

export function MainLayout({ session }: { session: LayoutSession }) {
  const mainRef = useRef<HTMLElement>(null);
  const location = useLocation();
  const focusScreen = (location.state as Partial<OpenedFromSidebar> | null)?.focusScreen === true;

  useEffect(() => {
    void maximizeMainWindow();
  }, []);

  useEffect(() => {
    if (!focusScreen || !mainRef.current) return;
    return focusScreenWhenShown(mainRef.current);
  }, [location.key, focusScreen]);

  // The address is a hash route: the link's own target would change the screen.
  const skipToContent = (event: MouseEvent) => {
    event.preventDefault();
    const main = mainRef.current;
    if (main) (screenStart(main) ?? main).focus();
  };

  return (
    <Box sx={{ display: 'flex', height: '100vh', width: '100%', overflow: 'hidden' }}>
      <Link
        href="#main-content"
        onClick={skipToContent}
        data-testid="skip-to-content"
        sx={{
          position: 'absolute',
          left: 8,
          top: -48,
          zIndex: (theme) => theme.zIndex.tooltip + 1,
          px: 2,
          py: 1,
          borderRadius: 1,
          bgcolor: 'background.paper',
          boxShadow: 3,
          '&:focus': { top: 8 },
        }}
      >
        Skip to content
      </Link>
      <Sidebar user={session.user} businessMode={session.businessMode} />
      <Box sx={{ flexGrow: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <TopBar session={session} />
        <UpdateBanner updateInfo={session.updateInfo} />
        <Box
          component="main"
          id="main-content"
          ref={mainRef}
          tabIndex={-1}
          sx={{ flexGrow: 1, overflow: 'auto', bgcolor: 'background.default', p: 2, '&:focus': { outline: 'none' } }}
        >
          <ScreenErrorBoundary>
            <Outlet />
          </ScreenErrorBoundary>
        </Box>
      </Box>
    </Box>
  );
}
