// One product's page: its figures, its stock movements and the latest sales that
// held it, with editing, a stock adjustment, labels and deactivation.

import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Divider from '@mui/material/Divider';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { formatAmount, formatQuantity, toDate } from '../shell/format';
import { MovementCells } from './AdjustmentsTab';
import { BarcodeLabelDialog } from './BarcodeLabelDialog';
import { FigureCard, FigureRow } from './FigureCard';
import { localDateText } from './inventoryRules';
import { ListNotice, TableNotice } from '../shell/ListStates';
import { shortDecimal } from './numbers';
import { ProductDialog } from './ProductDialog';
import { marginText, productSalesHistory, stockColour, type SalesHistoryRow } from './productDetail';
import { StockAdjustmentDialog, type AdjustmentValues } from './StockAdjustmentDialog';
import type { InventoryMovement, Product } from '../shell/records';

const listSales = (limit: number) => api.sales.getAll(null, null, null, limit);
const getSale = (id: number) => api.sales.getById(id);

function InfoLine({ label, value, mono = false }: { label: string; value: ReactNode; mono?: boolean }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', py: 0.5, gap: 2 }}>
      <Typography variant="body2" color="textSecondary">
        {label}
      </Typography>
      <Typography
        variant="body2"
        sx={{ fontWeight: 500, typography: mono ? 'mono' : undefined, textAlign: 'right', minWidth: 0, overflowWrap: 'anywhere' }}
      >
        {value}
      </Typography>
    </Box>
  );
}

function Overview({ product, currency }: { product: Product; currency: string }) {
  const money = (n: number) => currency + formatAmount(n);
  const qty = (n: number) => `${formatQuantity(n)} ${product.unit}`;
  return (
    <Box sx={{ display: 'grid', gridTemplateColumns: { xs: '1fr', md: '1fr 1fr' }, gap: 2 }}>
      <Paper variant="outlined" sx={{ p: 2 }}>
        <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 1 }}>
          Product Information
        </Typography>
        <InfoLine label="Product Name" value={product.name} />
        <InfoLine label="Item Code" value={product.item_code || '--'} mono />
        <InfoLine label="SKU" value={product.sku || '--'} mono />
        <InfoLine label="Barcode" value={product.barcode || '--'} mono />
        <InfoLine label="HSN Code" value={product.hsn_code || '--'} mono />
        <InfoLine label="Category" value={product.category_name || '--'} />
        <InfoLine label="Unit" value={product.unit} />
        <InfoLine label="Track Inventory" value={product.track_inventory ? 'Yes' : 'No'} />
        <InfoLine label="Status" value={product.is_active ? 'Active' : 'Inactive'} />
      </Paper>
      <Paper variant="outlined" sx={{ p: 2 }}>
        <Typography variant="subtitle1" sx={{ fontWeight: 600, mb: 1 }}>
          Pricing & Stock
        </Typography>
        <InfoLine label="Selling Price" value={money(product.price)} />
        <InfoLine label="Cost Price" value={money(product.cost_price)} />
        <InfoLine label="Margin" value={marginText(product)} />
        <InfoLine label="GST Rate" value={`${shortDecimal(product.gst_rate)}%`} />
        <InfoLine label="Cess Rate" value={`${shortDecimal(product.cess_rate)}%`} />
        <Divider sx={{ my: 1 }} />
        <InfoLine label="Current Stock" value={qty(product.stock_quantity)} />
        <InfoLine label="Low Stock Threshold" value={qty(product.low_stock_threshold)} />
        <InfoLine label="Stock Value (Cost)" value={money(product.stock_quantity * product.cost_price)} />
        <InfoLine label="Stock Value (Retail)" value={money(product.stock_quantity * product.price)} />
      </Paper>
    </Box>
  );
}

