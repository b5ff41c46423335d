// The parties screens: the one ledger of customers and vendors with its type tabs and
// search, the party dialog with its live GSTIN check, and a party's own page.

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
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
import AddIcon from '@mui/icons-material/Add';
import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { formatAmount } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { nameCellSx } from '../shell/theme';
import { DeleteConfirm, RowActions } from '../shell/widgets';
import { useDialogSave } from './alerts';
import { ListNotice, TableNotice } from '../shell/ListStates';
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
              <TextField label="Opening Balance" type="number" fullWidth {...field('opening_balance')} />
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

export function PartiesPage() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const navigate = useNavigate();
  const [parties, setParties] = useState<Party[]>([]);
  const [loading, setLoading] = useState(true);
  const [tab, setTab] = useState(0);
  const [search, setSearch] = useState('');
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Party | null>(null);
  const [toDelete, setToDelete] = useState<Party | null>(null);
  const request = useRef(0);

  const load = useCallback(async () => {
    const ticket = ++request.current;
    try {
      const reply = await api.parties.getAll(search, PARTY_TABS[tab].partyType);
      if (ticket === request.current) setParties(reply);
    } finally {
      if (ticket === request.current) setLoading(false);
    }
  }, [search, tab]);

  useEffect(() => {
    void load();
  }, [load]);
  useEffect(() => () => void (request.current += 1), []);

  const openDialog = (party: Party | null) => {
    setEditing(party);
    setDialogOpen(true);
  };

  const confirmDelete = async () => {
    if (!toDelete) return;
    await api.parties.delete(toDelete.id);
    setToDelete(null);
    await load();
  };

  return (
    <Box data-testid="parties-page">
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 1 }}>
        Parties
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        {PARTY_TABS.map((t) => (
          <Tab key={t.label} label={t.label} />
        ))}
      </Tabs>
      <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', mb: 2 }}>
        <SearchField
          label="Search parties"
          value={search}
          onChange={setSearch}
          placeholder="Search by name, phone, or GSTIN..."
          debounceMs={300}
        />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => openDialog(null)}>
          Add Party
        </Button>
      </Box>
      <TableContainer component={Paper} variant="outlined">
        <Table size="small" data-testid="parties-table">
          <TableHead>
            <TableRow>
              <TableCell>Name</TableCell>
              <TableCell>Phone</TableCell>
              <TableCell>Email</TableCell>
              <TableCell>GSTIN</TableCell>
              <TableCell>Type</TableCell>
              <TableCell align="right">{`Balance (${currency})`}</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            <ListNotice loading={loading} empty={parties.length === 0} columns={7} emptyText="No parties found" />
            {!loading &&
              parties.map((party) => (
                <TableRow
                  key={party.id}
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
                  <RowActions onEdit={() => openDialog(party)} onDelete={() => setToDelete(party)} />
                </TableRow>
              ))}
          </TableBody>
        </Table>
      </TableContainer>
      <PartyDialog open={dialogOpen} party={editing} onClose={() => setDialogOpen(false)} onSaved={() => void load()} />
      <DeleteConfirm
        title="Delete Party"
        name={toDelete?.name ?? null}
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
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
