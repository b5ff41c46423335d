// The product cards of the billing screen: a search, category tabs and a grid that
// draws only the rows of cards in view and fetches only their pages, so a catalogue of
// any size opens at once.

import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import LinearProgress from '@mui/material/LinearProgress';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { api } from '../shell/api';
import { formatAmount, formatQuantity } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import type { Category } from '../shell/records';
import { useWindowedRows } from '../shell/useWindowedRows';
import { gridColumns, stockLevel, type Product } from './billingRules';

const CARD_MIN_WIDTH = 170;
const CARD_HEIGHT = 78;
const GAP = 8;

export interface ProductGridProps {
  currencySymbol: string;
  onAddProduct: (product: Product) => void;
}

const chipColour = { out: 'error', low: 'warning', ok: 'default' } as const;

/** The indexes of the cards on one row of the grid. */
function cardIndexes(row: number, columns: number, total: number): number[] {
  const indexes: number[] = [];
  for (let i = row * columns; i < Math.min(total, (row + 1) * columns); i += 1) indexes.push(i);
  return indexes;
}

const ProductCard = memo(function ProductCard({
  product,
  currencySymbol,
  onAdd,
}: {
  product: Product;
  currencySymbol: string;
  onAdd: (product: Product) => void;
}) {
  const level = stockLevel(product);
  return (
    <Paper
      variant="outlined"
      onClick={() => onAdd(product)}
      data-testid="product-card"
      data-product-id={product.id}
      sx={{
        height: CARD_HEIGHT,
        p: 1,
        cursor: 'pointer',
        display: 'flex',
        flexDirection: 'column',
        justifyContent: 'space-between',
        minWidth: 0,
        opacity: product.track_inventory && level === 'out' ? 0.5 : 1,
        '&:hover': { borderColor: 'primary.main' },
      }}
    >
      <Typography variant="body2" noWrap sx={{ fontWeight: 600 }} title={product.name}>
        {product.name}
      </Typography>
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 1 }}>
        <Typography variant="body2" color="primary" sx={{ fontWeight: 700 }}>
          {currencySymbol}
          {formatAmount(product.price)}
        </Typography>
        {product.track_inventory && (
          <Chip size="small" label={formatQuantity(product.stock_quantity)} color={chipColour[level]} data-testid="stock-chip" />
        )}
      </Box>
    </Paper>
  );
});

// Drawn again only when its own inputs change, not with every change of the cart.
export const ProductGrid = memo(function ProductGrid({ currencySymbol, onAddProduct }: ProductGridProps) {
  const [categories, setCategories] = useState<Category[]>([]);
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [search, setSearch] = useState('');

  useEffect(() => {
    api.categories.getAll().then(setCategories);
  }, []);

  // Raw materials are left out in the back end: they only go into recipes.
  const source = useMemo(() => {
    const filters: Record<string, unknown> = { active_only: true, is_raw_material: false };
    if (categoryId !== null) filters.category_id = categoryId;
    if (search !== '') filters.search = search;
    return {
      key: JSON.stringify(filters),
      page: (limit: number, offset: number) => api.products.getAll({ ...filters, limit, offset }),
      count: () => api.products.count(filters),
    };
  }, [search, categoryId]);
  const list = useWindowedRows<Product>(source);
  const { loading } = list;

  const scrollRef = useRef<HTMLDivElement | null>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    setWidth(element.clientWidth);
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const columns = gridColumns(Math.max(0, width - 2 * GAP), CARD_MIN_WIDTH, GAP);
  const rows = Math.ceil(list.total / columns);
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => CARD_HEIGHT + GAP,
    overscan: 4,
  });
  const items = virtualizer.getVirtualItems();
  const firstRow = items[0]?.index ?? 0;
  const lastRow = items[items.length - 1]?.index ?? 0;
  useEffect(
    () => list.show(firstRow * columns, Math.min(list.total, (lastRow + 1) * columns) - 1),
    [list.show, list.total, firstRow, lastRow, columns],
  );

  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', minHeight: 0, flexGrow: 1, gap: 1 }}>
      <SearchField label="Search products" value={search} onChange={setSearch} placeholder="Search or scan barcode..." />
      <Tabs
        value={categoryId ?? 'all'}
        onChange={(_event, value: number | 'all') => setCategoryId(value === 'all' ? null : value)}
        variant="scrollable"
        scrollButtons="auto"
        sx={{ minHeight: 36, '& .MuiTab-root': { minHeight: 36, py: 0.5 } }}
      >
        <Tab label="All" value="all" />
        {categories.map((category) => (
          <Tab key={category.id} label={category.name} value={category.id} />
        ))}
      </Tabs>
      <Box sx={{ height: 4 }}>{loading && <LinearProgress aria-label="Loading products" />}</Box>
      <Box ref={scrollRef} sx={{ flexGrow: 1, minHeight: 0, overflow: 'auto', px: `${GAP}px` }} data-testid="product-grid">
        {list.error && (
          <Typography color="error" role="alert" sx={{ py: 1 }} data-testid="list-error">
            {list.error}
          </Typography>
        )}
        {!loading && list.total === 0 ? (
          <Typography color="text.secondary" sx={{ textAlign: 'center', py: 6 }}>
            No products found
          </Typography>
        ) : (
          <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {items.map((row) => (
              <div
                key={row.key}
                style={{
                  position: 'absolute',
                  top: 0,
                  left: 0,
                  right: 0,
                  transform: `translateY(${row.start}px)`,
                  display: 'grid',
                  gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
                  gap: `${GAP}px`,
                }}
              >
                {cardIndexes(row.index, columns, list.total).map((index) => {
                  const product = list.rowAt(index);
                  return product ? (
                    <ProductCard key={product.id} product={product} currencySymbol={currencySymbol} onAdd={onAddProduct} />
                  ) : (
                    <Paper key={`pending-${index}`} variant="outlined" sx={{ height: CARD_HEIGHT }} data-testid="pending-card" />
                  );
                })}
              </div>
            ))}
          </div>
        )}
      </Box>
    </Box>
  );
});
