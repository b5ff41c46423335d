// The category tab of the products and the services screens: one card per category
// with the number of items in it, a dialog to add or edit one, and deletion after a
// confirmation. A refused save or delete keeps its dialog open and says why.

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardActionArea from '@mui/material/CardActionArea';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import IconButton from '@mui/material/IconButton';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import DeleteIcon from '@mui/icons-material/Delete';
import EditIcon from '@mui/icons-material/Edit';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { prefilledField } from '../shell/prefilled';
import { alertError } from './alerts';
import {
  CATEGORY_COLOURS,
  canSaveCategory,
  categoryCardColours,
  categoryFormFor,
  categoryInitial,
  categoryRecord,
  type CategoryForm,
  type CategoryRecord,
} from './categories';
import type { Category } from '../shell/records';
import { useDialogSave } from './alerts';

export interface CategoryCommands {
  getAll: () => Promise<Category[]>;
  create: (data: CategoryRecord) => Promise<unknown>;
  update: (id: number, data: CategoryRecord) => Promise<unknown>;
  delete: (id: number) => Promise<unknown>;
}

export interface CategoryManagerProps {
  heading: string;
  /** The word after a card's count: "items", "services". */
  countWord: string;
  emptyText: string;
  deleteMessage: string;
  commands: CategoryCommands;
  /** How many items each category holds, by category id, as shown on the cards. */
  loadCounts: () => Promise<Map<number, number>>;
}

