// The parties screens: the one ledger of customers and vendors with its type tabs and
// search, the party dialog with its live GSTIN check, and a party's own page.

import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Grid from '@mui/material/Grid';
import MenuItem from '@mui/material/MenuItem';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { prefilledField } from '../shell/prefilled';
import { formatAmount } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { nameCellSx } from '../shell/theme';
import { RowActions } from '../shell/widgets';
import { ListPage, useListEditing } from '../shell/ListPage';
import { PendingRow, SpacerRow, useVirtualRows } from '../shell/VirtualRows';
import { useWindowedRows } from '../shell/useWindowedRows';
import { useDialogSave } from './alerts';
import { ListError, ListNotice, TableNotice } from '../shell/ListStates';
import {
  PARTY_TABS,
  PARTY_TYPES,
  canSaveParty,
  newPartyForm,
  partyBalance,
  partyFormFrom,
  partyRecord,
  partyTypeChip,
  withGstin,
  type PartyForm,
} from './partyForm';
import type { Party } from '../shell/records';

function TypeChip({ type }: { type: string }) {
  const chip = partyTypeChip(type);
  return <Chip size="small" variant="outlined" color={chip.color} label={chip.label} data-testid="type-chip" />;
}

interface PartyDialogProps {
  open: boolean;
  party: Party | null;
  onClose: () => void;
  onSaved: () => void;
}

function PartyDialog({ open, party, onClose, onSaved }: PartyDialogProps) {
  const [form, setForm] = useState<PartyForm>(newPartyForm);
  const [gstinMessage, setGstinMessage] = useState('');
  const { saving, run } = useDialogSave('Failed to save party');

  useEffect(() => {
    if (!open) return;
    setForm(party ? partyFormFrom(party) : newPartyForm());
    setGstinMessage('');
  }, [open, party]);

  const field = (key: keyof PartyForm) => ({
    value: form[key],
    onChange: (e: { target: { value: string } }) => setForm((f) => ({ ...f, [key]: e.target.value })),
  });

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSaveParty(form, saving)) return;
    const record = partyRecord(form);
    const saved = await run(() => (party ? api.parties.update(party.id, record) : api.parties.create(record)));
    if (!saved) return;
    onClose();
    onSaved();
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <form noValidate onSubmit={(event) => void save(event)}>
        <DialogTitle>{party ? 'Edit Party' : 'Add Party'}</DialogTitle>
        <DialogContent>
          <Grid container spacing={2} sx={{ pt: 1 }}>
            <Grid size={6}>
              <TextField label="Name" required fullWidth autoFocus {...field('name')} />
            </Grid>
            <Grid size={6}>
              <TextField label="Mobile Number" fullWidth placeholder="9876543210" {...field('mobile')} />
            </Grid>
            <Grid size={6}>
              <TextField label="Email" type="email" fullWidth {...field('email')} />
            </Grid>
            <Grid size={6}>
              <TextField select label="Type" fullWidth {...field('type')}>
                {PARTY_TYPES.map((t) => (
                  <MenuItem key={t.value} value={t.value}>
                    {t.label}
                  </MenuItem>
                ))}
              </TextField>
            </Grid>
            <Grid size={6}>
              <TextField
                label="GSTIN (optional)"
                fullWidth
                value={form.gstin}
                onChange={(e) => {
                  const next = withGstin(form, e.target.value);
                  setForm(next.form);
                  setGstinMessage(next.message);
                }}
                helperText={gstinMessage || 'For B2B invoices'}
                sx={{ '& input': { typography: 'mono' } }}
                slotProps={{
                  htmlInput: { maxLength: 15, style: { textTransform: 'uppercase' } },
                  formHelperText: { 'data-testid': 'gstin-message' } as object,
                }}
              />
            </Grid>
            <Grid size={6}>
              <TextField
                label="PAN"
                fullWidth
                {...field('pan')}
                slotProps={{ htmlInput: { maxLength: 10, style: { textTransform: 'uppercase' } } }}
              />
            </Grid>
            <Grid size={12}>
              <TextField label="Billing Address" fullWidth multiline rows={2} {...field('billing_address')} />
            </Grid>
            <Grid size={12}>
              <TextField label="Shipping Address" fullWidth multiline rows={2} {...field('shipping_address')} />
            </Grid>
            <Grid size={6}>
              <TextField label="Opening Balance" type="number" fullWidth {...field('opening_balance')} {...(party ? {} : prefilledField)} />
            </Grid>
            <Grid size={6}>
              <TextField label="Notes" fullWidth {...field('notes')} />
            </Grid>
          </Grid>
        </DialogContent>
        <DialogActions>
          <Button onClick={onClose}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={!canSaveParty(form, saving)}>
            {saving ? 'Saving...' : party ? 'Update' : 'Create'}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}

