// The floor: every table as a card in its status colour with the running figures
// of its open order; a card opens the order on that table. Each load brings the
// stored statuses into line with the open orders.

import { useCallback, useEffect, useRef, useState } from 'react';
import AddIcon from '@mui/icons-material/Add';
import PeopleIcon from '@mui/icons-material/People';
import TableRestaurantIcon from '@mui/icons-material/TableRestaurant';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import ButtonBase from '@mui/material/ButtonBase';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { prefilledField } from '../shell/prefilled';
import { ReadFailure } from '../shell/ReadFailure';
import { RefusalNote } from '../shell/widgets';
import {
  canCreateTable,
  createTableData,
  emptyTableForm,
  floorState,
  selectedFloorIndex,
  statusCounts,
  statusLook,
  statusText,
  runningBillText,
  tablesOnFloor,
  tallyRows,
  type FloorState,
  type NewTableForm,
  type TableTallies,
} from './floorRules';
import { useRestaurantOrders } from './orderContext';
import type { RestaurantTable, TableOrder } from '../shell/records';
import { useOrdersChanged } from './screenHooks';

/** Words a screen reader says but the card does not show. */
const visuallyHidden = {
  position: 'absolute',
  width: '1px',
  height: '1px',
  overflow: 'hidden',
  clip: 'rect(0 0 0 0)',
  whiteSpace: 'nowrap',
} as const;

const emptyFloor: FloorState = { tables: [], tallies: new Map(), floors: [], writes: [] };

function TallyGrid({ tallies, barEnabled, colour }: { tallies: TableTallies; barEnabled: boolean; colour: string }) {
  const cell = { fontSize: 11, fontWeight: 700 } as const;
  const head = { fontSize: 9, color: 'text.secondary' } as const;
  return (
    <Box sx={{ display: 'grid', gridTemplateColumns: '2.2rem 1fr 1fr 1.9fr', columnGap: 0.5, alignItems: 'baseline' }} data-testid="tally">
      <span />
      <Typography sx={head}>items</Typography>
      <Typography sx={head}>plates</Typography>
      <Typography sx={{ ...head, textAlign: 'right' }}>bill</Typography>
      {tallyRows(tallies, barEnabled).map((row) => (
        <Box key={row.label || 'all'} sx={{ display: 'contents' }} data-testid="tally-row">
          <Typography sx={cell}>{row.label}</Typography>
          <Typography sx={cell}>{row.items}</Typography>
          <Typography sx={cell}>{row.plates}</Typography>
          <Typography sx={{ ...cell, textAlign: 'right', color: colour }}>{row.bill}</Typography>
        </Box>
      ))}
    </Box>
  );
}

function TableCard({
  table,
  tallies,
  barEnabled,
  onOpen,
}: {
  table: RestaurantTable;
  tallies: TableTallies | undefined;
  barEnabled: boolean;
  onOpen: () => void;
}) {
  const look = statusLook(table.status);
  const ink = statusText(look, useTheme().palette.mode);
  const bill = runningBillText(tallies);
  // Named by what it shows: "Table T1 4 seats Occupied bill ₹700.00"; the tally grid
  // is left out of the name, its total said instead.
  return (
    <ButtonBase onClick={onOpen} focusRipple sx={{ display: 'block', textAlign: 'left', borderRadius: 1 }} data-testid="table-card">
      <Paper
        variant="outlined"
        sx={{
          height: 116,
          p: 1,
          border: `2px solid ${look.colour}`,
          transition: 'transform 0.2s, box-shadow 0.2s',
          '&:hover': { transform: 'translateY(-2px)', boxShadow: 4 },
        }}
      >
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5, mb: 0.5 }}>
          <TableRestaurantIcon sx={{ fontSize: 24, color: look.colour }} />
          <Box component="span" sx={visuallyHidden}>
            Table{' '}
          </Box>
          <Typography noWrap sx={{ fontWeight: 700, flexShrink: 1, minWidth: 0 }} data-testid="table-name">
            {table.name}
          </Typography>
          <PeopleIcon sx={{ fontSize: 14, ml: 0.5, color: 'text.secondary' }} />
          <Typography variant="caption" color="text.secondary" data-testid="table-seats">
            {table.capacity}
          </Typography>
          <Box component="span" sx={visuallyHidden}>
            {' '}
            seats{' '}
          </Box>
          <Box sx={{ flexGrow: 1 }} />
          {look.label && (
            <Chip
              label={look.label}
              size="small"
              data-testid="table-status"
              sx={{
                height: 20,
                fontSize: 10,
                fontWeight: 700,
                color: ink,
                bgcolor: `${look.colour}20`,
              }}
            />
          )}
        </Box>
        <Divider />
        <Box sx={{ minHeight: 40, pt: 0.5 }}>
          {tallies ? (
            <>
              <Box component="span" sx={visuallyHidden}>
                {` bill ${bill}`}
              </Box>
              <Box aria-hidden>
                <TallyGrid tallies={tallies} barEnabled={barEnabled} colour={ink} />
              </Box>
            </>
          ) : (
            <Typography sx={{ fontSize: 11, color: 'text.secondary' }}>Nothing running</Typography>
          )}
        </Box>
      </Paper>
    </ButtonBase>
  );
}

