// The maintenance contracts page: summary cards, a filterable table with each contract's
// base, current-year and total value, the year-by-year breakdown of escalating contracts,
// and the dialog to add or edit one. Statuses and "expiring soon" marks are worked out
// from the dates against today's local date at each drawing.
import { Fragment, useCallback, useEffect, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Collapse from '@mui/material/Collapse';
import IconButton from '@mui/material/IconButton';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import AssignmentIcon from '@mui/icons-material/Assignment';
import CheckCircleOutlinedIcon from '@mui/icons-material/CheckCircleOutlined';
import HighlightOffIcon from '@mui/icons-material/HighlightOff';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import KeyboardArrowUpIcon from '@mui/icons-material/KeyboardArrowUp';
import TrendingUpIcon from '@mui/icons-material/TrendingUp';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { AmcDialog } from './AmcDialog';
import {
  breakdownHeading,
  contractStatus,
  contractValue,
  currentYearAmount,
  escalationLabel,
  filterContracts,
  formatIndianAmount,
  isExpiringSoon,
  summarise,
  totalContractValue,
  yearlyBreakdown,
  type AmcContract,
  type StatusFilter,
} from './amcRules';
import { BreakdownTable } from './BreakdownTable';
import { countCaption, localDateText } from './dates';
import { monospace, RowActions, SearchBox, SingleChoice, SummaryCards } from './widgets';

const COLUMNS = 12;
const statusColors = { active: 'success', upcoming: 'warning', expired: 'error' } as const;

export function AmcPage() {
  const { settings } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const [contracts, setContracts] = useState<AmcContract[]>([]);
  const [loading, setLoading] = useState(true);
  const [filter, setFilter] = useState<StatusFilter>('all');
  const [search, setSearch] = useState('');
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<AmcContract | null>(null);
  const [toDelete, setToDelete] = useState<AmcContract | null>(null);
  const [open, setOpen] = useState<ReadonlySet<number>>(new Set());

  // A failing load leaves the list as it was.
  const load = useCallback(async () => {
    try {
      const reply = await api.amc.getAll();
      setContracts(reply);
    } catch {
      // nothing shown
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const now = new Date();
  const today = localDateText(now);
  const summary = summarise(contracts, today);
  const shown = useMemo(() => filterContracts(contracts, filter, search, today), [contracts, filter, search, today]);

  const toggleOpen = (id: number) =>
    setOpen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const confirmDelete = async () => {
    if (!toDelete) return;
    try {
      await api.amc.delete(toDelete.id);
    } catch {
      return;
    }
    setToDelete(null);
    await load();
  };

  const money = { fontFamily: monospace, fontWeight: 600 };

  return (
    <Box>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 2 }}>
        AMC - Annual Maintenance Contracts
      </Typography>

      <SummaryCards
        minWidth={170}
        cards={[
          { label: 'Total Contracts', value: summary.total, color: '#1565C0', icon: AssignmentIcon },
          { label: 'Active', value: summary.active, color: '#2E7D32', icon: CheckCircleOutlinedIcon },
          { label: 'Expiring Soon', value: summary.expiringSoon, color: '#E65100', icon: WarningAmberIcon },
          { label: 'Expired', value: summary.expired, color: '#C62828', icon: HighlightOffIcon },
          {
            label: 'Total Contract Value',
            value: `${symbol} ${formatIndianAmount(summary.activeValue)}`,
            color: '#6A1B9A',
            icon: TrendingUpIcon,
          },
        ]}
      />

      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1.5, mb: 2 }}>
        <SingleChoice
          label="Status filter"
          value={filter}
          onChange={setFilter}
          options={[
            { value: 'all', label: `All (${summary.total})` },
            { value: 'active', label: `Active (${summary.active})` },
            { value: 'upcoming', label: `Upcoming (${summary.upcoming})` },
            { value: 'expired', label: `Expired (${summary.expired})` },
          ]}
        />
        <SearchBox value={search} onChange={setSearch} placeholder="Search..." />
        <Box sx={{ flexGrow: 1 }} />
        <Button
          variant="contained"
          startIcon={<AddIcon />}
          onClick={() => {
            setEditing(null);
            setDialogOpen(true);
          }}
        >
          Add AMC
        </Button>
      </Box>

      <TableContainer component={Paper} variant="outlined">
        <Table size="small" sx={{ '& th, & td': { px: 1 } }}>
          <TableHead>
            <TableRow>
              <TableCell sx={{ width: 40 }} />
              <TableCell>Party Name</TableCell>
              <TableCell>Product / Service</TableCell>
              <TableCell>Contact</TableCell>
              <TableCell>Start Date</TableCell>
              <TableCell>End Date</TableCell>
              <TableCell align="right">Base Amount ({symbol})</TableCell>
              <TableCell align="right">Current Year ({symbol})</TableCell>
              <TableCell align="center">Escalation</TableCell>
              <TableCell align="right">Total Value ({symbol})</TableCell>
              <TableCell align="center">Status</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {loading && contracts.length === 0 ? (
              <TableRow>
                <TableCell colSpan={COLUMNS} align="center" sx={{ py: 4 }}>
                  <CircularProgress size={28} aria-label="Loading contracts" />
                </TableCell>
              </TableRow>
            ) : shown.length === 0 ? (
              <TableRow>
                <TableCell colSpan={COLUMNS} align="center" sx={{ py: 4 }}>
                  <AssignmentIcon sx={{ fontSize: 48, color: 'action.disabled' }} />
                  <Typography color="text.secondary">No contracts found</Typography>
                </TableCell>
              </TableRow>
            ) : (
              shown.map((c) => {
                const status = contractStatus(c, today);
                const soon = isExpiringSoon(c, today);
                const expanded = open.has(c.id);
                return (
                  <Fragment key={c.id}>
                    <TableRow
                      data-contract={c.product_service_name}
                      data-expiring={soon ? 'true' : 'false'}
                      sx={soon ? { bgcolor: (theme) => alpha(theme.palette.warning.main, 0.08) } : undefined}
                    >
                      <TableCell>
                        {c.escalation_enabled && (
                          <IconButton
                            size="small"
                            aria-label={expanded ? 'Hide breakdown' : 'Show breakdown'}
                            onClick={() => toggleOpen(c.id)}
                          >
                            {expanded ? <KeyboardArrowUpIcon /> : <KeyboardArrowDownIcon />}
                          </IconButton>
                        )}
                      </TableCell>
                      <TableCell sx={{ fontWeight: 500 }}>{c.party_name}</TableCell>
                      <TableCell>{c.product_service_name}</TableCell>
                      <TableCell sx={{ fontFamily: c.contact_number ? monospace : undefined }}>
                        {c.contact_number || '—'}
                      </TableCell>
                      <TableCell sx={{ whiteSpace: 'nowrap' }}>{c.start_date}</TableCell>
                      <TableCell sx={{ whiteSpace: 'nowrap' }}>
                        {c.end_date}
                        {soon && (
                          <Typography variant="caption" component="div" sx={{ color: 'warning.main', fontWeight: 600 }}>
                            Expiring soon
                          </Typography>
                        )}
                      </TableCell>
                      <TableCell align="right" sx={money}>
                        {formatIndianAmount(c.amount)}
                      </TableCell>
                      <TableCell align="right" sx={money}>
                        {c.escalation_enabled
                          ? formatIndianAmount(currentYearAmount(c.amount, c.escalation_rate, c.start_date, now))
                          : '—'}
                      </TableCell>
                      <TableCell align="center">
                        {c.escalation_enabled ? (
                          <Chip size="small" variant="outlined" color="info" label={escalationLabel(c.escalation_rate)} />
                        ) : (
                          '—'
                        )}
                      </TableCell>
                      <TableCell align="right" sx={money} data-testid="total-value">
                        {formatIndianAmount(contractValue(c))}
                      </TableCell>
                      <TableCell align="center">
                        <Chip
                          size="small"
                          label={status}
                          color={statusColors[status]}
                          variant={status === 'active' ? 'filled' : 'outlined'}
                        />
                      </TableCell>
                      <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
                        <RowActions
                          onEdit={() => {
                            setEditing(c);
                            setDialogOpen(true);
                          }}
                          onDelete={() => setToDelete(c)}
                        />
                      </TableCell>
                    </TableRow>
                    {c.escalation_enabled && (
                      <TableRow>
                        <TableCell colSpan={COLUMNS} sx={{ py: 0, borderBottom: expanded ? undefined : 'none' }}>
                          <Collapse in={expanded} unmountOnExit>
                            <Box sx={{ py: 2 }} data-testid="contract-breakdown">
                              <Typography variant="subtitle2" sx={{ mb: 1 }}>
                                {breakdownHeading(c.escalation_rate, c.contract_years)}
                              </Typography>
                              <Box sx={{ maxWidth: 700 }}>
                                <BreakdownTable
                                  rows={yearlyBreakdown(c.amount, c.escalation_rate, c.start_date, c.contract_years)}
                                  total={totalContractValue(c.amount, c.escalation_rate, c.contract_years)}
                                  currencySymbol={symbol}
                                />
                              </Box>
                            </Box>
                          </Collapse>
                        </TableCell>
                      </TableRow>
                    )}
                  </Fragment>
                );
              })
            )}
          </TableBody>
        </Table>
      </TableContainer>
      <Typography variant="caption" color="text.secondary" component="div" sx={{ mt: 1 }} data-testid="amc-caption">
        {countCaption(shown.length, 'contract')}
      </Typography>

      <AmcDialog
        open={dialogOpen}
        amc={editing}
        onClose={() => setDialogOpen(false)}
        onSaved={() => void load()}
        currencySymbol={symbol}
      />

      <ConfirmDialog
        open={toDelete !== null}
        title="Delete AMC"
        message={`Are you sure you want to delete the contract for "${toDelete?.party_name ?? ''}"?`}
        confirmLabel="Delete"
        confirmColor="error"
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
    </Box>
  );
}
