// What one plate of a dish uses: the ingredient lines with their cost and the plates
// the stock allows, the plate cost and the margin at the dialog's selling price. The
// ingredients are searched among the raw materials; only those of the lines are read.

import { useEffect, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import CloseIcon from '@mui/icons-material/Close';
import { api } from '../shell/api';
import { SearchPicker, productMatches } from '../shell/SearchPicker';
import {
  addRecipeLine,
  ingredientsOf,
  linesOfRecipe,
  marginChip,
  plateCost,
  plateCostText,
  recipeRows,
  type Ingredient,
  type RecipeLine,
} from './recipe';
import type { Product } from '../shell/records';

const searchIngredients = (text: string) => productMatches(text, { is_raw_material: true });

export interface RecipeEditorProps {
  /** The dish being edited; none for a new product. */
  productId: number | null;
  /** Changes with every opening of the dialog, so the recipe is read again. */
  loadKey: number;
  value: readonly RecipeLine[];
  onChange: (lines: RecipeLine[]) => void;
  sellingPrice: number;
}

export function RecipeEditor({ productId, loadKey, value, onChange, sellingPrice }: RecipeEditorProps) {
  const [picked, setPicked] = useState<Ingredient | null>(null);
  /** The ingredients read so far: those of the lines and those picked. */
  const [known, setKnown] = useState<Ingredient[]>([]);
  /** Whether the shop has any raw material; unknown until asked. */
  const [anyRawMaterial, setAnyRawMaterial] = useState<boolean | null>(null);
  const [quantity, setQuantity] = useState('');
  const [warning, setWarning] = useState('');
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  useEffect(() => {
    if (productId === null) return;
    let live = true;
    api.recipes.get(productId).then(
      (reply) => {
        const lines = linesOfRecipe(reply);
        if (live && lines) onChangeRef.current(lines);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [productId, loadKey]);

  useEffect(() => {
    let live = true;
    api.products.getAll({ is_raw_material: true, limit: 1 }).then(
      (reply) => live && setAnyRawMaterial(reply.length > 0),
      () => live && setAnyRawMaterial(true),
    );
    return () => {
      live = false;
    };
  }, [loadKey]);

  // A line's ingredient is read by its id; one that is no longer an active raw material
  // stays unknown, as it is no longer offered.
  const unread = value.map((line) => line.ingredient_id).filter((id) => !known.some((i) => i.id === id));
  const unreadKey = unread.join(',');
  useEffect(() => {
    if (unreadKey === '') return;
    let live = true;
    const ids = unreadKey.split(',').map(Number);
    void Promise.all(ids.map((id) => api.products.getById(id).catch(() => null))).then((found) => {
      if (!live) return;
      const read = ingredientsOf(found.filter((p): p is Product => p !== null && typeof p === 'object'));
      setKnown((k) => [...k, ...read.filter((i) => !k.some((old) => old.id === i.id))]);
    });
    return () => {
      live = false;
    };
  }, [unreadKey]);

  const rows = recipeRows(value, known);
  const cost = plateCost(value, known);
  const margin = marginChip(cost, sellingPrice);
  const unit = picked?.unit;

  const add = () => {
    const result = addRecipeLine(value, picked, quantity);
    if ('warning' in result) {
      setWarning(result.warning);
      return;
    }
    onChange(result.lines);
    if (picked && !known.some((i) => i.id === picked.id)) setKnown((k) => [...k, picked]);
    setPicked(null);
    setQuantity('');
    setWarning('');
  };

  return (
    <Box data-testid="recipe-editor">
      <Typography variant="body2" color="textSecondary" sx={{ mb: 1.5 }}>
        What one plate of this uses. Leave it empty for anything bought ready to serve — that keeps its own stock as usual.
      </Typography>
      {anyRawMaterial === false ? (
        <Alert severity="info">
          No raw materials yet. Add the ingredients as products first and tick "Raw material" on each, and they will be offered here.
        </Alert>
      ) : (
        <>
          <Box sx={{ display: 'flex', gap: 1.5, alignItems: 'flex-start' }}>
            <SearchPicker
              sx={{ flexGrow: 1 }}
              autoHighlight
              value={picked}
              search={searchIngredients}
              hidden={(option) => value.some((line) => line.ingredient_id === option.id)}
              getOptionLabel={(option) => option.name}
              onChange={(option) => {
                setPicked(option);
                setWarning('');
              }}
              label="Ingredient"
            />
            <TextField
              size="small"
              type="number"
              label={unit ? `Qty (${unit})` : 'Quantity'}
              sx={{ width: 150 }}
              value={quantity}
              onChange={(e) => {
                setQuantity(e.target.value);
                setWarning('');
              }}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  add();
                }
              }}
            />
            <Button variant="outlined" onClick={add} sx={{ height: 40 }}>
              Add
            </Button>
          </Box>
          {warning !== '' && (
            <Alert severity="warning" sx={{ mt: 1 }} data-testid="recipe-warning">
              {warning}
            </Alert>
          )}
        </>
      )}
      {rows.length > 0 && (
        <>
          <Table size="small" sx={{ mt: 1.5 }} data-testid="recipe-lines">
            <TableHead>
              <TableRow>
                <TableCell>Ingredient</TableCell>
                <TableCell>Per plate</TableCell>
                <TableCell align="right">Cost</TableCell>
                <TableCell>In stock</TableCell>
                <TableCell />
              </TableRow>
            </TableHead>
            <TableBody>
              {rows.map((row) => (
                <TableRow key={row.ingredient_id} data-testid="recipe-line" data-ingredient={row.name}>
                  <TableCell>{row.name}</TableCell>
                  <TableCell>{row.perPlate}</TableCell>
                  <TableCell align="right">{row.cost}</TableCell>
                  <TableCell>
                    {row.inStock}
                    {row.plates !== null && (
                      <Typography variant="caption" color="textSecondary" component="div" data-testid="recipe-plates">
                        {row.plates}
                      </Typography>
                    )}
                  </TableCell>
                  <TableCell padding="checkbox">
                    <IconButton
                      size="small"
                      aria-label={`Remove ${row.name}`}
                      onClick={() => onChange(value.filter((line) => line.ingredient_id !== row.ingredient_id))}
                    >
                      <CloseIcon fontSize="small" />
                    </IconButton>
                  </TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
          <Box sx={{ display: 'flex', gap: 1, mt: 1.5 }}>
            <Chip label={plateCostText(cost)} data-testid="plate-cost" />
            {margin && <Chip variant="outlined" color={margin.color} label={margin.text} data-testid="plate-margin" />}
          </Box>
        </>
      )}
    </Box>
  );
}