/** A header tally in its status's colours, its text in the theme's readable shade. */
function CountChip({ status, label, testId }: { status: string; label: string; testId: string }) {
  const look = statusLook(status);
  const ink = statusText(look, useTheme().palette.mode);
  return <Chip size="small" variant="outlined" label={label} data-testid={testId} sx={{ color: ink, borderColor: look.colour }} />;
}

function NewTableDialog({
  open,
  form,
  onChange,
  onCancel,
  onCreated,
}: {
  open: boolean;
  form: NewTableForm;
  onChange: (form: NewTableForm) => void;
  onCancel: () => void;
  onCreated: () => void;
}) {
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState('');
  const create = async () => {
    const data = createTableData(form);
    if (!data || busy) return;
    setBusy(true);
    setRefusal('');
    try {
      await api.tables.create(data);
      onCreated();
    } catch (reason) {
      // A refused name leaves the dialog open with what was typed, and says why.
      setRefusal(rejectionText(reason, 'Could not add that table.'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open={open} onClose={onCancel} maxWidth="xs" fullWidth>
      <DialogTitle>Add Table</DialogTitle>
      <DialogContent>
        <Box
          component="form"
          onSubmit={(event) => {
            event.preventDefault();
            void create();
          }}
          sx={{ display: 'flex', flexDirection: 'column', gap: 2, pt: 1 }}
        >
          <TextField label="Table Name" value={form.name} autoFocus onChange={(e) => onChange({ ...form, name: e.target.value })} />
          <TextField
            label="Capacity"
            type="number"
            value={form.capacity}
            onChange={(e) => onChange({ ...form, capacity: e.target.value })}
            {...prefilledField}
          />
          <TextField label="Floor" value={form.floor} onChange={(e) => onChange({ ...form, floor: e.target.value })} />
          <button type="submit" hidden />
        </Box>
      </DialogContent>
      <RefusalNote text={refusal} />
      <DialogActions>
        <Button onClick={onCancel}>Cancel</Button>
        <Button variant="contained" disabled={!canCreateTable(form) || busy} onClick={() => void create()}>
          Create
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export function TablesPage() {
  const { settings } = useAppSettings();
  const barEnabled = settings.bar_enabled === 'true';
  const { open } = useRestaurantOrders();
  const [floor, setFloor] = useState<FloorState>(emptyFloor);
  const [heldFloor, setHeldFloor] = useState(0);
  const [form, setForm] = useState<NewTableForm>(emptyTableForm);
  const [adding, setAdding] = useState(false);
  const [loadFailure, setLoadFailure] = useState('');
  const mounted = useRef(true);

  const load = useCallback(async () => {
    let listed: RestaurantTable[];
    let openOrders: TableOrder[];
    try {
      const [tables, orders] = await Promise.all([api.tables.getAll(), api.tableOrders.getOpen()]);
      listed = (tables as RestaurantTable[] | null) ?? [];
      openOrders = (orders as TableOrder[] | null) ?? [];
    } catch (reason) {
      // A failed read leaves the floor as it was and says so: never an empty floor.
      if (mounted.current) setLoadFailure(rejectionText(reason, 'Could not read the tables.'));
      return;
    }
    const state = floorState(listed, openOrders, barEnabled);
    if (mounted.current) {
      setFloor(state);
      setLoadFailure('');
    }
    await Promise.allSettled(state.writes.map((w) => api.tables.updateStatus(w.id, w.status)));
  }, [barEnabled]);

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);
  useOrdersChanged(useCallback(() => void load(), [load]));

  const counts = statusCounts(floor.tables);
  const shown = tablesOnFloor(floor.tables, floor.floors, heldFloor);

  return (
    <Box>
      <Box sx={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 1, mb: 2 }}>
        <Typography variant="h5" component="h1" sx={{ fontWeight: 600, flexGrow: 1 }}>
          Tables
        </Typography>
        <CountChip status="vacant" label={`${counts.vacant} Available`} testId="count-available" />
        <CountChip status="occupied" label={`${counts.occupied} Occupied`} testId="count-occupied" />
        <Button size="small" variant="contained" onClick={() => open(null)}>
          Take order (F2)
        </Button>
        <Button size="small" variant="outlined" startIcon={<AddIcon />} onClick={() => setAdding(true)}>
          Add Table
        </Button>
      </Box>
      {loadFailure && <ReadFailure text={loadFailure} onRetry={() => void load()} testId="tables-read-failure" />}
      {floor.floors.length >= 2 && (
        <Tabs
          value={selectedFloorIndex(floor.floors, heldFloor)}
          onChange={(_, value: number) => setHeldFloor(value)}
          sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}
          variant="scrollable"
        >
          {floor.floors.map((name) => (
            <Tab key={name} label={name} />
          ))}
        </Tabs>
      )}
      <Box sx={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(170px, 1fr))', gap: 2 }}>
        {shown.map((table) => (
          <TableCard
            key={table.id}
            table={table}
            tallies={floor.tallies.get(table.id)}
            barEnabled={barEnabled}
            onOpen={() => open(table.id)}
          />
        ))}
      </Box>
      <NewTableDialog
        open={adding}
        form={form}
        onChange={setForm}
        onCancel={() => setAdding(false)}
        onCreated={() => {
          setAdding(false);
          setForm(emptyTableForm);
          void load();
        }}
      />
    </Box>
  );
}
