// The application root: settings, theme, sign-in, the hash router and the route
// table with its two gates (contexts loading; setup not complete).

import { lazy, Suspense, useEffect, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { HashRouter, Route, Routes } from 'react-router-dom';
import CssBaseline from '@mui/material/CssBaseline';
import { ThemeProvider } from '@mui/material/styles';
// Only what the sign-in page needs is imported here; every other screen, the signed-in
// layout and the first-run wizard load with their route.
import { AppSettingsProvider, useAppSettings } from '../accounts/AppSettingsContext';
import { AuthProvider, useAuth } from '../accounts/AuthContext';
import { LoginRoute } from '../accounts/LoginRoute';
import { ProtectedRoute } from '../accounts/ProtectedRoute';
import { ScreenErrorBoundary } from '../shell/ErrorBoundary';
import { ErrorPage, NotFoundPage } from '../shell/FallbackPages';
import type { Role } from '../shell/navigation';
import { themeFor } from '../shell/theme';
import { showWindowAfterDelay } from '../shell/windowFit';
import { layoutRoutes, type ScreenName } from './routeTable';

// Screens that load with their route.
const UsersPage = lazy(() => import('../accounts/UsersPage').then((m) => ({ default: m.UsersPage })));
const ProfilePage = lazy(() => import('../accounts/ProfilePage').then((m) => ({ default: m.ProfilePage })));
// The settings screen shows the first-run setup's numbering editor as its Numbering tab.
const SettingsPage = lazy(() =>
  Promise.all([import('../accounts/SettingsPage'), import('../setup/NumberingTab')]).then(([page, numbering]) => ({
    default: () => <page.SettingsPage numberingTab={<numbering.NumberingTab />} />,
  })),
);
const SetupWizard = lazy(() => import('../setup/SetupWizard').then((m) => ({ default: m.SetupWizard })));
const SampleDataNotice = lazy(() => import('../setup/SampleDataNotice').then((m) => ({ default: m.SampleDataNotice })));
const LayoutRoute = lazy(() => import('./LayoutRoute').then((m) => ({ default: m.LayoutRoute })));
const sales = () => import('../sales');
const BillingPage = lazy(() => sales().then((m) => ({ default: m.BillingPage })));
const DashboardPage = lazy(() => sales().then((m) => ({ default: m.DashboardPage })));
const ShopReportsPage = lazy(() => sales().then((m) => ({ default: m.ReportsPage })));
const SalesHistoryPage = lazy(() => sales().then((m) => ({ default: m.SalesHistoryPage })));
const catalogue = () => import('../catalogue');
const ProductsPage = lazy(() => catalogue().then((m) => ({ default: m.ProductsPage })));
const ProductDetailPage = lazy(() => catalogue().then((m) => ({ default: m.ProductDetailPage })));
const InventoryPage = lazy(() => catalogue().then((m) => ({ default: m.InventoryPage })));
const ServicesPage = lazy(() => catalogue().then((m) => ({ default: m.ServicesPage })));
const PartiesPage = lazy(() => catalogue().then((m) => ({ default: m.PartiesPage })));
const PartyDetailPage = lazy(() => catalogue().then((m) => ({ default: m.PartyDetailPage })));
const PurchasesPage = lazy(() => import('../purchasing').then((m) => ({ default: m.PurchasesPage })));
const TasksPage = lazy(() => import('../team').then((m) => ({ default: m.TasksPage })));
const ChatsPage = lazy(() => import('../team').then((m) => ({ default: m.ChatsPage })));
const AmcPage = lazy(() => import('../team').then((m) => ({ default: m.AmcPage })));
const AppsPage = lazy(() => import('../team').then((m) => ({ default: m.AppsPage })));
const restaurant = () => import('../restaurant/screens');
const TablesPage = lazy(() => restaurant().then((m) => ({ default: m.TablesPage })));
const OrdersPage = lazy(() => restaurant().then((m) => ({ default: m.OrdersPage })));
const RestaurantReportsPage = lazy(() => restaurant().then((m) => ({ default: m.RestaurantReportsPage })));

/** The reports screen: in restaurant mode the restaurant's reports take its place. */
function ReportsPage() {
  const { businessMode } = useAppSettings();
  return businessMode === 'restaurant' ? <RestaurantReportsPage /> : <ShopReportsPage />;
}

/** The screen of each route. */
const screens: Record<ScreenName, ComponentType> = {
  UsersPage,
  ProfilePage,
  SettingsPage,
  ProductsPage,
  ProductDetailPage,
  InventoryPage,
  ServicesPage,
  PartiesPage,
  PartyDetailPage,
  BillingPage,
  DashboardPage,
  ReportsPage,
  SalesHistoryPage,
  ErrorPage,
  TasksPage,
  ChatsPage,
  AmcPage,
  AppsPage,
  PurchasesPage,
  TablesPage,
  OrdersPage,
};

// An installation whose setup is not complete shows the first-run wizard, whatever
// the address.
const SetupScreen: ComponentType = SetupWizard;

function guarded(screen: ReactNode, roles: readonly Role[] | undefined) {
  return roles ? <ProtectedRoute allowedRoles={roles}>{screen}</ProtectedRoute> : screen;
}

export function RouteTable() {
  const { isLoading: authLoading } = useAuth();
  const { isLoading: settingsLoading, isSetupComplete } = useAppSettings();
  const started = useRef(false);
  // Only the wizard reports a failed sample load, so the notice (and its script) is
  // wanted only once the wizard has been shown in this page load. Loading it on every
  // start would hold the sign-in card back until its script had come.
  const [wizardShown, setWizardShown] = useState(false);
  if (!wizardShown && !authLoading && !settingsLoading && !isSetupComplete) setWizardShown(true);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    showWindowAfterDelay();
  }, []);

  if (authLoading || settingsLoading) return null;
  if (!isSetupComplete) {
    return (
      <Suspense fallback={null}>
        <SetupScreen />
      </Suspense>
    );
  }

  return (
    <ScreenErrorBoundary>
      {/* A failed sample load, reported after the wizard has given way. */}
      {wizardShown && (
        <Suspense fallback={null}>
          <SampleDataNotice />
        </Suspense>
      )}
      <Routes>
        <Route path="/login" element={<LoginRoute />} />
        <Route
          element={
            <Suspense fallback={null}>
              <LayoutRoute />
            </Suspense>
          }
        >
          {layoutRoutes.map(({ path, screen, roles }) => {
            const Screen = screens[screen];
            const element = (
              <Suspense fallback={null}>
                <Screen />
              </Suspense>
            );
            return <Route key={path} path={path} element={guarded(element, roles)} />;
          })}
        </Route>
        <Route path="*" element={<NotFoundPage />} />
      </Routes>
    </ScreenErrorBoundary>
  );
}

export function ThemedApp() {
  const { settings } = useAppSettings();
  return (
    <ThemeProvider theme={themeFor(settings.theme_mode)}>
      <CssBaseline />
      <AuthProvider>
        <HashRouter>
          <RouteTable />
        </HashRouter>
      </AuthProvider>
    </ThemeProvider>
  );
}

/** The application; `settingsLoad` is the settings load the page sent as it started. */
export function App({ settingsLoad }: { settingsLoad?: Promise<unknown> }) {
  return (
    <AppSettingsProvider firstLoad={settingsLoad}>
      <ThemedApp />
    </AppSettingsProvider>
  );
}
