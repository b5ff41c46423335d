// The product cards of the billing screen: a search, category tabs and a grid that
// draws only the rows of cards in view and fetches only their pages, so a catalogue of
// any size opens at once. The cards are one Tab stop: the arrow keys move among them,
// Enter or Space adds the card's product. A card added or a category chosen hands the
// focus back to the code field, where the next scan lands; Tab comes back to the card.
// The cards read their stock again after every sale.

import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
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
import type { Category, ProductFilters } from '../shell/records';
import { useWindowedRows } from '../shell/useWindowedRows';
import { canAddProduct, gridColumns, stockLevel, type Product } from './billingRules';
import { nextCard } from './tillKeys';
import { useBackToCode } from './tillFocus';

const CARD_MIN_WIDTH = 170;
const CARD_HEIGHT = 78;
const GAP = 8;

export interface ProductGridProps {
  currencySymbol: string;
  onAddProduct: (product: Product) => void;
  /** Changes after each sale: the stock shown is read again. */
  stockVersion: number;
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
  index,
  tabbable,
  currencySymbol,
  onAdd,
}: {
  product: Product;
  index: number;
  tabbable: boolean;
  currencySymbol: string;
  onAdd: (product: Product) => void;
}) {
  const level = stockLevel(product);
  // A product out of stock is shown faded and cannot be added.
  const unavailable = !canAddProduct(product);
  return (
    <Paper
      variant="outlined"
      role="button"
      aria-disabled={unavailable || undefined}
      tabIndex={tabbable ? 0 : -1}
      onClick={() => onAdd(product)}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        // Space would scroll the grid.
        event.preventDefault();
        onAdd(product);
      }}
      data-testid="product-card"
      data-product-id={product.id}
      data-card-index={index}
      sx={{
        height: CARD_HEIGHT,
        p: 1,
        cursor: 'pointer',
        display: 'flex',
        flexDirection: 'column',
        justifyContent: 'space-between',
        minWidth: 0,
        opacity: unavailable ? 0.5 : 1,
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
export const ProductGrid = memo(function ProductGrid({ currencySymbol, onAddProduct, stockVersion }: ProductGridProps) {
  const backToCode = useBackToCode();
  const addAndGoBack = useCallback(
    (product: Product) => {
      onAddProduct(product);
      backToCode();
    },
    [onAddProduct, backToCode],
  );
  const [categories, setCategories] = useState<Category[]>([]);
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [search, setSearch] = useState('');

  useEffect(() => {
    api.categories.getAll().then(setCategories);
  }, []);

  // Raw materials are left out in the back end: they only go into recipes.
  const source = useMemo(() => {
    const filters: ProductFilters = { active_only: true, is_raw_material: false };
    if (categoryId !== null) filters.category_id = categoryId;
    if (search !== '') filters.search = search;
    return {
      key: JSON.stringify(filters),
      page: (limit: number, offset: number) => api.products.getAll({ ...filters, limit, offset }),
      count: () => api.products.count(filters),
    };
  }, [search, categoryId]);
  const list = useWindowedRows<Product>(source);
  const { loading, show, reload } = list;
  // After a sale the rows on screen are fetched again in place (the scroll stays).
  const stockShown = useRef(stockVersion);
  useEffect(() => {
    if (stockShown.current === stockVersion) return;
    stockShown.current = stockVersion;
    reload();
  }, [stockVersion, reload]);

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

  // The card in the Tab order. A card scrolled out of the drawn rows is not there to
  // hold the stop: the first card drawn holds it then.
  const [active, setActive] = useState(0);
  const drawnFirst = firstRow * columns;
  const drawnLast = Math.min(list.total, (lastRow + 1) * columns) - 1;
  const stop = active >= drawnFirst && active <= drawnLast && active < list.total ? active : drawnFirst;
  // A card moved to by the arrow keys takes the focus once it is drawn: at once when its
  // row is drawn already, else after the scroll that draws it changes the drawn rows.
  const [focusWanted, setFocusWanted] = useState<number | null>(null);
  useEffect(() => setActive(0), [source.key]);
  useEffect(() => {
    if (focusWanted === null) return;
    // The cashier has gone elsewhere meanwhile (a card scrolled away leaves the focus on the body).
    const focus = document.activeElement;
    if (focus && focus !== document.body && !scrollRef.current?.contains(focus)) {
      setFocusWanted(null);
      return;
    }
    const card = scrollRef.current?.querySelector<HTMLElement>(`[data-card-index="${focusWanted}"]`);
    if (!card) return;
    card.focus();
    setFocusWanted(null);
  }, [focusWanted, firstRow, lastRow, columns, list.total]);
  const onCardsKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!(event.target instanceof HTMLElement) || !event.target.hasAttribute('data-card-index')) return;
    const from = Number(event.target.dataset.cardIndex);
    const next = nextCard(from, event.key, columns, list.total);
    if (next === null) return;
    event.preventDefault();
    setActive(next);
    virtualizer.scrollToIndex(Math.floor(next / columns), { align: 'auto' });
    setFocusWanted(next);
  };
  useEffect(
    () => show(firstRow * columns, Math.min(list.total, (lastRow + 1) * columns) - 1),
    [show, list.total, firstRow, lastRow, columns],
  );

  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', minHeight: 0, flexGrow: 1, gap: 1 }}>
      <SearchField label="Search products" value={search} onChange={setSearch} placeholder="Search or scan barcode..." />
      <Tabs
        value={categoryId ?? 'all'}
        onChange={(_event, value: number | 'all') => {
          setCategoryId(value === 'all' ? null : value);
          backToCode();
        }}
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
      <Box
        ref={scrollRef}
        onKeyDown={onCardsKey}
        onFocus={(event) => {
          const index = (event.target as HTMLElement).dataset.cardIndex;
          if (index !== undefined) setActive(Number(index));
        }}
        sx={{ flexGrow: 1, minHeight: 0, overflow: 'auto', px: `${GAP}px` }}
        data-testid="product-grid"
      >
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
                    <ProductCard
                      key={product.id}
                      product={product}
                      index={index}
                      tabbable={index === stop}
                      currencySymbol={currencySymbol}
                      onAdd={addAndGoBack}
                    />
                  ) : (
                    // Holds the focus while its page loads.
                    <Paper
                      key={`pending-${index}`}
                      variant="outlined"
                      tabIndex={index === stop ? 0 : -1}
                      role="button"
                      aria-disabled
                      aria-label="Loading product"
                      sx={{ height: CARD_HEIGHT }}
                      data-testid="pending-card"
                      data-card-index={index}
                    />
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
