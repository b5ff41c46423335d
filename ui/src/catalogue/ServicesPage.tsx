// The services screen: the services a business sells, searchable and filtered by
// category, with their own dialog, and the service categories on a second tab.

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Grid from '@mui/material/Grid';
import MenuItem from '@mui/material/MenuItem';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { prefilledField } from '../shell/prefilled';
import { formatAmount } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { nameCellSx } from '../shell/theme';
import { ListPage, useListEditing } from '../shell/ListPage';
import { RowActions } from '../shell/widgets';
import { alertError, useDialogSave } from './alerts';
import { countByCategory } from './categories';
import { CategorySelect } from './CategorySelect';
import { ListAndCategoriesPage } from './ListAndCategoriesPage';
import { CategoryManager, type CategoryCommands } from './CategoryManager';
import { ListCount, ListNotice } from '../shell/ListStates';
import { shortDecimal } from './numbers';
import {
  SERVICE_STATUSES,
  SERVICE_UNITS,
  canSaveService,
  newServiceForm,
  serviceFilters,
  serviceFormFrom,
  serviceRecord,
  serviceStatusChip,
  type ServiceForm,
} from './serviceForm';
import type { Category, Service } from '../shell/records';

const serviceCategoryCommands: CategoryCommands = api.serviceCategories;
const serviceCounts = () => api.services.getAll(null).then((reply) => countByCategory(reply));

interface ServiceDialogProps {
  open: boolean;
  service: Service | null;
  onClose: () => void;
  onSaved: () => void;
}

