// The bill lines of the purchase and purchase order dialogs: a product picker that
// searches the catalogue, number fields for quantity, price and rate, the line's tax and
// total, and a remove button; with "Add Item" and the totals below. "Add Item" puts the
// focus in the new line's product, where the next key belongs.
import { useEffect, useMemo, useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Divider from '@mui/material/Divider';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import DeleteIcon from '@mui/icons-material/Delete';
import { formatMoney } from '../shell/format';
import { prefilledField } from '../shell/prefilled';
import { SearchPicker, productMatches } from '../shell/SearchPicker';
import {
  editLine,
  emptyLine,
  numberFromText,
  productLabel,
  removeLine,
  replaceLine,
  type DraftLine,
  type LineField,
  type LineTotals,
} from './lineRules';
import type { ProductChoice } from './types';
import { RowButton } from '../shell/widgets';

/** A number field that keeps what is typed while it reads as the value held. */
function NumberCell({ value, label, onChange }: { value: number; label: string; onChange: (value: number) => void }) {
  const [text, setText] = useState(String(value));
  useEffect(() => {
    setText((typed) => (numberFromText(typed) === value ? typed : String(value)));
  }, [value]);
  return (
    <TextField
      size="small"
      type="number"
      fullWidth
      {...prefilledField}
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        onChange(numberFromText(event.target.value));
      }}
      slotProps={{ htmlInput: { 'aria-label': label, step: 'any' } }}
    />
  );
}

const searchProducts = (text: string) => productMatches(text);

function ProductPicker({ line, onChange }: { line: DraftLine; onChange: (product: ProductChoice | null) => void }) {
  const [chosen, setChosen] = useState<ProductChoice | null>(null);
  // The product chosen here, or the line's own one (an order being edited) as it reads.
  const value = useMemo<ProductChoice | null>(() => {
    if (line.product_id <= 0) return null;
    if (chosen?.id === line.product_id) return chosen;
    return { id: line.product_id, name: line.product_name, cost_price: line.unit_price, gst_rate: line.gst_rate };
  }, [chosen, line.product_id, line.product_name, line.unit_price, line.gst_rate]);
  return (
    <SearchPicker
      value={value}
      onChange={(product) => {
        setChosen(product);
        onChange(product);
      }}
      search={searchProducts}
      getOptionLabel={productLabel}
      placeholder="Select product..."
      ariaLabel="Product"
    />
  );
}

export interface LineTableProps {
  lines: DraftLine[];
  onChange: (lines: DraftLine[]) => void;
  totals: LineTotals;
  currencySymbol: string;
  /** Whether the last line may be removed too. */
  removeLast: boolean;
}

export function LineTable({ lines, onChange, totals, currencySymbol, removeLast }: LineTableProps) {
  const set = (index: number, field: LineField, value: number) =>
    onChange(replaceLine(lines, index, editLine(lines[index], field, value, [])));
  const choose = (index: number, product: ProductChoice | null) =>
    onChange(replaceLine(lines, index, editLine(lines[index], 'product_id', product?.id ?? 0, product ? [product] : [])));
  const money = { typography: 'mono' };
  const bodyRef = useRef<HTMLTableSectionElement | null>(null);
  const lineAdded = useRef(false);
  useEffect(() => {
    if (!lineAdded.current) return;
    lineAdded.current = false;
    bodyRef.current?.querySelector<HTMLInputElement>('[data-testid="bill-line"]:last-child input')?.focus();
  }, [lines.length]);

  return (
    <>
      <Table size="small" sx={{ tableLayout: 'fixed', '& td, & th': { px: 0.75 } }}>
        <TableHead>
          <TableRow>
            <TableCell sx={{ width: '30%' }}>Product</TableCell>
            <TableCell sx={{ width: '10%' }}>Qty</TableCell>
            <TableCell sx={{ width: '15%' }}>Unit Price</TableCell>
            <TableCell sx={{ width: '10%' }}>GST%</TableCell>
            <TableCell sx={{ width: '12%' }} align="right">
              Tax
            </TableCell>
            <TableCell sx={{ width: '15%' }} align="right">
              Total
            </TableCell>
            <TableCell sx={{ width: '8%' }} />
          </TableRow>
        </TableHead>
        <TableBody ref={bodyRef}>
          {lines.map((line, index) => (
            <TableRow key={index} data-testid="bill-line">
              <TableCell>
                <ProductPicker line={line} onChange={(product) => choose(index, product)} />
              </TableCell>
              <TableCell>
                <NumberCell label="Qty" value={line.quantity} onChange={(v) => set(index, 'quantity', v)} />
              </TableCell>
              <TableCell>
                <NumberCell label="Unit Price" value={line.unit_price} onChange={(v) => set(index, 'unit_price', v)} />
              </TableCell>
              <TableCell>
                <NumberCell label="GST%" value={line.gst_rate} onChange={(v) => set(index, 'gst_rate', v)} />
              </TableCell>
              <TableCell align="right" sx={money} data-testid="line-tax">
                {line.tax_amount.toFixed(2)}
              </TableCell>
              <TableCell align="right" sx={{ ...money, fontWeight: 600 }} data-testid="line-total">
                {line.line_total.toFixed(2)}
              </TableCell>
              <TableCell align="center">
                <RowButton
                  title="Remove line"
                  color="error"
                  icon={<DeleteIcon fontSize="small" />}
                  disabled={!removeLast && lines.length <= 1}
                  onClick={() => onChange(removeLine(lines, index))}
                />
              </TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
      <Button
        startIcon={<AddIcon />}
        onClick={() => {
          lineAdded.current = true;
          onChange([...lines, emptyLine()]);
        }}
        sx={{ mt: 1 }}
      >
        Add Item
      </Button>
      <Divider sx={{ my: 2 }} />
      <Box sx={{ textAlign: 'right' }} data-testid="bill-totals">
        <Typography>
          Subtotal: <b data-testid="bill-subtotal">{formatMoney(totals.subtotal, currencySymbol)}</b>
        </Typography>
        <Typography>
          Tax: <b data-testid="bill-tax">{formatMoney(totals.tax, currencySymbol)}</b>
        </Typography>
        <Typography variant="h6" sx={{ fontWeight: 700 }}>
          Total: <span data-testid="bill-total">{formatMoney(totals.total, currencySymbol)}</span>
        </Typography>
      </Box>
    </>
  );
}
