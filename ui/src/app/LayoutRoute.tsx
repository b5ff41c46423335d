// The signed-in layout route: the guard, then the billing cart and restaurant order
// contexts, then the layout with the session it shows. It loads with the first
// signed-in screen.
import { useAppSettings } from '../accounts/AppSettingsContext';
import { useAuth } from '../accounts/AuthContext';
import { ProtectedRoute } from '../accounts/ProtectedRoute';
import { RestaurantOrderProvider } from '../restaurant/RestaurantOrderProvider';
import { CartProvider } from '../sales/CartContext';
import { MainLayout } from '../shell/MainLayout';

/** The layout, shown with the signed-in user and the shop's settings. */
function SessionLayout() {
  const { user, authMode, isOnline, updateInfo, logout } = useAuth();
  const { settings, businessMode, updateSetting } = useAppSettings();
  return <MainLayout session={{ user, authMode, isOnline, updateInfo, logout, settings, businessMode, updateSetting }} />;
}

export function LayoutRoute() {
  return (
    <ProtectedRoute>
      <CartProvider>
        <RestaurantOrderProvider>
          <SessionLayout />
        </RestaurantOrderProvider>
      </CartProvider>
    </ProtectedRoute>
  );
}
