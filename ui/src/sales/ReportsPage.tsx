// The reports screen: for a range of local days, the sales totals, sales by day, best
// sellers, the stock valuation, the purchases with their vendors, and one party's
// ledger. It only reads.
import { useEffect, useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { useAppSettings } from '../accounts';
import type { PurchaseListRow, StockSummary } from '../shell/records';
import { api } from '../shell/api';
import { formatAmount, formatMoney, formatQuantity } from '../shell/format';
import { DateField } from '../shell/DateField';
import { SearchPicker, partyMatches } from '../shell/SearchPicker';
import type { SalesPeriodRow, TopProductRow } from './dashboardRules';
import { FigureTable, PeriodTable, TopProductsTable } from './FigureTables';
import { StockValuationList } from './StockValuationList';
import type { Party } from './partyCustomer';
import { PartyLedgerPanel } from './PartyLedgerPanel';
import { netDifference, partyOptionLabel, purchasesTotal, purchaseView, rangeTotals, reportRange, topVendors } from './reportRules';

function Card({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <Paper variant="outlined" sx={{ p: 2 }} data-testid={testId}>
      <Typography color="textSecondary">{label}</Typography>
      <Typography variant="h5" sx={{ typography: 'mono', fontWeight: 700 }} data-testid="card-value">
        {value}
      </Typography>
    </Paper>
  );
}

export function ReportsPage() {
  const { settings } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const money = (amount: number) => formatMoney(amount, symbol);
  const [tab, setTab] = useState(0);
  const [range, setRange] = useState(() => reportRange(new Date()));
  const { from, to } = range;
  const [periodRows, setPeriodRows] = useState<SalesPeriodRow[]>([]);
  const [topProducts, setTopProducts] = useState<TopProductRow[]>([]);
  const [stock, setStock] = useState<StockSummary | null>(null);
  const [purchases, setPurchases] = useState<PurchaseListRow[]>([]);
  const [party, setParty] = useState<Party | null>(null);
  const rangeTicket = useRef(0);

  useEffect(() => {
    const ticket = ++rangeTicket.current;
    const current = () => ticket === rangeTicket.current;
    // No handler: a failure keeps what was shown and reaches the page's error record.
    void api.reports.sales(from, to, 'day').then((reply) => current() && setPeriodRows(reply));
    void api.reports.topProducts(from, to, 20).then((reply) => current() && setTopProducts(reply));
    void api.inventory.getSummary().then((reply) => current() && setStock(reply));
    void api.purchases.getAll(from, to).then((reply) => current() && setPurchases(reply));
  }, [from, to]);

  const totals = rangeTotals(periodRows);
  const categories = stock?.categories ?? [];
  const vendors = topVendors(purchases);
  const bought = purchasesTotal(purchases);
  const net = netDifference(totals.totalSales, bought);

  return (
    <Box sx={{ p: 3 }}>
      <Typography variant="h4" component="h1" sx={{ mb: 2 }}>
        Reports
      </Typography>
      <Box sx={{ display: 'flex', gap: 2, mb: 2 }}>
        <DateField label="From" value={from} onChange={(value) => setRange((r) => ({ ...r, from: value }))} />
        <DateField label="To" value={to} onChange={(value) => setRange((r) => ({ ...r, to: value }))} />
      </Box>
      <Box sx={{ display: 'grid', gap: 2, gridTemplateColumns: { xs: '1fr', md: 'repeat(3, 1fr)' }, mb: 2 }}>
        <Card label="Total Sales" value={money(totals.totalSales)} testId="card-total-sales" />
        <Card label="Total Orders" value={String(totals.totalOrders)} testId="card-total-orders" />
        <Card label="Average Order" value={money(totals.averageOrder)} testId="card-average-order" />
      </Box>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} variant="scrollable" sx={{ mb: 2 }}>
        <Tab label="Sales by Day" />
        <Tab label="Top Products" />
        <Tab label="Inventory Reports" />
        <Tab label="Purchase Reports" />
        <Tab label="Party Ledger" />
      </Tabs>

      {tab === 0 && <PeriodTable rows={periodRows} symbol={symbol} empty="No sales data for this period" testId="sales-by-day" />}

      {tab === 1 && <TopProductsTable rows={topProducts} symbol={symbol} quantityHead="Quantity Sold" testId="top-products" />}

      {tab === 2 && (
        <Box sx={{ display: 'grid', gap: 2 }}>
          <StockValuationList symbol={symbol} />
          <FigureTable
            title="Category-wise Summary"
            head={['Category', 'Total Qty', `Cost Value (${symbol})`, `Retail Value (${symbol})`]}
            empty={null}
            testId="category-summary"
            after={
              <Box sx={{ textAlign: 'right', mt: 2 }} data-testid="stock-totals">
                <Typography sx={{ typography: 'mono' }}>Total at Cost: {money(stock?.cost_value ?? 0)}</Typography>
                <Typography sx={{ typography: 'mono' }}>Total at Retail: {money(stock?.retail_value ?? 0)}</Typography>
              </Box>
            }
          >
            {categories.map((row) => (
              <TableRow key={row.category}>
                <TableCell>{row.category}</TableCell>
                <TableCell>{formatQuantity(row.quantity)}</TableCell>
                <TableCell>{formatAmount(row.cost_value)}</TableCell>
                <TableCell>{formatAmount(row.retail_value)}</TableCell>
              </TableRow>
            ))}
          </FigureTable>
        </Box>
      )}

      {tab === 3 && (
        <Box sx={{ display: 'grid', gap: 2 }}>
          <FigureTable
            title={`Purchases (${from} to ${to})`}
            head={['Date', 'PO #', 'Vendor', `Subtotal (${symbol})`, `Tax (${symbol})`, `Total (${symbol})`]}
            empty="No purchases in this period"
            testId="purchases"
          >
            {purchases.map(purchaseView).map((p) => (
              <TableRow key={p.id}>
                <TableCell>{p.date}</TableCell>
                <TableCell>{p.number}</TableCell>
                <TableCell>{p.vendor}</TableCell>
                <TableCell>{formatAmount(p.subtotal)}</TableCell>
                <TableCell>{formatAmount(p.tax)}</TableCell>
                <TableCell>{formatAmount(p.total)}</TableCell>
              </TableRow>
            ))}
          </FigureTable>
          <FigureTable
            title="Top Vendors by Purchase Value"
            head={['#', 'Vendor', `Total Purchases (${symbol})`]}
            empty="No vendor data"
            testId="top-vendors"
          >
            {vendors.map((v, i) => (
              <TableRow key={v.vendor}>
                <TableCell>{i + 1}</TableCell>
                <TableCell>{v.vendor}</TableCell>
                <TableCell>{formatAmount(v.total)}</TableCell>
              </TableRow>
            ))}
          </FigureTable>
          <Paper variant="outlined" sx={{ p: 2 }} data-testid="comparison">
            <Typography variant="h6" sx={{ mb: 1 }}>
              Purchase vs Sales Comparison
            </Typography>
            <Box sx={{ display: 'grid', gap: 2, gridTemplateColumns: 'repeat(3, 1fr)', textAlign: 'center' }}>
              {[
                { label: 'Total Sales', value: totals.totalSales, colour: 'success.main' },
                { label: 'Total Purchases', value: bought, colour: 'warning.main' },
                { label: 'Net Difference', value: net, colour: net >= 0 ? 'success.main' : 'error.main' },
              ].map((f) => (
                <Box key={f.label}>
                  <Typography color="textSecondary">{f.label}</Typography>
                  <Typography variant="h6" sx={{ color: f.colour, typography: 'mono', fontWeight: 700 }} data-testid="comparison-value">
                    {money(f.value)}
                  </Typography>
                </Box>
              ))}
            </Box>
          </Paper>
        </Box>
      )}

      {tab === 4 && (
        <Box sx={{ display: 'grid', gap: 2 }}>
          <SearchPicker<Party>
            sx={{ maxWidth: 400 }}
            value={party}
            onChange={setParty}
            search={partyMatches}
            getOptionLabel={partyOptionLabel}
            label="Select Party"
          />
          {!party ? (
            <Paper variant="outlined" sx={{ p: 4, textAlign: 'center' }}>
              <Typography color="textSecondary">Select a party to view their ledger</Typography>
            </Paper>
          ) : (
            <PartyLedgerPanel party={party} from={from} to={to} symbol={symbol} />
          )}
        </Box>
      )}
    </Box>
  );
}
