// The service dialog's form and what it sends, and how a service's status is shown.

import { decimalOr } from './numbers';
import type { CreateService, Service, ServiceFilters } from '../shell/records';

export const SERVICE_UNITS: readonly { value: string; label: string }[] = [
  { value: 'hour', label: 'Hour' },
  { value: 'day', label: 'Day' },
  { value: 'month', label: 'Month' },
  { value: 'fixed', label: 'Fixed' },
  { value: 'visit', label: 'Visit' },
];

export const SERVICE_STATUSES: readonly { value: string; label: string }[] = [
  { value: 'active', label: 'Active' },
  { value: 'inactive', label: 'Inactive' },
  { value: 'discontinued', label: 'Discontinued' },
];

export interface ServiceForm {
  name: string;
  sac_code: string;
  category_id: number | null;
  rate: string;
  unit: string;
  gst_rate: string;
  status: string;
  description: string;
}

export function newServiceForm(): ServiceForm {
  return { name: '', sac_code: '', category_id: null, rate: '', unit: 'fixed', gst_rate: '18', status: 'active', description: '' };
}

export function serviceFormFrom(service: Service): ServiceForm {
  return {
    name: service.name,
    sac_code: service.sac_code ?? '',
    category_id: service.category_id ? service.category_id : null,
    rate: String(service.rate),
    unit: service.unit,
    gst_rate: String(service.gst_rate),
    status: service.status,
    description: service.description ?? '',
  };
}

export function canSaveService(form: ServiceForm, saving = false): boolean {
  return !saving && form.name.trim() !== '' && form.rate !== '';
}

/** The record a save sends. */
export function serviceRecord(form: ServiceForm): CreateService {
  return {
    name: form.name,
    sac_code: form.sac_code === '' ? null : form.sac_code,
    category_id: form.category_id,
    rate: decimalOr(form.rate, 0),
    unit: form.unit,
    gst_rate: decimalOr(form.gst_rate, 0),
    description: form.description === '' ? null : form.description,
    status: form.status,
  };
}

export type ChipColour = 'default' | 'primary' | 'secondary' | 'error' | 'info' | 'success' | 'warning';

export function serviceStatusChip(status: string): { color: ChipColour; variant: 'filled' | 'outlined' } {
  if (status === 'active') return { color: 'success', variant: 'filled' };
  if (status === 'inactive') return { color: 'warning', variant: 'outlined' };
  return { color: 'error', variant: 'outlined' };
}

/** The list filters: only what is chosen; never a status. */
export function serviceFilters(search: string, categoryId: number | null): ServiceFilters {
  const filters: ServiceFilters = {};
  if (search !== '') filters.search = search;
  if (categoryId !== null) filters.category_id = categoryId;
  return filters;
}
