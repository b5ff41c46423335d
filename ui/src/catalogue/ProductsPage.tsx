// The products screen: the catalogue as a searchable table that draws only the rows
// in view, the product dialog, and the product categories on a second tab.

import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import MenuItem from '@mui/material/MenuItem';
import Tab from '@mui/material/Tab';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import DeleteIcon from '@mui/icons-material/Delete';
import EditIcon from '@mui/icons-material/Edit';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { formatAmount } from '../shell/format';
import { SearchField } from '../shell/SearchField';
import { CategoryManager, type CategoryCommands } from './CategoryManager';
import { ListNotice, monoFont } from './ListStates';
import { countOf, shortDecimal } from './numbers';
import { ProductDialog } from './ProductDialog';
import { productFilters, stockChip } from './productForm';
import { listOf, type Category, type Product } from './types';
import { SpacerRow, VirtualTableContainer, useVirtualRows } from './VirtualRows';

const categoryCommands: CategoryCommands = api.categories;
const allProducts = () => api.products.getAll(null);
const COLUMNS = 8;

export function ProductListTab() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const navigate = useNavigate();
  const [products, setProducts] = useState<Product[]>([]);
  const [categories, setCategories] = useState<Category[]>([]);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Product | null>(null);
  const [toDelete, setToDelete] = useState<Product | null>(null);
  const request = useRef(0);
  const rows = useVirtualRows(products.length, 53);

  const load = useCallback(async () => {
    const ticket = ++request.current;
    try {
      const reply = await api.products.getAll(productFilters(search, categoryId));
      if (ticket === request.current) setProducts(listOf<Product>(reply));
    } finally {
      if (ticket === request.current) setLoading(false);
    }
  }, [search, categoryId]);

  useEffect(() => {
    void load();
  }, [load]);
  useEffect(() => {
    void api.categories.getAll().then((reply) => setCategories(listOf<Category>(reply)));
  }, []);
  useEffect(() => () => void (request.current += 1), []);

  const confirmDelete = async () => {
    if (!toDelete) return;
    await api.products.delete(toDelete.id);
    setToDelete(null);
    await load();
  };

  const openDialog = (product: Product | null) => {
    setEditing(product);
    setDialogOpen(true);
  };

  return (
    <Box>
      <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', mb: 2, flexWrap: 'wrap' }}>
        <SearchField value={search} onChange={setSearch} placeholder="Search products..." />
        <TextField
          select
          size="small"
          label="Category"
          sx={{ minWidth: 200 }}
          value={categoryId === null ? '' : String(categoryId)}
          onChange={(e) => setCategoryId(e.target.value === '' ? null : Number(e.target.value))}
          slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
        >
          <MenuItem value="">All Categories</MenuItem>
          {categories.map((c) => (
            <MenuItem key={c.id} value={String(c.id)}>
              {c.name}
            </MenuItem>
          ))}
        </TextField>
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
            <ListNotice loading={loading} empty={products.length === 0} columns={COLUMNS} emptyText="No products found" />
            <SpacerRow height={rows.before} columns={COLUMNS} />
            {!loading &&
              rows.items.map((item) => {
                const product = products[item.index];
                if (!product) return null;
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
                    <TableCell>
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
                    <TableCell align="center" sx={{ whiteSpace: 'nowrap' }} onClick={(e) => e.stopPropagation()}>
                      <Tooltip title="Edit">
                        <IconButton size="small" aria-label="Edit" onClick={() => openDialog(product)}>
                          <EditIcon fontSize="small" />
                        </IconButton>
                      </Tooltip>
                      <Tooltip title="Delete">
                        <IconButton size="small" color="error" aria-label="Delete" onClick={() => setToDelete(product)}>
                          <DeleteIcon fontSize="small" />
                        </IconButton>
                      </Tooltip>
                    </TableCell>
                  </TableRow>
                );
              })}
            <SpacerRow height={rows.after} columns={COLUMNS} />
          </TableBody>
        </Table>
      </VirtualTableContainer>
      <Typography variant="body2" color="textSecondary" sx={{ mt: 1 }} data-testid="list-count">
        {countOf(products.length, 'product')}
      </Typography>
      <ProductDialog open={dialogOpen} product={editing} onClose={() => setDialogOpen(false)} onSaved={() => void load()} />
      <ConfirmDialog
        open={toDelete !== null}
        title="Delete Product"
        message={`Are you sure you want to delete "${toDelete?.name ?? ''}"?`}
        confirmLabel="Delete"
        confirmColor="error"
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
    </Box>
  );
}

export function ProductsPage() {
  const [tab, setTab] = useState(0);
  return (
    <Box data-testid="products-page">
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 1 }}>
        Products & Categories
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label="Products" />
        <Tab label="Categories" />
      </Tabs>
      {tab === 0 ? (
        <ProductListTab />
      ) : (
        <CategoryManager
          heading="Categories"
          countWord="items"
          emptyText="No categories yet. Create your first category."
          deleteMessage="Are you sure? Products in this category won't be deleted but will become uncategorized."
          commands={categoryCommands}
          loadItems={allProducts}
        />
      )}
    </Box>
  );
}
