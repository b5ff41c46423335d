// The Stock Levels tab: figures over the chosen list, the All/Low/Out choice, a search,
// and the levels as cards or as a table, drawn only where in view and fetched a page at
// a time as they scroll (the choice and the search are the back end's).

import { useEffect, useMemo, useRef, useState } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import LinearProgress from '@mui/material/LinearProgress';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import useMediaQuery from '@mui/material/useMediaQuery';
import { useTheme } from '@mui/material/styles';
import EditIcon from '@mui/icons-material/Edit';
import GridViewIcon from '@mui/icons-material/GridView';
import QrCodeIcon from '@mui/icons-material/QrCode';
import TableRowsIcon from '@mui/icons-material/TableRows';
import TuneIcon from '@mui/icons-material/Tune';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { formatAmount, formatQuantity } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { accentFor, nameCellSx } from '../shell/theme';
import { useWindowedRows, type WindowedRows } from '../shell/useWindowedRows';
import { FigureCard, FigureRow } from './FigureCard';
import { STOCK_STATUS, fillLevel, levelNarrowing, stockStatus, type LevelChoice, type SummaryFigures } from './inventoryRules';
import { useReloadOn, type LevelActions } from './levelTabs';
import { ListError, TableNotice } from '../shell/ListStates';
import { wholeNumber } from './numbers';
import type { StockLevel } from '../shell/records';
import { PendingRow, SpacerRow, VirtualTableContainer, useVirtualRows } from '../shell/VirtualRows';

const SCROLL_HEIGHT = 'calc(100vh - 360px)';

function StatusChip({ level }: { level: StockLevel }) {
  const status = STOCK_STATUS[stockStatus(level)];
  return <Chip size="small" label={status.chip} color={status.color} variant={status.variant} data-testid="status-chip" />;
}

function FillBar({ level }: { level: StockLevel }) {
  const status = STOCK_STATUS[stockStatus(level)];
  return (
    <LinearProgress
      variant="determinate"
      value={fillLevel(level)}
      aria-label={`Stock level of ${level.name}`}
      sx={{ height: 6, borderRadius: 3, bgcolor: 'action.hover', '& .MuiLinearProgress-bar': { bgcolor: status.hex } }}
    />
  );
}

function LevelButtons({ level, actions }: { level: StockLevel; actions: LevelActions }) {
  const buttons = [
    { label: 'Edit', icon: <EditIcon fontSize="small" />, run: actions.edit },
    { label: 'Adjust Stock', icon: <TuneIcon fontSize="small" />, run: actions.adjust },
    { label: 'Print Barcode', icon: <QrCodeIcon fontSize="small" />, run: actions.printLabels },
  ];
  return (
    <Box sx={{ display: 'flex', gap: 0.5 }}>
      {buttons.map((b) => (
        <Tooltip key={b.label} title={b.label}>
          <IconButton size="small" color="primary" aria-label={b.label} onClick={() => b.run(level)}>
            {b.icon}
          </IconButton>
        </Tooltip>
      ))}
    </Box>
  );
}

function LevelCard({ level, actions, currency }: { level: StockLevel; actions: LevelActions; currency: string }) {
  const status = STOCK_STATUS[stockStatus(level)];
  return (
    <Paper
      variant="outlined"
      data-testid="level-card"
      data-product={level.name}
      sx={{ p: 1.5, borderLeft: `3px solid ${status.hex}`, display: 'flex', flexDirection: 'column', gap: 0.75, minWidth: 0 }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        <Typography noWrap sx={{ fontWeight: 600, flexGrow: 1, minWidth: 0 }}>
          {level.name}
        </Typography>
        <StatusChip level={level} />
      </Box>
      <FillBar level={level} />
      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'baseline', gap: 0.5, minWidth: 0, overflowWrap: 'anywhere' }}>
        <Typography sx={{ fontWeight: 700, color: (theme) => accentFor(theme, status.hex), minWidth: 0 }} data-testid="level-quantity">
          {formatQuantity(level.stock_quantity)}
        </Typography>
        <Typography variant="caption" color="textSecondary">
          {level.unit}
        </Typography>
        <Box sx={{ flexGrow: 1 }} />
        <Typography variant="body2" color="textSecondary">
          {currency + wholeNumber(level.stock_quantity * level.cost_price)}
        </Typography>
      </Box>
      <Typography variant="caption" color="textSecondary" noWrap>
        {[level.sku, level.category_name].filter(Boolean).join(' · ') || '\u00a0'}
      </Typography>
      <LevelButtons level={level} actions={actions} />
    </Paper>
  );
}

