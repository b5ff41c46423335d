// The restaurant's own screens: the floor of tables, the order book and the reports.
export { RestaurantReportsPage } from './RestaurantReportsPage';
export { KitchenVsBillingView } from './KitchenVsBillingView';