const COLUMNS = 7;

export function PartiesPage() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const navigate = useNavigate();
  const [tab, setTab] = useState(0);
  const [search, setSearch] = useState('');
  const editor = useListEditing<Party>();
  const { toDelete } = editor;
  // A shop's parties grow with every customer made at the till: the search and the type
  // are asked of the back end, and only the rows in view are fetched and drawn.
  const source = useMemo(() => {
    const partyType = PARTY_TABS[tab].partyType;
    return {
      key: JSON.stringify([search, partyType]),
      page: (limit: number, offset: number) => api.parties.getAll(search, partyType, limit, offset),
      count: () => api.parties.count(search, partyType),
    };
  }, [search, tab]);
  const list = useWindowedRows<Party>(source);
  const { loading, show } = list;
  const rows = useVirtualRows(list.total, 41);
  const first = rows.items[0]?.index ?? 0;
  const last = rows.items[rows.items.length - 1]?.index ?? 0;
  useEffect(() => show(first, last), [show, first, last]);

  const confirmDelete = async () => {
    if (!toDelete) return;
    await api.parties.delete(toDelete.id);
    editor.cancelDelete();
    list.reload();
  };

  return (
    <Box data-testid="parties-page">
      <ListPage
        title="Parties"
        above={
          <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
            {PARTY_TABS.map((t) => (
              <Tab key={t.label} label={t.label} />
            ))}
          </Tabs>
        }
        filters={
          <SearchField
            label="Search parties"
            value={search}
            onChange={setSearch}
            placeholder="Search by name, phone, or GSTIN..."
            debounceMs={300}
          />
        }
        addLabel="Add Party"
        onAdd={() => editor.openDialog(null)}
        columns={['Name', 'Phone', 'Email', 'GSTIN', 'Type', [`Balance (${currency})`, 'right'], ['Actions', 'center']]}
        windowed={{ rows, testId: 'parties-scroll' }}
        table={{ testId: 'parties-table', stickyHeader: true }}
        below={<ListError text={list.error} />}
        dialog={<PartyDialog open={editor.dialogOpen} party={editor.editing} onClose={editor.closeDialog} onSaved={list.reload} />}
        confirm={{
          title: 'Delete Party',
          name: toDelete?.name ?? null,
          onConfirm: () => void confirmDelete(),
          onCancel: editor.cancelDelete,
        }}
      >
        <ListNotice loading={loading} empty={list.total === 0} columns={COLUMNS} emptyText="No parties found" />
        <SpacerRow height={rows.before} columns={COLUMNS} />
        {!loading &&
          rows.items.map((item) => {
            const party = list.rowAt(item.index);
            if (!party) return <PendingRow key={`pending-${item.index}`} index={item.index} measure={rows.measure} columns={COLUMNS} />;
            return (
              <TableRow
                key={party.id}
                ref={rows.measure}
                data-index={item.index}
                hover
                sx={{ cursor: 'pointer' }}
                data-testid="party-row"
                data-party={party.name}
                onClick={() => navigate(`/parties/${party.id}`)}
              >
                <TableCell sx={{ ...nameCellSx, fontWeight: 500 }}>{party.name}</TableCell>
                <TableCell>{party.mobile || '—'}</TableCell>
                <TableCell>{party.email || '—'}</TableCell>
                <TableCell sx={{ typography: 'mono', fontSize: '0.8rem' }}>{party.gstin || '—'}</TableCell>
                <TableCell>
                  <TypeChip type={party.type} />
                </TableCell>
                <TableCell align="right" sx={{ typography: 'mono' }}>
                  {formatAmount(partyBalance(party))}
                </TableCell>
                <RowActions onEdit={() => editor.openDialog(party)} onDelete={() => editor.askDelete(party)} />
              </TableRow>
            );
          })}
        <SpacerRow height={rows.after} columns={COLUMNS} />
      </ListPage>
    </Box>
  );
}

