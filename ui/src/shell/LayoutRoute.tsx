// The signed-in layout route: the guard, then the billing cart and restaurant order
// contexts, then the layout. It loads with the first signed-in screen.
import { ProtectedRoute } from '../accounts/ProtectedRoute';
import { RestaurantOrderProvider } from '../restaurant/RestaurantOrderProvider';
import { CartProvider } from '../sales/CartContext';
import { MainLayout } from './MainLayout';

export function LayoutRoute() {
  return (
    <ProtectedRoute>
      <CartProvider>
        <RestaurantOrderProvider>
          <MainLayout />
        </RestaurantOrderProvider>
      </CartProvider>
    </ProtectedRoute>
  );
}