const CARD_HEIGHT = 190;

/** Cards in rows of `columns`; only the rows in view are drawn, and their pages fetched. */
function LevelCards({ list, actions, currency }: { list: WindowedRows<StockLevel>; actions: LevelActions; currency: string }) {
  const theme = useTheme();
  const lg = useMediaQuery(theme.breakpoints.up('lg'));
  const md = useMediaQuery(theme.breakpoints.up('md'));
  const sm = useMediaQuery(theme.breakpoints.up('sm'));
  const columns = lg ? 6 : md ? 4 : sm ? 3 : 2;
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const rowCount = Math.ceil(list.total / columns);
  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => CARD_HEIGHT,
    overscan: 4,
  });
  const rows = virtualizer.getVirtualItems();
  const firstRow = rows[0]?.index ?? 0;
  const lastRow = rows[rows.length - 1]?.index ?? 0;
  const { show, total } = list;
  useEffect(() => show(firstRow * columns, Math.min(total, (lastRow + 1) * columns) - 1), [show, total, firstRow, lastRow, columns]);
  if (list.total === 0) {
    return (
      <Typography color="textSecondary" sx={{ py: 4, textAlign: 'center' }} data-testid="empty-levels">
        No items found
      </Typography>
    );
  }
  return (
    <Box ref={scrollRef} sx={{ maxHeight: SCROLL_HEIGHT, minHeight: 240, overflow: 'auto' }} data-testid="levels-scroll">
      <Box sx={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {rows.map((row) => (
          <Box
            key={row.key}
            ref={virtualizer.measureElement}
            data-index={row.index}
            sx={{
              position: 'absolute',
              top: 0,
              left: 0,
              width: '100%',
              transform: `translateY(${row.start}px)`,
              display: 'grid',
              gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
              gap: 1.5,
              pb: 1.5,
            }}
          >
            {Array.from({ length: Math.min(columns, list.total - row.index * columns) }, (_, i) => {
              const index = row.index * columns + i;
              const level = list.rowAt(index);
              return level ? (
                <LevelCard key={level.id} level={level} actions={actions} currency={currency} />
              ) : (
                <Paper key={`pending-${index}`} variant="outlined" sx={{ height: CARD_HEIGHT - 12 }} data-testid="pending-card" />
              );
            })}
          </Box>
        ))}
      </Box>
    </Box>
  );
}

const TABLE_COLUMNS = 8;

function LevelTable({ list, actions }: { list: WindowedRows<StockLevel>; actions: LevelActions }) {
  const rows = useVirtualRows(list.total, 49);
  const first = rows.items[0]?.index ?? 0;
  const last = rows.items[rows.items.length - 1]?.index ?? 0;
  const { show } = list;
  useEffect(() => show(first, last), [show, first, last]);
  return (
    <VirtualTableContainer rows={rows} maxHeight={SCROLL_HEIGHT} testId="levels-scroll">
      <Table size="small" stickyHeader data-testid="levels-table">
        <TableHead>
          <TableRow>
            {['PRODUCT', 'SKU', 'CATEGORY', 'STOCK', 'QTY', 'COST', 'VALUE', 'ACTIONS'].map((h) => (
              <TableCell key={h} align={h === 'COST' || h === 'VALUE' ? 'right' : 'left'}>
                {h}
              </TableCell>
            ))}
          </TableRow>
        </TableHead>
        <TableBody>
          <SpacerRow height={rows.before} columns={TABLE_COLUMNS} />
          {rows.items.map((item) => {
            const level = list.rowAt(item.index);
            if (!level)
              return <PendingRow key={`pending-${item.index}`} index={item.index} measure={rows.measure} columns={TABLE_COLUMNS} />;
            const status = STOCK_STATUS[stockStatus(level)];
            return (
              <TableRow key={level.id} ref={rows.measure} data-index={item.index} data-testid="level-row" data-product={level.name}>
                <TableCell sx={{ ...nameCellSx, fontWeight: 500 }}>{level.name}</TableCell>
                <TableCell>{level.sku || '—'}</TableCell>
                <TableCell>{level.category_name ? <Chip size="small" variant="outlined" label={level.category_name} /> : '—'}</TableCell>
                <TableCell sx={{ minWidth: 140 }}>
                  <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
                    <Box sx={{ flexGrow: 1 }}>
                      <FillBar level={level} />
                    </Box>
                    <StatusChip level={level} />
                  </Box>
                </TableCell>
                <TableCell
                  sx={{ color: (theme) => accentFor(theme, status.hex), fontWeight: 600 }}
                >{`${formatQuantity(level.stock_quantity)} ${level.unit}`}</TableCell>
                <TableCell align="right">{formatAmount(level.cost_price)}</TableCell>
                <TableCell align="right">{formatAmount(level.stock_quantity * level.cost_price)}</TableCell>
                <TableCell>
                  <LevelButtons level={level} actions={actions} />
                </TableCell>
              </TableRow>
            );
          })}
          <SpacerRow height={rows.after} columns={TABLE_COLUMNS} />
        </TableBody>
      </Table>
    </VirtualTableContainer>
  );
}

