// The Low Stock tab: what is at or below its threshold, the emptiest first, with the
// shortage and what reordering it would cost; the rows are fetched a page at a time in
// that order as the table scrolls.

import { useEffect } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Tooltip from '@mui/material/Tooltip';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { formatAmount, formatQuantity } from '../shell/format';
import { nameCellSx, toneTextFor } from '../shell/theme';
import { useWindowedRows } from '../shell/useWindowedRows';
import { FigureCard, FigureRow } from './FigureCard';
import { shortage, stockStatus, type SummaryFigures } from './inventoryRules';
import { useReloadOn } from './levelTabs';
import { ListError, ListNotice } from '../shell/ListStates';
import { wholeNumber } from './numbers';
import type { StockLevel } from '../shell/records';
import { PendingRow, SpacerRow, VirtualTableContainer, useVirtualRows } from '../shell/VirtualRows';

const COLUMNS = 9;

const source = {
  key: 'low stock, emptiest first',
  page: (limit: number, offset: number) => api.inventory.getLowStock(limit, offset, true),
  count: () => api.inventory.countLevels(true),
};

export function LowStockTab({
  figures,
  onAdjust,
  version,
}: {
  figures: SummaryFigures;
  onAdjust: (level: StockLevel) => void;
  /** Changes after each write the screen made, so the held pages are fetched again. */
  version: number;
}) {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const list = useWindowedRows<StockLevel>(source);
  const { loading, show } = list;
  useReloadOn(version, list.reload);
  const virtual = useVirtualRows(list.total, 49);
  const first = virtual.items[0]?.index ?? 0;
  const last = virtual.items[virtual.items.length - 1]?.index ?? 0;
  useEffect(() => show(first, last), [show, first, last]);

  return (
    <Box>
      <FigureRow>
        <FigureCard label="Low Stock Items" value={String(figures.low)} colour="#E65100" testId="figure-low" />
        <FigureCard label="Out of Stock" value={String(figures.out)} colour="#C62828" testId="figure-out" />
        <FigureCard
          label="Est. Reorder Value"
          value={currency + wholeNumber(figures.reorderValue)}
          colour="#6A1B9A"
          testId="figure-reorder"
        />
      </FigureRow>
      <VirtualTableContainer rows={virtual} maxHeight="calc(100vh - 330px)" testId="low-scroll">
        <Table size="small" stickyHeader data-testid="low-table">
          <TableHead>
            <TableRow>
              <TableCell>Product</TableCell>
              <TableCell>SKU</TableCell>
              <TableCell>Category</TableCell>
              <TableCell>Current Qty</TableCell>
              <TableCell align="right">Reorder Level</TableCell>
              <TableCell>Shortage</TableCell>
              <TableCell align="right">{`Unit Cost (${currency})`}</TableCell>
              <TableCell align="right">{`Reorder Cost (${currency})`}</TableCell>
              <TableCell>Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            <ListNotice loading={loading} empty={list.total === 0} columns={COLUMNS} emptyText="All items are well stocked" />
            <SpacerRow height={virtual.before} columns={COLUMNS} />
            {!loading &&
              virtual.items.map((item) => {
                const level = list.rowAt(item.index);
                if (!level)
                  return <PendingRow key={`pending-${item.index}`} index={item.index} measure={virtual.measure} columns={COLUMNS} />;
                const out = stockStatus(level) === 'out';
                const short = shortage(level);
                return (
                  <TableRow
                    key={level.id}
                    ref={virtual.measure}
                    data-index={item.index}
                    data-testid="low-row"
                    data-product={level.name}
                    sx={{ bgcolor: out ? 'rgba(198, 40, 40, 0.04)' : 'rgba(230, 81, 0, 0.04)' }}
                  >
                    <TableCell sx={{ ...nameCellSx, fontWeight: 500 }}>{level.name}</TableCell>
                    <TableCell>{level.sku || '—'}</TableCell>
                    <TableCell>{level.category_name || '—'}</TableCell>
                    <TableCell sx={{ color: (theme) => toneTextFor(theme, out ? 'error' : 'warning'), fontWeight: 600 }}>
                      {`${formatQuantity(level.stock_quantity)} ${level.unit}`}
                    </TableCell>
                    <TableCell align="right">{formatQuantity(level.low_stock_threshold)}</TableCell>
                    <TableCell>
                      <Chip size="small" color={out ? 'error' : 'warning'} label={`-${formatQuantity(short)}`} data-testid="shortage" />
                    </TableCell>
                    <TableCell align="right">{formatAmount(level.cost_price)}</TableCell>
                    <TableCell align="right" data-testid="reorder-cost">
                      {formatAmount(short * level.cost_price)}
                    </TableCell>
                    <TableCell sx={{ whiteSpace: 'nowrap' }}>
                      <Button size="small" onClick={() => onAdjust(level)}>
                        Adjust Stock
                      </Button>
                      <Tooltip title="Create Purchase Order (coming soon)">
                        <span>
                          <Button size="small" disabled aria-label="Create Purchase Order (coming soon)">
                            Order
                          </Button>
                        </span>
                      </Tooltip>
                    </TableCell>
                  </TableRow>
                );
              })}
            <SpacerRow height={virtual.after} columns={COLUMNS} />
          </TableBody>
        </Table>
      </VirtualTableContainer>
      <ListError text={list.error} />
    </Box>
  );
}
