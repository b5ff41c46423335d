// The screens: the theme, the route table behind the setup gate, and the themed
// pieces the start gate (App.tsx) shows beside the sign-in card. This module and the
// component library load after the sign-in card stands.

import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import { Route, Routes } from 'react-router-dom';
import CssBaseline from '@mui/material/CssBaseline';
import { ThemeProvider } from '@mui/material/styles';
// Every screen, the signed-in layout and the first-run wizard load with their route.
import { useAppSettings } from '../accounts/AppSettingsContext';
import { ProtectedRoute } from '../accounts/ProtectedRoute';
import { ScreenErrorBoundary } from '../shell/ErrorBoundary';
import { ErrorPage, NotFoundPage } from '../shell/FallbackPages';
import type { Role } from '../shell/navigation';
import { themeFor } from '../shell/theme';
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

/** The route table; `wizardShown`: the first-run wizard has stood in this page load. */
export function RouteTable({ wizardShown }: { wizardShown: boolean }) {
  const { isSetupComplete } = useAppSettings();
  if (!isSetupComplete) {
    return (
      <Suspense fallback={null}>
        <SetupScreen />
      </Suspense>
    );
  }

  return (
    <ScreenErrorBoundary>
      <ScreensSampleDataNotice wizardShown={wizardShown} />
      <Routes>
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

// Only the wizard reports a failed sample load, so the notice (and its script) is
// wanted only once the wizard has been shown in this page load.
function ScreensSampleDataNotice({ wizardShown }: { wizardShown: boolean }) {
  if (!wizardShown) return null;
  return (
    <Suspense fallback={null}>
      <SampleDataNotice />
    </Suspense>
  );
}

function Themed({ children }: { children: ReactNode }) {
  const { settings } = useAppSettings();
  return (
    <ThemeProvider theme={themeFor(settings.theme_mode)}>
      <CssBaseline />
      {children}
    </ThemeProvider>
  );
}

/** The screens under the theme. */
export function ThemedScreens({ wizardShown }: { wizardShown: boolean }) {
  return (
    <Themed>
      <RouteTable wizardShown={wizardShown} />
    </Themed>
  );
}

/** The error screen under the theme, for a failure of the sign-in card. */
export function ThemedErrorPage() {
  return (
    <Themed>
      <ErrorPage />
    </Themed>
  );
}

/** A failed sample load's notice over the sign-in card that follows the wizard. */
export function ThemedSampleDataNotice() {
  const { settings } = useAppSettings();
  return (
    <ThemeProvider theme={themeFor(settings.theme_mode)}>
      <ScreensSampleDataNotice wizardShown />
    </ThemeProvider>
  );
}