const DETAIL_TABS: readonly { label: string; columns: string[]; empty: string }[] = [
  { label: 'Sales', columns: ['Invoice #', 'Date', 'Amount', 'Status'], empty: 'No sales transactions yet' },
  { label: 'Purchases', columns: ['PO Number', 'Date', 'Amount', 'Status'], empty: 'No purchase transactions yet' },
  { label: 'Returns', columns: ['Return #', 'Date', 'Amount', 'Reason'], empty: 'No returns yet' },
];

export function PartyDetailPage() {
  const { partyId } = useParams();
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [party, setParty] = useState<Party | null>(null);
  const [tab, setTab] = useState(0);

  useEffect(() => {
    let live = true;
    setParty(null);
    void api.parties.getById(Number(partyId)).then((reply) => {
      if (live && reply) setParty(reply);
    });
    return () => {
      live = false;
    };
  }, [partyId]);

  const back = (
    <Button startIcon={<ArrowBackIcon />} onClick={() => navigate('/parties')} sx={{ mb: 2 }}>
      Back to Parties
    </Button>
  );
  if (!party) {
    return (
      <Box data-testid="party-detail">
        {back}
        <Typography color="textSecondary">Loading...</Typography>
      </Box>
    );
  }

  const balance = partyBalance(party);
  const details: [string, string, boolean][] = [
    ['Phone: ', party.mobile, false],
    ['Email: ', party.email, false],
    ['GSTIN: ', party.gstin, true],
    ['PAN: ', party.pan, true],
  ];
  const current = DETAIL_TABS[tab];
  return (
    <Box data-testid="party-detail">
      {back}
      <Paper variant="outlined" sx={{ p: 2, mb: 2, display: 'flex', gap: 2, flexWrap: 'wrap' }}>
        <Box sx={{ flexGrow: 1, minWidth: 280 }}>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 1 }}>
            <Typography variant="h5" component="h1" sx={{ fontWeight: 600 }} data-testid="party-name">
              {party.name}
            </Typography>
            <TypeChip type={party.type} />
          </Box>
          <Box sx={{ display: 'flex', flexWrap: 'wrap', columnGap: 3, rowGap: 0.5 }}>
            {details
              .filter(([, value]) => value !== '')
              .map(([label, value, mono]) => (
                <Typography key={label} variant="body2" color="textSecondary">
                  {label}
                  <Box component="span" sx={mono ? { typography: 'mono' } : undefined}>
                    {value}
                  </Box>
                </Typography>
              ))}
          </Box>
          {party.billing_address !== '' && (
            <Typography variant="body2" color="textSecondary" sx={{ mt: 1, whiteSpace: 'pre-line' }}>
              {'Address: ' + party.billing_address}
            </Typography>
          )}
        </Box>
        <Box sx={{ textAlign: 'right', minWidth: 200 }} data-testid="party-balance">
          <Typography variant="caption" color="textSecondary">
            Outstanding Balance
          </Typography>
          <Typography
            variant="h4"
            sx={{ fontWeight: 700, typography: 'mono' }}
            color={balance >= 0 ? 'success' : 'error'}
            data-testid="balance-figure"
          >
            {currency + formatAmount(balance)}
          </Typography>
          {(
            [
              ['Total Sales', party.total_sales],
              ['Total Purchases', party.total_purchases],
              ['Opening Balance', party.opening_balance],
            ] as const
          ).map(([label, value]) => (
            <Typography key={label} variant="body2" color="textSecondary">
              {`${label}: ${currency}${formatAmount(value ?? 0)}`}
            </Typography>
          ))}
        </Box>
      </Paper>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 1 }}>
        {DETAIL_TABS.map((t) => (
          <Tab key={t.label} label={t.label} />
        ))}
      </Tabs>
      <TableContainer component={Paper} variant="outlined">
        <Table size="small">
          <TableHead>
            <TableRow>
              {current.columns.map((column) => (
                <TableCell key={column}>{column === 'Amount' ? `Amount (${currency})` : column}</TableCell>
              ))}
            </TableRow>
          </TableHead>
          <TableBody>
            <TableNotice columns={4} text={current.empty} testId="empty-row" />
          </TableBody>
        </Table>
      </TableContainer>
    </Box>
  );
}
