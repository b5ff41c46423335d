import { describe, expect, it } from 'vitest';
import { canSaveService, newServiceForm, serviceFilters, serviceFormFrom, serviceRecord, serviceStatusChip } from './serviceForm';
import type { Service } from '../shell/records';

const service: Service = {
  id: 4,
  name: 'AC service',
  category_id: 0,
  category_name: '',
  sac_code: '',
  rate: 0,
  unit: 'visit',
  gst_rate: 5,
  status: 'discontinued',
  description: '',
  is_active: true,
  created_at: '2025-01-01 00:00:00',
  updated_at: '2025-01-01 00:00:00',
};

describe('serviceRecord', () => {
  it('sends a new service with only a name and a rate as fixed, GST 18, active', () => {
    const record = serviceRecord({ ...newServiceForm(), name: 'Repair', rate: '250' });
    expect(record).toEqual({
      name: 'Repair',
      sac_code: null,
      category_id: null,
      rate: 250,
      unit: 'fixed',
      gst_rate: 18,
      description: null,
      status: 'active',
    });
    expect(Object.keys(record)).toEqual(['name', 'sac_code', 'category_id', 'rate', 'unit', 'gst_rate', 'description', 'status']);
  });
  it.each([
    ['gst_rate', '', 'gst_rate', 0],
    ['gst_rate', 'x', 'gst_rate', 0],
    ['rate', '0', 'rate', 0],
    ['rate', 'abc', 'rate', 0],
    ['sac_code', '998714', 'sac_code', '998714'],
    ['description', 'Two lines', 'description', 'Two lines'],
  ] as const)('%s typed %j is sent as %j', (key, typed, sentKey, expected) => {
    const record = serviceRecord({ ...newServiceForm(), name: 'Repair', rate: '1', [key]: typed });
    expect(record[sentKey]).toBe(expected);
  });
  it('an edited service without a category keeps none, and its values round-trip', () => {
    const form = serviceFormFrom(service);
    expect(form).toMatchObject({ category_id: null, rate: '0', unit: 'visit', gst_rate: '5', status: 'discontinued' });
    expect(serviceRecord(form)).toMatchObject({ category_id: null, sac_code: null, rate: 0, status: 'discontinued' });
  });
});

describe('canSaveService', () => {
  it.each([
    ['', '10', false],
    ['  ', '10', false],
    ['Repair', '', false],
    ['Repair', '0', true],
  ])('name %j rate %j: %j', (name, rate, expected) => {
    expect(canSaveService({ ...newServiceForm(), name, rate })).toBe(expected);
  });
  it('not while saving', () => {
    expect(canSaveService({ ...newServiceForm(), name: 'a', rate: '1' }, true)).toBe(false);
  });
});

describe('serviceStatusChip', () => {
  it.each([
    ['active', 'success', 'filled'],
    ['inactive', 'warning', 'outlined'],
    ['discontinued', 'error', 'outlined'],
    ['paused', 'error', 'outlined'],
  ])('%s', (status, color, variant) => {
    expect(serviceStatusChip(status)).toEqual({ color, variant });
  });
});

describe('serviceFilters', () => {
  it.each([
    ['', null, {}],
    ['ac', null, { search: 'ac' }],
    ['', 3, { category_id: 3 }],
    ['ac', 3, { search: 'ac', category_id: 3 }],
  ])('search %j, category %j', (search, categoryId, expected) => {
    expect(serviceFilters(search, categoryId)).toEqual(expected);
  });
});
