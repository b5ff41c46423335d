// Adding or editing one product, and in restaurant mode the dish's recipe, which is
// saved right after the product. When a new product is stored but its recipe is
// refused, the dialog goes on as the editor of that product, so pressing the button
// again saves the recipe instead of a second product.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import FormControlLabel from '@mui/material/FormControlLabel';
import Grid from '@mui/material/Grid';
import MenuItem from '@mui/material/MenuItem';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { prefilledField } from '../shell/prefilled';
import { alertError } from './alerts';
import { decimalOr } from './numbers';
import {
  PRODUCT_UNITS,
  canSaveProduct,
  newProductForm,
  productFormFrom,
  productRecord,
  restaurantControls,
  shownProductProblems,
  type ProductForm,
} from './productForm';
import type { RecipeLine } from './recipe';
import { RecipeEditor } from './RecipeEditor';
import type { Category, Product } from '../shell/records';
import { CategorySelect } from './CategorySelect';

export interface ProductDialogProps {
  open: boolean;
  product: Product | null;
  onClose: () => void;
  onSaved: () => void;
}

export function ProductDialog({ open, product, onClose, onSaved }: ProductDialogProps) {
  const { settings } = useAppSettings();
  const restaurant = settings.business_mode === 'restaurant';
  const [form, setForm] = useState<ProductForm>(newProductForm);
  const [categories, setCategories] = useState<Category[]>([]);
  const [lines, setLines] = useState<RecipeLine[]>([]);
  const [saving, setSaving] = useState(false);
  /** The product this dialog now edits: the one it was opened with, or the one it created. */
  const [editingId, setEditingId] = useState<number | null>(null);
  const [loadKey, setLoadKey] = useState(0);
  /** Fields left at least once, and whether a save was tried: their reasons show from then on. */
  const [visited, setVisited] = useState<ReadonlySet<'name' | 'price'>>(new Set());
  const [tried, setTried] = useState(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    void api.categories.getAll().then((reply) => {
      if (live.current) setCategories(reply);
    });
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (!open) return;
    setForm(product ? productFormFrom(product) : newProductForm());
    setEditingId(product ? product.id : null);
    if (!product) setLines([]);
    setLoadKey((k) => k + 1);
    setVisited(new Set());
    setTried(false);
  }, [open, product]);

  const controls = restaurantControls(restaurant, settings.bar_enabled === 'true', form);
  const set = <K extends keyof ProductForm>(key: K, value: ProductForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  // A new product's fields hold their defaults for typing over; an edited product's hold its own text.
  const text = (key: keyof ProductForm) => ({
    value: form[key] as string,
    onChange: (e: { target: { value: string } }) => set(key, e.target.value as never),
    ...(editingId === null ? prefilledField : {}),
  });

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    setTried(true);
    if (!canSaveProduct(form, saving)) return;
    setSaving(true);
    try {
      let id = editingId;
      try {
        if (id !== null) {
          await api.products.update(id, productRecord(form));
        } else {
          const reply = await api.products.create(productRecord(form));
          if (typeof reply === 'number') {
            id = reply;
            setEditingId(reply);
          }
        }
      } catch (reason) {
        alertError(reason, 'Failed to save product');
        return;
      }
      if (controls.recipe && typeof id === 'number') {
        try {
          await api.recipes.save(id, lines);
        } catch (reason) {
          // A product created just now stays; the list shows it while the recipe is put right.
          if (editingId === null) onSaved();
          alertError(reason, 'Failed to save recipe');
          return;
        }
      }
      onSaved();
      onClose();
    } finally {
      if (live.current) setSaving(false);
    }
  };

  const problems = shownProductProblems(form, visited, tried);
  const checked = (key: 'name' | 'price') => ({
    onBlur: () => setVisited((v) => new Set(v).add(key)),
    ...(problems[key] ? { error: true, helperText: problems[key] } : {}),
  });

  const editing = editingId !== null;
  const rateLabel = form.tax_regime === 'vat' && controls.regime ? 'VAT Rate (%)' : 'GST Rate (%)';

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <form noValidate onSubmit={(event) => void save(event)}>
        <DialogTitle>{editing ? 'Edit Product' : 'Add Product'}</DialogTitle>
        <DialogContent>
          <Grid container spacing={2} sx={{ pt: 1 }}>
            <Grid size={3}>
              <TextField
                label="Item Code"
                placeholder="e.g. B001"
                fullWidth
                autoFocus
                {...text('item_code')}
                sx={{
                  '& input': { typography: 'mono', textTransform: 'uppercase' },
                  '& input::placeholder': { textTransform: 'none' },
                }}
              />
            </Grid>
            <Grid size={6}>
              <TextField label="Product Name" required fullWidth {...text('name')} {...checked('name')} />
            </Grid>
            <Grid size={3}>
              <TextField
                label="HSN Code"
                placeholder="e.g. 2202"
                fullWidth
                {...text('hsn_code')}
                sx={{ '& input': { typography: 'mono' } }}
              />
            </Grid>
            <Grid size={4}>
              <TextField label="SKU" fullWidth {...text('sku')} />
            </Grid>
            <Grid size={4}>
              <TextField label="Barcode" fullWidth {...text('barcode')} />
            </Grid>
            <Grid size={4}>
              <CategorySelect
                noneLabel="None"
                categories={categories}
                value={form.category_id}
                onChange={(id) => set('category_id', id)}
                fallbackName={product?.category_name}
              />
            </Grid>
            <Grid size={3}>
              <TextField
                label="Price"
                required
                fullWidth
                {...text('price')}
                {...checked('price')}
                slotProps={{ htmlInput: { inputMode: 'decimal' } }}
              />
            </Grid>
            <Grid size={3}>
              <TextField label="Cost Price" type="number" fullWidth {...text('cost_price')} />
            </Grid>
            <Grid size={3}>
              <TextField label={rateLabel} type="number" fullWidth helperText="e.g. 5, 12, 18, 28" {...text('gst_rate')} />
            </Grid>
            <Grid size={3}>
              <TextField label="Cess Rate (%)" type="number" fullWidth {...text('cess_rate')} />
            </Grid>
            <Grid size={3}>
              <TextField select label="Unit" fullWidth {...text('unit')}>
                {PRODUCT_UNITS.map((unit) => (
                  <MenuItem key={unit} value={unit}>
                    {unit}
                  </MenuItem>
                ))}
                {!PRODUCT_UNITS.includes(form.unit) && <MenuItem value={form.unit}>{form.unit}</MenuItem>}
              </TextField>
            </Grid>
            <Grid size={3}>
              <TextField label="Stock Qty" type="number" fullWidth {...text('stock_quantity')} />
            </Grid>
            <Grid size={3}>
              <TextField label="Low Stock Alert" type="number" fullWidth {...text('low_stock_threshold')} />
            </Grid>
            <Grid size={3}>
              <FormControlLabel
                control={<Switch checked={form.track_inventory} onChange={(e) => set('track_inventory', e.target.checked)} />}
                label="Track Stock"
              />
            </Grid>
            {controls.bar && (
              <Grid size={3}>
                <FormControlLabel
                  control={<Switch checked={form.is_bar} onChange={(e) => set('is_bar', e.target.checked)} />}
                  label="Bar item"
                />
              </Grid>
            )}
            {controls.regime && (
              <Grid size={3}>
                <TextField
                  select
                  label="Taxed as"
                  fullWidth
                  {...text('tax_regime')}
                  helperText={form.tax_regime === 'vat' ? 'Totalled outside GST' : undefined}
                >
                  <MenuItem value="gst">GST</MenuItem>
                  <MenuItem value="vat">VAT (outside GST)</MenuItem>
                  {form.tax_regime !== 'gst' && form.tax_regime !== 'vat' && <MenuItem value={form.tax_regime}>{form.tax_regime}</MenuItem>}
                </TextField>
              </Grid>
            )}
            {controls.rawMaterial && (
              <Grid size={3}>
                <FormControlLabel
                  control={<Switch checked={form.is_raw_material} onChange={(e) => set('is_raw_material', e.target.checked)} />}
                  label="Raw material"
                />
              </Grid>
            )}
          </Grid>
          {controls.recipe && (
            <Box sx={{ mt: 2 }}>
              <Divider sx={{ mb: 2 }} />
              <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 1 }}>
                Recipe (optional)
              </Typography>
              <RecipeEditor
                productId={product ? product.id : null}
                loadKey={loadKey}
                value={lines}
                onChange={setLines}
                sellingPrice={decimalOr(form.price, 0)}
              />
            </Box>
          )}
        </DialogContent>
        <DialogActions>
          <Button onClick={onClose}>Cancel</Button>
          {/* A click on the disabled button still reaches this wrapper and marks what is missing. */}
          <span onClick={() => setTried(true)} data-testid="product-save">
            <Button type="submit" variant="contained" disabled={!canSaveProduct(form, saving)}>
              {saving ? 'Saving...' : editing ? 'Update' : 'Create'}
            </Button>
          </span>
        </DialogActions>
      </form>
    </Dialog>
  );
}