export interface StockLevelsTabProps {
  figures: SummaryFigures;
  choice: LevelChoice;
  onChoice: (choice: LevelChoice) => void;
  actions: LevelActions;
  /** Changes after each write the screen made, so the held pages are fetched again. */
  version: number;
}

export function StockLevelsTab({ figures, choice, onChoice, actions, version }: StockLevelsTabProps) {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [search, setSearch] = useState('');
  const [view, setView] = useState<'cards' | 'table'>('cards');
  const source = useMemo(() => {
    const { lowStockOnly, ...narrowing } = levelNarrowing(choice, search);
    return {
      key: JSON.stringify([lowStockOnly, narrowing]),
      page: (limit: number, offset: number) => api.inventory.getLevels(lowStockOnly, limit, offset, narrowing),
      count: () => api.inventory.countLevels(lowStockOnly, narrowing),
    };
  }, [choice, search]);
  const list = useWindowedRows<StockLevel>(source);
  useReloadOn(version, list.reload);

  return (
    <Box>
      <FigureRow>
        <FigureCard label="Total Items" value={String(figures.total)} colour="#1565C0" testId="figure-total" />
        <FigureCard label="Healthy" value={String(figures.healthy)} colour="#2E7D32" testId="figure-healthy" />
        <FigureCard label="Low Stock" value={String(figures.low)} colour="#E65100" testId="figure-low" />
        <FigureCard label="Out of Stock" value={String(figures.out)} colour="#C62828" testId="figure-out" />
        <FigureCard label="Cost Value" value={currency + wholeNumber(figures.costValue)} colour="#6A1B9A" testId="figure-cost" />
        <FigureCard label="Retail Value" value={currency + wholeNumber(figures.retailValue)} colour="#00695C" testId="figure-retail" />
      </FigureRow>
      <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', mb: 2, flexWrap: 'wrap' }}>
        <ToggleButtonGroup
          size="small"
          exclusive
          value={choice}
          onChange={(_, value: LevelChoice | null) => {
            if (value) onChoice(value);
          }}
        >
          <ToggleButton value="all">{`All (${figures.total})`}</ToggleButton>
          <ToggleButton value="low">{`Low (${figures.low})`}</ToggleButton>
          <ToggleButton value="out">{`Out (${figures.out})`}</ToggleButton>
        </ToggleButtonGroup>
        <SearchField label="Search stock levels" value={search} onChange={setSearch} />
        <Box sx={{ flexGrow: 1 }} />
        <ToggleButtonGroup
          size="small"
          exclusive
          value={view}
          onChange={(_, value: 'cards' | 'table' | null) => {
            if (value) setView(value);
          }}
        >
          <ToggleButton value="cards" aria-label="Card view">
            <GridViewIcon fontSize="small" />
          </ToggleButton>
          <ToggleButton value="table" aria-label="Table view">
            <TableRowsIcon fontSize="small" />
          </ToggleButton>
        </ToggleButtonGroup>
      </Box>
      {list.loading ? (
        <Table>
          <TableBody>
            <TableNotice columns={1} text="Loading..." />
          </TableBody>
        </Table>
      ) : view === 'cards' ? (
        <LevelCards list={list} actions={actions} currency={currency} />
      ) : (
        <LevelTable list={list} actions={actions} />
      )}
      <ListError text={list.error} />
    </Box>
  );
}
