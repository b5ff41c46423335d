// The Adjustments tab: the movement ledger with this month's figures, filters by
// type and local day, a search over the loaded rows and the CSV export of the rows
// shown.

import { useCallback, useEffect, useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import MenuItem from '@mui/material/MenuItem';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import AddIcon from '@mui/icons-material/Add';
import DownloadIcon from '@mui/icons-material/Download';
import { api } from '../shell/api';
import { downloadText } from '../shell/csv';
import { SearchField } from '../shell/SearchField';
import { DateField } from '../shell/DateField';
import { nameCellSx } from '../shell/theme';
import { FigureCard, FigureRow } from './FigureCard';
import {
  MOVEMENT_FILTERS,
  capitalise,
  csvFileName,
  monthFigures,
  movementColour,
  movementDate,
  movementsCsv,
  shownMovements,
} from './inventoryRules';
import { ListCount, ListNotice } from '../shell/ListStates';
import { signedChange, wholeNumber } from './numbers';
import type { InventoryMovement } from '../shell/records';
import { SpacerRow, VirtualTableContainer, useVirtualRows } from '../shell/VirtualRows';

const COLUMNS = 7;
export const MOVEMENT_LIMIT = 500;

/** One movement line of a ledger table (also the product page's history). */
export function MovementCells({ movement, withProduct }: { movement: InventoryMovement; withProduct: boolean }) {
  const change = movement.quantity_change;
  return (
    <>
      <TableCell sx={{ whiteSpace: 'nowrap' }}>{movementDate(movement.created_at)}</TableCell>
      {withProduct && <TableCell sx={{ ...nameCellSx, fontWeight: 500 }}>{movement.product_name}</TableCell>}
      {withProduct && <TableCell>{movement.sku || '—'}</TableCell>}
      <TableCell>
        <Chip size="small" variant="outlined" color={movementColour(movement.type)} label={capitalise(movement.type)} />
      </TableCell>
      <TableCell sx={{ color: change > 0 ? 'success.main' : 'error.main', fontWeight: 600 }} data-testid="qty-change">
        {signedChange(change)}
      </TableCell>
      <TableCell>{movement.reason || (withProduct ? '—' : '--')}</TableCell>
      <TableCell>{movement.user_name}</TableCell>
    </>
  );
}

export function AdjustmentsTab({ version, onNewAdjustment }: { version: number; onNewAdjustment: () => void }) {
  const [movements, setMovements] = useState<InventoryMovement[]>([]);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [type, setType] = useState('');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const request = useRef(0);

  const load = useCallback(async () => {
    const ticket = ++request.current;
    try {
      const reply = await api.inventory.getMovements(null, from || null, to || null, type || null, MOVEMENT_LIMIT);
      if (ticket === request.current) setMovements(reply);
    } finally {
      if (ticket === request.current) setLoading(false);
    }
  }, [from, to, type]);

  useEffect(() => {
    void load();
  }, [load, version]);
  useEffect(() => () => void (request.current += 1), []);

  const shown = shownMovements(movements, search);
  const month = monthFigures(movements, new Date());
  const rows = useVirtualRows(shown.length, 45);

  return (
    <Box>
      <FigureRow>
        <FigureCard label="Total (This Month)" value={String(month.count)} colour="#1565C0" testId="figure-month-count" />
        <FigureCard label="Stock Added" value={'+' + wholeNumber(month.added)} colour="#2E7D32" testId="figure-added" />
        <FigureCard label="Stock Removed" value={'-' + wholeNumber(month.removed)} colour="#C62828" testId="figure-removed" />
      </FigureRow>
      <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', mb: 2, flexWrap: 'wrap' }}>
        <SearchField label="Search adjustments by product" value={search} onChange={setSearch} placeholder="Search product..." />
        <TextField
          select
          size="small"
          label="Type"
          sx={{ minWidth: 150 }}
          value={type}
          onChange={(e) => setType(e.target.value)}
          slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
        >
          {MOVEMENT_FILTERS.map((f) => (
            <MenuItem key={f.label} value={f.value}>
              {f.label}
            </MenuItem>
          ))}
        </TextField>
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="outlined" startIcon={<AddIcon />} onClick={onNewAdjustment}>
          New Adjustment
        </Button>
        <Button
          variant="contained"
          startIcon={<DownloadIcon />}
          disabled={shown.length === 0}
          onClick={() => downloadText(movementsCsv(shown), csvFileName(new Date()), 'text/csv')}
        >
          Export CSV
        </Button>
      </Box>
      <VirtualTableContainer rows={rows} maxHeight="calc(100vh - 380px)" testId="movements-scroll" label="Stock movements">
        <Table size="small" stickyHeader data-testid="movements-table">
          <TableHead>
            <TableRow>
              {['Date', 'Product', 'SKU', 'Type', 'Qty Change', 'Reason', 'User'].map((h) => (
                <TableCell key={h}>{h}</TableCell>
              ))}
            </TableRow>
          </TableHead>
          <TableBody>
            <ListNotice loading={loading} empty={shown.length === 0} columns={COLUMNS} emptyText="No adjustments found" />
            <SpacerRow height={rows.before} columns={COLUMNS} />
            {!loading &&
              rows.items.map((item) => {
                const movement = shown[item.index];
                if (!movement) return null;
                return (
                  <TableRow key={movement.id} ref={rows.measure} data-index={item.index} data-testid="movement-row">
                    <MovementCells movement={movement} withProduct />
                  </TableRow>
                );
              })}
            <SpacerRow height={rows.after} columns={COLUMNS} />
          </TableBody>
        </Table>
      </VirtualTableContainer>
      <ListCount count={shown.length} word="record" />
    </Box>
  );
}
