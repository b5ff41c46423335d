// The products screen: the catalogue as a searchable table that draws only the rows
// in view and fetches only their pages, the product dialog, and the product categories
// on a second tab.

import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Chip from '@mui/material/Chip';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { formatAmount } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { nameCellSx } from '../shell/theme';
import { useWindowedRows } from '../shell/useWindowedRows';
import { countsOfReply } from './categories';
import { CategoryManager, type CategoryCommands } from './CategoryManager';
import { ListCount, ListError, ListNotice } from '../shell/ListStates';
import { shortDecimal } from './numbers';
import { ProductDialog } from './ProductDialog';
import { productFilters, stockChip } from './productForm';
import type { Category, Product } from '../shell/records';
import { ListPage, useListEditing } from '../shell/ListPage';
import { PendingRow, SpacerRow, useVirtualRows } from '../shell/VirtualRows';
import { RowActions } from '../shell/widgets';
import { CategorySelect } from './CategorySelect';
import { ListAndCategoriesPage } from './ListAndCategoriesPage';

const categoryCommands: CategoryCommands = api.categories;
// The cards' counts come added up: the catalogue may hold 100,000 products.
const productCounts = () => api.categories.countProducts().then(countsOfReply);
const COLUMNS = 8;

export function ProductListTab() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const navigate = useNavigate();
  const [categories, setCategories] = useState<Category[]>([]);
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const editor = useListEditing<Product>();
  const { toDelete } = editor;
  const source = useMemo(() => {
    const filters = productFilters(search, categoryId);
    return {
      key: JSON.stringify(filters),
      page: (limit: number, offset: number) => api.products.getAll({ ...filters, limit, offset }),
      count: () => api.products.count(filters),
    };
  }, [search, categoryId]);
  const list = useWindowedRows<Product>(source);
  const { loading, show } = list;
  const rows = useVirtualRows(list.total, 53);
  const first = rows.items[0]?.index ?? 0;
  const last = rows.items[rows.items.length - 1]?.index ?? 0;
  useEffect(() => show(first, last), [show, first, last]);

  useEffect(() => {
    void api.categories.getAll().then((reply) => setCategories(reply));
  }, []);

  const confirmDelete = async () => {
    if (!toDelete) return;
    await api.products.delete(toDelete.id);
    editor.cancelDelete();
    list.reload();
  };

  return (
    <ListPage
      filters={
        <>
          <SearchField label="Search products" value={search} onChange={setSearch} placeholder="Search products..." />
          <CategorySelect filter noneLabel="All Categories" categories={categories} value={categoryId} onChange={setCategoryId} />
        </>
      }
      addLabel="Add Product"
      onAdd={() => editor.openDialog(null)}
      columns={['Code', 'Name', 'HSN', 'Category', [`Price (${currency})`, 'right'], ['GST %', 'right'], 'Stock', ['Actions', 'center']]}
      windowed={{ rows, testId: 'products-scroll' }}
      table={{ testId: 'products-table', stickyHeader: true }}
      below={
        <>
          <ListError text={list.error} />
          <ListCount count={list.total} word="product" />
        </>
      }
      dialog={<ProductDialog open={editor.dialogOpen} product={editor.editing} onClose={editor.closeDialog} onSaved={list.reload} />}
      confirm={{
        title: 'Delete Product',
        name: toDelete?.name ?? null,
        onConfirm: () => void confirmDelete(),
        onCancel: editor.cancelDelete,
      }}
    >
      <ListNotice loading={loading} empty={list.total === 0} columns={COLUMNS} emptyText="No products found" />
      <SpacerRow height={rows.before} columns={COLUMNS} />
      {!loading &&
        rows.items.map((item) => {
          const product = list.rowAt(item.index);
          if (!product) return <PendingRow key={`pending-${item.index}`} index={item.index} measure={rows.measure} columns={COLUMNS} />;
          const chip = stockChip(product);
          return (
            <TableRow
              key={product.id}
              ref={rows.measure}
              data-index={item.index}
              hover
              sx={{ cursor: 'pointer' }}
              data-testid="product-row"
              data-product={product.name}
              onClick={() => navigate(`/products/${product.id}`)}
            >
              <TableCell sx={{ typography: 'mono', fontWeight: 700 }}>{product.item_code || '—'}</TableCell>
              <TableCell sx={nameCellSx}>
                <Typography variant="body2" sx={{ fontWeight: 500 }}>
                  {product.name}
                </Typography>
                {product.barcode && (
                  <Typography variant="caption" color="textSecondary">
                    {product.barcode}
                  </Typography>
                )}
              </TableCell>
              <TableCell>{product.hsn_code || '—'}</TableCell>
              <TableCell>{product.category_name ? <Chip size="small" variant="outlined" label={product.category_name} /> : '—'}</TableCell>
              <TableCell align="right">{formatAmount(product.price)}</TableCell>
              <TableCell align="right">{`${shortDecimal(product.gst_rate)}%`}</TableCell>
              <TableCell>
                <Chip
                  size="small"
                  label={chip.label}
                  color={chip.color}
                  variant={chip.color === 'default' ? 'outlined' : 'filled'}
                  data-testid="stock-chip"
                />
              </TableCell>
              <RowActions onEdit={() => editor.openDialog(product)} onDelete={() => editor.askDelete(product)} />
            </TableRow>
          );
        })}
      <SpacerRow height={rows.after} columns={COLUMNS} />
    </ListPage>
  );
}

export function ProductsPage() {
  return (
    <ListAndCategoriesPage
      title="Products & Categories"
      testId="products-page"
      listLabel="Products"
      list={() => <ProductListTab />}
      categories={() => (
        <CategoryManager
          heading="Categories"
          countWord="items"
          emptyText="No categories yet. Create your first category."
          deleteMessage="Are you sure? Products in this category won't be deleted but will become uncategorized."
          commands={categoryCommands}
          loadCounts={productCounts}
        />
      )}
    />
  );
}
