// The catalogue, stock, service and party screens.
export { InventoryPage } from './InventoryPage';
export { PartiesPage, PartyDetailPage } from './PartiesPage';
export { ProductDetailPage } from './ProductDetailPage';
export { ProductsPage } from './ProductsPage';
export { ServicesPage } from './ServicesPage';