export function ServiceDialog({ open, service, onClose, onSaved }: ServiceDialogProps) {
  const [form, setForm] = useState<ServiceForm>(newServiceForm);
  const [categories, setCategories] = useState<Category[]>([]);
  const { saving, run } = useDialogSave('Failed to save service');

  // The category choices are read once, when the dialog is mounted.
  useEffect(() => {
    let live = true;
    void api.serviceCategories.getAll().then((reply) => {
      if (live) setCategories(reply);
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (open) setForm(service ? serviceFormFrom(service) : newServiceForm());
  }, [open, service]);

  const set = <K extends keyof ServiceForm>(key: K, value: ServiceForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSaveService(form, saving)) return;
    const record = serviceRecord(form);
    const saved = await run(() => (service ? api.services.update(service.id, record) : api.services.create(record)));
    if (!saved) return;
    onSaved();
    onClose();
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <form noValidate onSubmit={(event) => void save(event)}>
        <DialogTitle>{service ? 'Edit Service' : 'Add Service'}</DialogTitle>
        <DialogContent>
          <Grid container spacing={2} sx={{ pt: 1 }}>
            <Grid size={6}>
              <TextField
                label="Service Name"
                required
                fullWidth
                autoFocus
                value={form.name}
                onChange={(e) => set('name', e.target.value)}
              />
            </Grid>
            <Grid size={3}>
              <TextField
                label="SAC Code"
                fullWidth
                placeholder="e.g. 998714"
                value={form.sac_code}
                onChange={(e) => set('sac_code', e.target.value)}
                sx={{ '& input': { typography: 'mono' } }}
              />
            </Grid>
            <Grid size={3}>
              <CategorySelect
                noneLabel="None"
                categories={categories}
                value={form.category_id}
                onChange={(id) => set('category_id', id)}
                fallbackName={service?.category_name}
              />
            </Grid>
            <Grid size={3}>
              <TextField label="Rate" type="number" required fullWidth value={form.rate} onChange={(e) => set('rate', e.target.value)} />
            </Grid>
            <Grid size={3}>
              <TextField select label="Unit" fullWidth value={form.unit} onChange={(e) => set('unit', e.target.value)}>
                {SERVICE_UNITS.map((u) => (
                  <MenuItem key={u.value} value={u.value}>
                    {u.label}
                  </MenuItem>
                ))}
                {!SERVICE_UNITS.some((u) => u.value === form.unit) && <MenuItem value={form.unit}>{form.unit}</MenuItem>}
              </TextField>
            </Grid>
            <Grid size={3}>
              <TextField
                label="GST Rate (%)"
                type="number"
                fullWidth
                helperText="e.g. 5, 12, 18, 28"
                value={form.gst_rate}
                {...(service ? {} : prefilledField)}
                onChange={(e) => set('gst_rate', e.target.value)}
              />
            </Grid>
            <Grid size={3}>
              <TextField select label="Status" fullWidth value={form.status} onChange={(e) => set('status', e.target.value)}>
                {SERVICE_STATUSES.map((s) => (
                  <MenuItem key={s.value} value={s.value}>
                    {s.label}
                  </MenuItem>
                ))}
                {!SERVICE_STATUSES.some((s) => s.value === form.status) && <MenuItem value={form.status}>{form.status}</MenuItem>}
              </TextField>
            </Grid>
            <Grid size={12}>
              <TextField
                label="Description"
                fullWidth
                multiline
                rows={2}
                value={form.description}
                onChange={(e) => set('description', e.target.value)}
              />
            </Grid>
          </Grid>
        </DialogContent>
        <DialogActions>
          <Button onClick={onClose}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={!canSaveService(form, saving)}>
            {saving ? 'Saving...' : service ? 'Update' : 'Create'}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}

function ServiceListTab() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [services, setServices] = useState<Service[]>([]);
  const [categories, setCategories] = useState<Category[]>([]);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const editor = useListEditing<Service>();
  const { toDelete } = editor;
  const request = useRef(0);

  const load = useCallback(async () => {
    const ticket = ++request.current;
    try {
      const reply = await api.services.getAll(serviceFilters(search, categoryId));
      if (ticket === request.current) setServices(reply);
    } finally {
      if (ticket === request.current) setLoading(false);
    }
  }, [search, categoryId]);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => {
    void api.serviceCategories.getAll().then((reply) => setCategories(reply));
  }, []);

  useEffect(() => () => void (request.current += 1), []);

  const confirmDelete = async () => {
    if (!toDelete) return;
    try {
      await api.services.delete(toDelete.id);
    } catch (reason) {
      alertError(reason, 'Failed to delete service');
      return;
    }
    editor.cancelDelete();
    await load();
  };

  return (
    <ListPage
      filters={
        <>
          <SearchField label="Search services" value={search} onChange={setSearch} placeholder="Search services..." debounceMs={300} />
          <CategorySelect filter noneLabel="All Categories" categories={categories} value={categoryId} onChange={setCategoryId} />
        </>
      }
      addLabel="Add Service"
      onAdd={() => editor.openDialog(null)}
      columns={[
        'Name',
        'SAC Code',
        'Category',
        [`Rate (${currency})`, 'right'],
        'Unit',
        ['GST %', 'right'],
        'Status',
        ['Actions', 'center'],
      ]}
      table={{ testId: 'services-table' }}
      below={<ListCount count={services.length} word="service" />}
      dialog={<ServiceDialog open={editor.dialogOpen} service={editor.editing} onClose={editor.closeDialog} onSaved={() => void load()} />}
      confirm={{
        title: 'Delete Service',
        name: toDelete?.name ?? null,
        onConfirm: () => void confirmDelete(),
        onCancel: editor.cancelDelete,
      }}
    >
      <ListNotice loading={loading} empty={services.length === 0} columns={8} emptyText="No services found" />
      {!loading &&
        services.map((service) => {
          const chip = serviceStatusChip(service.status);
          return (
            <TableRow key={service.id} hover data-testid="service-row" data-service={service.name}>
              <TableCell sx={nameCellSx}>
                <Typography sx={{ fontWeight: 500 }}>{service.name}</Typography>
                {service.description !== '' && (
                  <Typography variant="caption" color="textSecondary">
                    {service.description}
                  </Typography>
                )}
              </TableCell>
              <TableCell sx={{ typography: 'mono' }}>{service.sac_code || '—'}</TableCell>
              <TableCell>{service.category_name ? <Chip size="small" variant="outlined" label={service.category_name} /> : '—'}</TableCell>
              <TableCell align="right" sx={{ typography: 'mono', fontWeight: 700 }}>
                {formatAmount(service.rate)}
              </TableCell>
              <TableCell>
                <Chip size="small" variant="outlined" label={service.unit} />
              </TableCell>
              <TableCell align="right">{`${shortDecimal(service.gst_rate)}%`}</TableCell>
              <TableCell>
                <Chip size="small" label={service.status} color={chip.color} variant={chip.variant} data-testid="status-chip" />
              </TableCell>
              <RowActions onEdit={() => editor.openDialog(service)} onDelete={() => editor.askDelete(service)} />
            </TableRow>
          );
        })}
    </ListPage>
  );
}

export function ServicesPage() {
  return (
    <ListAndCategoriesPage
      title="Services & Categories"
      testId="services-page"
      listLabel="Services"
      list={() => <ServiceListTab />}
      categories={() => (
        <CategoryManager
          heading="Service Categories"
          countWord="services"
          emptyText="No service categories yet. Create your first category."
          deleteMessage="Are you sure? Services in this category won't be deleted but will become uncategorized."
          commands={serviceCategoryCommands}
          loadCounts={serviceCounts}
        />
      )}
    />
  );
}