export function CategoryManager({ heading, countWord, emptyText, deleteMessage, commands, loadCounts }: CategoryManagerProps) {
  const [categories, setCategories] = useState<Category[]>([]);
  const [counts, setCounts] = useState<Map<number, number>>(new Map());
  const [loading, setLoading] = useState(true);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Category | null>(null);
  const [form, setForm] = useState<CategoryForm>(() => categoryFormFor(null, 0));
  const { saving, run } = useDialogSave('Failed to save category');
  const [toDelete, setToDelete] = useState<Category | null>(null);
  const live = useRef(true);

  const load = useCallback(async () => {
    try {
      const list = await commands.getAll();
      const counts = await loadCounts();
      if (!live.current) return;
      setCategories(list);
      setCounts(counts);
    } finally {
      if (live.current) setLoading(false);
    }
  }, [commands, loadCounts]);

  useEffect(() => {
    live.current = true;
    void load();
    return () => {
      live.current = false;
    };
  }, [load]);

  const openDialog = (category: Category | null) => {
    setEditing(category);
    setForm(categoryFormFor(category, categories.length));
    setDialogOpen(true);
  };

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSaveCategory(form, saving)) return;
    const record = categoryRecord(form);
    const saved = await run(() => (editing ? commands.update(editing.id, record) : commands.create(record)));
    if (!saved) return;
    setDialogOpen(false);
    await load();
  };

  const confirmDelete = async () => {
    if (!toDelete) return;
    try {
      await commands.delete(toDelete.id);
    } catch (reason) {
      alertError(reason, 'Failed to delete category');
      return;
    }
    setToDelete(null);
    await load();
  };

  return (
    <Box data-testid="category-manager">
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 2 }}>
        <Typography variant="h6">{heading}</Typography>
        <Chip size="small" variant="outlined" label={`${categories.length} total`} />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => openDialog(null)}>
          Add Category
        </Button>
      </Box>
      {!loading && categories.length === 0 && (
        <Typography color="textSecondary" sx={{ mb: 2 }}>
          {emptyText}
        </Typography>
      )}
      <Box sx={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(200px, 1fr))', gap: 2 }}>
        {categories.map((category) => {
          const colours = categoryCardColours(category);
          return (
            <Card
              key={category.id}
              variant="outlined"
              data-testid="category-card"
              data-category={category.name}
              sx={{ borderTop: `3px solid ${colours.border}`, p: 1.5, display: 'flex', alignItems: 'center', gap: 1.5 }}
            >
              <Box
                sx={{
                  width: 40,
                  height: 40,
                  borderRadius: '50%',
                  flexShrink: 0,
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                  fontWeight: 700,
                  color: colours.badge,
                  bgcolor: colours.badgeGround,
                }}
              >
                {categoryInitial(category.name)}
              </Box>
              <Box sx={{ flexGrow: 1, minWidth: 0 }}>
                <Typography noWrap sx={{ fontWeight: 600 }}>
                  {category.name}
                </Typography>
                <Typography variant="body2" color="textSecondary" data-testid="category-count">
                  {`${counts.get(category.id) ?? 0} ${countWord}`}
                </Typography>
              </Box>
              <Tooltip title="Edit">
                <IconButton size="small" aria-label="Edit category" onClick={() => openDialog(category)}>
                  <EditIcon fontSize="small" />
                </IconButton>
              </Tooltip>
              <Tooltip title="Delete">
                <IconButton size="small" color="error" aria-label="Delete category" onClick={() => setToDelete(category)}>
                  <DeleteIcon fontSize="small" />
                </IconButton>
              </Tooltip>
            </Card>
          );
        })}
        <Card variant="outlined" sx={{ borderStyle: 'dashed' }}>
          <CardActionArea
            onClick={() => openDialog(null)}
            sx={{ height: '100%', minHeight: 72, display: 'flex', gap: 1, color: 'text.secondary' }}
          >
            <AddIcon />
            <Typography>Add Category</Typography>
          </CardActionArea>
        </Card>
      </Box>

      <Dialog open={dialogOpen} onClose={() => setDialogOpen(false)} maxWidth="xs" fullWidth>
        <form noValidate onSubmit={(event) => void save(event)}>
          <DialogTitle>{editing ? 'Edit Category' : 'New Category'}</DialogTitle>
          <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2, pt: '8px !important' }}>
            <TextField
              label="Category Name"
              required
              autoFocus
              value={form.name}
              onChange={(e) => setForm((f) => ({ ...f, name: e.target.value }))}
            />
            <TextField
              label="Description"
              value={form.description}
              onChange={(e) => setForm((f) => ({ ...f, description: e.target.value }))}
            />
            <Box>
              <Typography variant="body2" color="textSecondary" sx={{ mb: 1 }}>
                Color
              </Typography>
              <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1, alignItems: 'center' }}>
                {CATEGORY_COLOURS.map((colour) => (
                  <Box
                    key={colour}
                    role="radio"
                    aria-checked={form.color === colour}
                    aria-label={colour}
                    tabIndex={0}
                    onClick={() => setForm((f) => ({ ...f, color: colour }))}
                    onKeyDown={(e) => {
                      if (e.key === ' ') setForm((f) => ({ ...f, color: colour }));
                    }}
                    sx={{
                      width: 28,
                      height: 28,
                      borderRadius: '50%',
                      bgcolor: colour,
                      cursor: 'pointer',
                      outline: form.color === colour ? `2px solid ${colour}` : 'none',
                      outlineOffset: 2,
                    }}
                  />
                ))}
                <Box
                  component="input"
                  type="color"
                  aria-label="Pick a colour"
                  value={/^#[0-9a-fA-F]{6}$/.test(form.color) ? form.color : '#1565c0'}
                  onChange={(e: { target: { value: string } }) => setForm((f) => ({ ...f, color: e.target.value }))}
                  sx={{ width: 36, height: 30, border: 'none', p: 0, bgcolor: 'transparent', cursor: 'pointer' }}
                />
              </Box>
            </Box>
            <TextField
              label="Sort Order"
              type="number"
              value={form.sort_order}
              onChange={(e) => setForm((f) => ({ ...f, sort_order: e.target.value }))}
              {...(editing ? {} : prefilledField)}
            />
          </DialogContent>
          <DialogActions>
            <Button onClick={() => setDialogOpen(false)}>Cancel</Button>
            <Button type="submit" variant="contained" disabled={!canSaveCategory(form, saving)}>
              {editing ? 'Update' : 'Create'}
            </Button>
          </DialogActions>
        </form>
      </Dialog>

      <ConfirmDialog
        open={toDelete !== null}
        title="Delete Category"
        message={deleteMessage}
        confirmLabel="Delete"
        confirmColor="error"
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
    </Box>
  );
}
