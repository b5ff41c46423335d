// The products screen: the catalogue as a searchable table that draws only the rows
// in view and fetches only their pages, the product dialog, and the product categories
// on a second tab.

import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { formatAmount } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { nameCellSx } from '../shell/theme';
import { useWindowedRows } from '../shell/useWindowedRows';
import { CategoryManager, type CategoryCommands } from './CategoryManager';
import { ListCount, ListError, ListNotice, monoFont } from './ListStates';
import { shortDecimal } from './numbers';
import { ProductDialog } from './ProductDialog';
import { productFilters, stockChip } from './productForm';
import type { Category, Product } from '../shell/records';
import { PendingRow, SpacerRow, VirtualTableContainer, useVirtualRows } from './VirtualRows';
import { CategorySelect, DeleteConfirm, ListAndCategoriesPage, RowActions } from './widgets';

const categoryCommands: CategoryCommands = api.categories;
const allProducts = () => api.products.getAll(null);
const COLUMNS = 8;

export function ProductListTab() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const navigate = useNavigate();
  const [categories, setCategories] = useState<Category[]>([]);
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Product | null>(null);
  const [toDelete, setToDelete] = useState<Product | null>(null);
  const source = useMemo(() => {
    const filters = productFilters(search, categoryId);
    return {
      key: JSON.stringify(filters),
      page: (limit: number, offset: number) => api.products.getAll({ ...filters, limit, offset }),
      count: () => api.products.count(filters),
    };
  }, [search, categoryId]);
  const list = useWindowedRows<Product>(source);
  const { loading } = list;
  const rows = useVirtualRows(list.total, 53);
  const first = rows.items[0]?.index ?? 0;
  const last = rows.items[rows.items.length - 1]?.index ?? 0;
  useEffect(() => list.show(first, last), [list.show, first, last]);

  useEffect(() => {
    void api.categories.getAll().then((reply) => setCategories(reply));
  }, []);

  const confirmDelete = async () => {
    if (!toDelete) return;
    await api.products.delete(toDelete.id);
    setToDelete(null);
    list.reload();
  };

  const openDialog = (product: Product | null) => {
    setEditing(product);
    setDialogOpen(true);
  };

  return (
    <Box>
      <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', mb: 2, flexWrap: 'wrap' }}>
        <SearchField label="Search products" value={search} onChange={setSearch} placeholder="Search products..." />
        <CategorySelect filter noneLabel="All Categories" categories={categories} value={categoryId} onChange={setCategoryId} />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => openDialog(null)}>
          Add Product
        </Button>
      </Box>
      <VirtualTableContainer rows={rows} testId="products-scroll">
        <Table size="small" stickyHeader data-testid="products-table">
          <TableHead>
            <TableRow>
              <TableCell>Code</TableCell>
              <TableCell>Name</TableCell>
              <TableCell>HSN</TableCell>
              <TableCell>Category</TableCell>
              <TableCell align="right">{`Price (${currency})`}</TableCell>
              <TableCell align="right">GST %</TableCell>
              <TableCell>Stock</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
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
                    <TableCell sx={{ fontFamily: monoFont, fontWeight: 700 }}>{product.item_code || '—'}</TableCell>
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
                    <TableCell>
                      {product.category_name ? <Chip size="small" variant="outlined" label={product.category_name} /> : '—'}
                    </TableCell>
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
                    <RowActions onEdit={() => openDialog(product)} onDelete={() => setToDelete(product)} />
                  </TableRow>
                );
              })}
            <SpacerRow height={rows.after} columns={COLUMNS} />
          </TableBody>
        </Table>
      </VirtualTableContainer>
      <ListError text={list.error} />
      <ListCount count={list.total} word="product" />
      <ProductDialog open={dialogOpen} product={editing} onClose={() => setDialogOpen(false)} onSaved={list.reload} />
      <DeleteConfirm
        title="Delete Product"
        name={toDelete?.name ?? null}
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
    </Box>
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
          loadItems={allProducts}
        />
      )}
    />
  );
}
