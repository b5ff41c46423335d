// The floor's own screens: the tables, the order book and the reports, loaded with their routes.
export { RestaurantReportsPage } from './RestaurantReportsPage';
export { KitchenVsBillingView } from './KitchenVsBillingView';
export { TablesPage } from './TablesPage';
export { OrdersPage } from './OrdersPage';
