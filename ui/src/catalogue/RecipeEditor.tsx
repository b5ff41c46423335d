// What one plate of a dish uses: the ingredient lines with their cost and the plates
// the stock allows, the plate cost and the margin at the dialog's selling price.

import { useEffect, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Autocomplete from '@mui/material/Autocomplete';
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
import {
  addRecipeLine,
  linesOfRecipe,
  marginChip,
  plateCost,
  plateCostText,
  recipeRows,
  type Ingredient,
  type RecipeLine,
} from './recipe';

export interface RecipeEditorProps {
  /** The dish being edited; none for a new product. */
  productId: number | null;
  /** Changes with every opening of the dialog, so the recipe is read again. */
  loadKey: number;
  ingredients: readonly Ingredient[];
  value: readonly RecipeLine[];
  onChange: (lines: RecipeLine[]) => void;
  sellingPrice: number;
}

export function RecipeEditor({ productId, loadKey, ingredients, value, onChange, sellingPrice }: RecipeEditorProps) {
  const [picked, setPicked] = useState<Ingredient | null>(null);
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

  const offered = ingredients.filter((i) => !value.some((line) => line.ingredient_id === i.id));
  const rows = recipeRows(value, ingredients);
  const cost = plateCost(value, ingredients);
  const margin = marginChip(cost, sellingPrice);
  const unit = picked?.unit;

  const add = () => {
    const result = addRecipeLine(value, picked, quantity);
    if ('warning' in result) {
      setWarning(result.warning);
      return;
    }
    onChange(result.lines);
    setPicked(null);
    setQuantity('');
    setWarning('');
  };

  return (
    <Box data-testid="recipe-editor">
      <Typography variant="body2" color="textSecondary" sx={{ mb: 1.5 }}>
        What one plate of this uses. Leave it empty for anything bought ready to serve — that keeps its own stock as usual.
      </Typography>
      {ingredients.length === 0 ? (
        <Alert severity="info">
          No raw materials yet. Add the ingredients as products first and tick "Raw material" on each, and they will be
          offered here.
        </Alert>
      ) : (
        <>
          <Box sx={{ display: 'flex', gap: 1.5, alignItems: 'flex-start' }}>
            <Autocomplete
              sx={{ flexGrow: 1 }}
              size="small"
              autoHighlight
              options={offered}
              value={picked}
              getOptionLabel={(option) => option.name}
              isOptionEqualToValue={(a, b) => a.id === b.id}
              onChange={(_, option) => {
                setPicked(option);
                setWarning('');
              }}
              renderInput={(params) => <TextField {...params} label="Ingredient" />}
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
