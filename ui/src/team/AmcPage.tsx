// The maintenance contracts page: summary cards, a filterable table with each contract's
// base, current-year and total value, the year-by-year breakdown of escalating contracts,
// and the dialog to add or edit one. Statuses and "expiring soon" marks are worked out
// from the dates against today's local date at each drawing.
import { Fragment, useCallback, useEffect, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Collapse from '@mui/material/Collapse';
import IconButton from '@mui/material/IconButton';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import AssignmentIcon from '@mui/icons-material/Assignment';
import CheckCircleOutlinedIcon from '@mui/icons-material/CheckCircleOutlined';
import HighlightOffIcon from '@mui/icons-material/HighlightOff';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import KeyboardArrowUpIcon from '@mui/icons-material/KeyboardArrowUp';
import TrendingUpIcon from '@mui/icons-material/TrendingUp';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { actionsAtTheEdgeSx, toneTextFor } from '../shell/theme';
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
import { SearchField } from '../shell/SearchField';
import { ListPage, useListEditing } from '../shell/ListPage';
import { TableNotice } from '../shell/ListStates';
import { RowActions, SingleChoice, SummaryCards } from '../shell/widgets';

const COLUMNS = 12;
/** A colour laid over a ground as an image, so the ground below still shows through it. */
const tint = (colour: string) => `linear-gradient(${colour}, ${colour})`;
const statusColors = { active: 'success', upcoming: 'warning', expired: 'error' } as const;

export function AmcPage() {
  const { settings } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const [contracts, setContracts] = useState<AmcContract[]>([]);
  const [loading, setLoading] = useState(true);
  const [filter, setFilter] = useState<StatusFilter>('all');
  const [search, setSearch] = useState('');
  const editor = useListEditing<AmcContract>();
  const { toDelete } = editor;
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
    editor.cancelDelete();
    await load();
  };

  const money = { typography: 'mono', fontWeight: 600 };

  return (
    <ListPage
      title="AMC - Annual Maintenance Contracts"
      above={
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
      }
      filters={
        <>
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
          <SearchField label="Search..." value={search} onChange={setSearch} placeholder="Search..." debounceMs={0} />
        </>
      }
      toolbarGap={1.5}
      addLabel="Add AMC"
      onAdd={() => editor.openDialog(null)}
      columns={[
        { label: '', width: 40 },
        'Party Name',
        'Product / Service',
        'Contact',
        'Start Date',
        'End Date',
        [`Base Amount (${symbol})`, 'right'],
        [`Current Year (${symbol})`, 'right'],
        ['Escalation', 'center'],
        [`Total Value (${symbol})`, 'right'],
        ['Status', 'center'],
        ['Actions', 'center'],
      ]}
      table={{ sx: { ...actionsAtTheEdgeSx, '& th, & td': { px: 1 } } }}
      below={
        <Typography variant="caption" color="text.secondary" component="div" sx={{ mt: 1 }} data-testid="amc-caption">
          {countCaption(shown.length, 'contract')}
        </Typography>
      }
      dialog={
        <AmcDialog
          open={editor.dialogOpen}
          amc={editor.editing}
          onClose={editor.closeDialog}
          onSaved={() => void load()}
          currencySymbol={symbol}
        />
      }
      confirm={{
        title: 'Delete AMC',
        name: toDelete?.party_name ?? null,
        action: 'delete the contract for',
        onConfirm: () => void confirmDelete(),
        onCancel: editor.cancelDelete,
      }}
    >
      {loading && contracts.length === 0 ? (
        <TableNotice columns={COLUMNS} loading loadingLabel="Loading contracts" text="" />
      ) : shown.length === 0 ? (
        <TableNotice columns={COLUMNS} icon={AssignmentIcon} text="No contracts found" />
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
                // The tint lies over each cell's own ground, the actions cell that stays at the edge among them.
                sx={soon ? { '& > td': { backgroundImage: (theme) => tint(alpha(theme.palette.warning.main, 0.08)) } } : undefined}
              >
                <TableCell>
                  {c.escalation_enabled && (
                    <IconButton size="small" aria-label={expanded ? 'Hide breakdown' : 'Show breakdown'} onClick={() => toggleOpen(c.id)}>
                      {expanded ? <KeyboardArrowUpIcon /> : <KeyboardArrowDownIcon />}
                    </IconButton>
                  )}
                </TableCell>
                <TableCell sx={{ fontWeight: 500 }}>{c.party_name}</TableCell>
                <TableCell>{c.product_service_name}</TableCell>
                <TableCell sx={{ typography: c.contact_number ? 'mono' : undefined }}>{c.contact_number || '—'}</TableCell>
                <TableCell sx={{ whiteSpace: 'nowrap' }}>{c.start_date}</TableCell>
                <TableCell sx={{ whiteSpace: 'nowrap' }}>
                  {c.end_date}
                  {soon && (
                    <Typography variant="caption" component="div" sx={{ color: (theme) => toneTextFor(theme, 'warning'), fontWeight: 600 }}>
                      Expiring soon
                    </Typography>
                  )}
                </TableCell>
                <TableCell align="right" sx={money}>
                  {formatIndianAmount(c.amount)}
                </TableCell>
                <TableCell align="right" sx={money}>
                  {c.escalation_enabled ? formatIndianAmount(currentYearAmount(c.amount, c.escalation_rate, c.start_date, now)) : '—'}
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
                  <Chip size="small" label={status} color={statusColors[status]} variant={status === 'active' ? 'filled' : 'outlined'} />
                </TableCell>
                <RowActions onEdit={() => editor.openDialog(c)} onDelete={() => editor.askDelete(c)} />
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
    </ListPage>
  );
}