function HistoryTable({ headings, children }: { headings: string[]; children: ReactNode }) {
  return (
    <TableContainer component={Paper} variant="outlined">
      <Table size="small">
        <TableHead>
          <TableRow>
            {headings.map((h) => (
              <TableCell key={h}>{h.toUpperCase()}</TableCell>
            ))}
          </TableRow>
        </TableHead>
        <TableBody>{children}</TableBody>
      </Table>
    </TableContainer>
  );
}

function saleDate(text: string): string {
  const date = toDate(text);
  return date ? localDateText(date) : text.slice(0, 10);
}

export function ProductDetailPage() {
  const { productId } = useParams();
  const id = Number(productId);
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [product, setProduct] = useState<Product | null>(null);
  const [tab, setTab] = useState(0);
  const [movements, setMovements] = useState<InventoryMovement[] | null>(null);
  const [sales, setSales] = useState<SalesHistoryRow[] | null>(null);
  const [editOpen, setEditOpen] = useState(false);
  const [labelOpen, setLabelOpen] = useState(false);
  const [adjustOpen, setAdjustOpen] = useState(false);
  const [values, setValues] = useState<AdjustmentValues>({ type: 'adjustment', quantity: '', reason: '' });

  const loadProduct = useCallback(async () => {
    const reply = await api.products.getById(id);
    if (reply && reply.id === id) setProduct(reply);
  }, [id]);

  const loadMovements = useCallback(async () => {
    setMovements(null);
    setMovements(await api.inventory.getMovements(id, null, null, null, null));
  }, [id]);

  useEffect(() => {
    setProduct(null);
    void loadProduct();
  }, [loadProduct]);

  useEffect(() => {
    let live = true;
    if (tab === 1) void loadMovements();
    if (tab === 2) {
      setSales(null);
      void productSalesHistory(id, listSales, getSale).then((rows) => {
        if (live) setSales(rows);
      });
    }
    return () => {
      live = false;
    };
  }, [tab, id, loadMovements]);

  const back = (
    <Button startIcon={<ArrowBackIcon />} onClick={() => navigate('/products')} sx={{ mb: 2 }}>
      Back to Products
    </Button>
  );
  if (!product) {
    return (
      <Box data-testid="product-detail">
        {back}
        <Typography color="textSecondary">Loading...</Typography>
      </Box>
    );
  }

  const codes: [string, string | null, boolean][] = [
    ['Item Code: ', product.item_code, true],
    ['SKU: ', product.sku, false],
    ['Barcode: ', product.barcode, false],
    ['HSN: ', product.hsn_code, true],
  ];

  return (
    <Box data-testid="product-detail">
      {back}
      <Paper variant="outlined" sx={{ p: 2, mb: 2, display: 'flex', gap: 2, flexWrap: 'wrap', alignItems: 'flex-start' }}>
        <Box sx={{ flex: '1 1 280px', minWidth: 0 }}>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 1 }}>
            <Typography
              variant="h5"
              component="h1"
              sx={{ fontWeight: 600, minWidth: 0, overflowWrap: 'anywhere' }}
              data-testid="product-name"
            >
              {product.name}
            </Typography>
            <Chip
              size="small"
              variant="outlined"
              color={product.is_active ? 'success' : 'error'}
              label={product.is_active ? 'Active' : 'Inactive'}
              data-testid="product-status"
            />
          </Box>
          <Box sx={{ display: 'flex', flexWrap: 'wrap', columnGap: 3, rowGap: 0.5, alignItems: 'center' }}>
            {codes
              .filter(([, value]) => value)
              .map(([label, value, mono]) => (
                <Typography key={label} variant="body2" color="textSecondary">
                  {label}
                  <Box
                    component="span"
                    sx={mono ? { typography: 'mono', fontWeight: label === 'Item Code: ' ? 700 : undefined } : undefined}
                  >
                    {value}
                  </Box>
                </Typography>
              ))}
            {product.category_name && <Chip size="small" variant="outlined" label={product.category_name} />}
          </Box>
        </Box>
        <Box sx={{ display: 'flex', gap: 1, flexWrap: 'wrap' }}>
          <Button variant="outlined" onClick={() => setEditOpen(true)}>
            Edit
          </Button>
          <Button variant="outlined" onClick={() => setAdjustOpen(true)}>
            Adjust Stock
          </Button>
          <Button variant="outlined" onClick={() => setLabelOpen(true)}>
            Print Barcode
          </Button>
          {product.is_active && (
            <Button variant="outlined" color="error" onClick={() => void api.products.delete(product.id).then(() => loadProduct())}>
              Deactivate
            </Button>
          )}
        </Box>
      </Paper>
      <FigureRow>
        <FigureCard
          label="Current Stock"
          value={`${formatQuantity(product.stock_quantity)} ${product.unit}`}
          colour={stockColour(product)}
          testId="figure-stock"
        />
        <FigureCard label="Selling Price" value={currency + formatAmount(product.price)} colour="#1565C0" />
        <FigureCard label="Cost Price" value={currency + formatAmount(product.cost_price)} colour="#6A1B9A" />
        <FigureCard label="GST Rate" value={`${shortDecimal(product.gst_rate)}%`} colour="#00695C" />
        <FigureCard label="Cess Rate" value={`${shortDecimal(product.cess_rate)}%`} colour="#795548" />
      </FigureRow>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label="Overview" />
        <Tab label="Stock History" />
        <Tab label="Sales History" />
      </Tabs>
      {tab === 0 && <Overview product={product} currency={currency} />}
      {tab === 1 && (
        <HistoryTable headings={['Date', 'Type', 'Qty Change', 'Reason', 'User']}>
          <ListNotice
            loading={movements === null}
            empty={movements !== null && movements.length === 0}
            columns={5}
            emptyText="No stock history found"
          />
          {(movements ?? []).map((movement) => (
            <TableRow key={movement.id} data-testid="history-row">
              <MovementCells movement={movement} withProduct={false} />
            </TableRow>
          ))}
        </HistoryTable>
      )}
      {tab === 2 && (
        <HistoryTable headings={['Invoice #', 'Date', 'Qty Sold', `Price (${currency})`, `Total (${currency})`, 'Customer']}>
          {sales === null ? (
            <TableNotice columns={6} text="Loading..." />
          ) : sales.length === 0 ? (
            <TableNotice columns={6} text="No sales history found" testId="empty-row" />
          ) : (
            sales.map((row) => (
              <TableRow key={row.saleId} data-testid="sale-row">
                <TableCell sx={{ typography: 'mono', fontWeight: 700, color: 'primary.main' }}>{row.invoiceNumber}</TableCell>
                <TableCell>{saleDate(row.date)}</TableCell>
                <TableCell>{formatQuantity(row.quantity)}</TableCell>
                <TableCell>{formatAmount(row.unitPrice)}</TableCell>
                <TableCell sx={{ fontWeight: 700 }}>{formatAmount(row.total)}</TableCell>
                <TableCell>{row.customerName || '--'}</TableCell>
              </TableRow>
            ))
          )}
        </HistoryTable>
      )}

      <ProductDialog
        open={editOpen}
        product={product}
        onClose={() => setEditOpen(false)}
        onSaved={() => {
          setEditOpen(false);
          void loadProduct();
        }}
      />
      <StockAdjustmentDialog
        open={adjustOpen}
        product={product}
        values={values}
        onValues={setValues}
        onClose={() => setAdjustOpen(false)}
        onApplied={() => {
          setAdjustOpen(false);
          setValues((v) => ({ ...v, quantity: '', reason: '' }));
          void loadProduct();
          if (tab === 1) void loadMovements();
        }}
      />
      <BarcodeLabelDialog open={labelOpen} product={product} onClose={() => setLabelOpen(false)} />
    </Box>
  );
}
