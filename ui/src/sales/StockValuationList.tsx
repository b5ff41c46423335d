// The reports' stock valuation: every active product by name with its cost and retail
// value, drawn only where in view and fetched a page at a time as it scrolls, so a
// catalogue of any size opens at once.

import { useEffect, useMemo } from 'react';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import { ListError, ListNotice } from '../shell/ListStates';
import type { Product } from '../shell/records';
import { PendingRow, SpacerRow, VirtualTableContainer, useVirtualRows } from '../shell/VirtualRows';
import { api } from '../shell/api';
import { formatAmount, formatQuantity } from '../shell/format';
import { nameCellSx } from '../shell/theme';
import { useWindowedRows } from '../shell/useWindowedRows';
import { HeadRow, Panel } from './FigureTables';

const source = {
  key: 'active products',
  page: (limit: number, offset: number) => api.products.getAll({ limit, offset }),
  count: () => api.products.count(null),
};

export function StockValuationList({ symbol }: { symbol: string }) {
  const list = useWindowedRows<Product>(source);
  const rows = useVirtualRows(list.total, 37);
  const first = rows.items[0]?.index ?? 0;
  const last = rows.items[rows.items.length - 1]?.index ?? 0;
  const { show } = list;
  useEffect(() => show(first, last), [show, first, last]);
  const head = useMemo(
    () => ['Product', 'Qty', `Cost Price (${symbol})`, `Total Value (${symbol})`, `Selling Price (${symbol})`, `Retail Value (${symbol})`],
    [symbol],
  );

  return (
    <Panel title="Stock Valuation" testId="stock-valuation">
      <VirtualTableContainer rows={rows} maxHeight="calc(100vh - 420px)" testId="stock-valuation-scroll">
        <Table size="small" stickyHeader>
          <HeadRow head={head} />
          <TableBody>
            <ListNotice loading={list.loading} empty={list.total === 0} columns={head.length} emptyText="No products" />
            <SpacerRow height={rows.before} columns={head.length} />
            {!list.loading &&
              rows.items.map((item) => {
                const p = list.rowAt(item.index);
                if (!p) return <PendingRow key={`pending-${item.index}`} index={item.index} measure={rows.measure} columns={head.length} />;
                return (
                  <TableRow key={p.id} ref={rows.measure} data-index={item.index} data-testid="valuation-row" data-product={p.name}>
                    <TableCell sx={nameCellSx}>{p.name}</TableCell>
                    <TableCell>{formatQuantity(p.stock_quantity)}</TableCell>
                    <TableCell>{formatAmount(p.cost_price)}</TableCell>
                    <TableCell>{formatAmount(p.cost_price * p.stock_quantity)}</TableCell>
                    <TableCell>{formatAmount(p.price)}</TableCell>
                    <TableCell>{formatAmount(p.price * p.stock_quantity)}</TableCell>
                  </TableRow>
                );
              })}
            <SpacerRow height={rows.after} columns={head.length} />
          </TableBody>
        </Table>
      </VirtualTableContainer>
      <ListError text={list.error} />
    </Panel>
  );
}
