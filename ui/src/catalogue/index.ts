// The catalogue, stock, service and party screens.
export { PartiesPage, PartyDetailPage } from './PartiesPage';
export { ServicesPage } from './ServicesPage';
