// The start screen: the day's figures and counts from the other modules, the recent
// sales trend and best sellers, and the stock overview, on three tabs. It reads once
// each time it is opened and never writes; the stock figures come added up, so the
// catalogue itself is never fetched.
import { useEffect, useState, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import AccountBalanceWalletIcon from '@mui/icons-material/AccountBalanceWallet';
import AssignmentReturnIcon from '@mui/icons-material/AssignmentReturn';
import CurrencyRupeeIcon from '@mui/icons-material/CurrencyRupee';
import PaymentsIcon from '@mui/icons-material/Payments';
import PeopleIcon from '@mui/icons-material/People';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import VerifiedUserIcon from '@mui/icons-material/VerifiedUser';
import WarningIcon from '@mui/icons-material/Warning';
import { useAppSettings } from '../accounts';
import type { StockSummary } from '../shell/records';
import { api } from '../shell/api';
import { formatAmount, formatMoney, formatQuantity } from '../shell/format';
import {
  countReply,
  greeting,
  partyFigures,
  potentialMargin,
  recentWindow,
  restockChipColour,
  salesTrend,
  type DailySummary,
  type SalesPeriodRow,
  type TopCustomer,
  type TopProductRow,
} from './dashboardRules';
import { FigureTable, Panel, PeriodTable, TopProductsTable } from './FigureTables';

const passOver = () => {};

interface Counts {
  customers: number;
  salesReturns: number;
  purchaseReturns: number;
  activeAmcs: number;
}

const noCounts: Counts = { customers: 0, salesReturns: 0, purchaseReturns: 0, activeAmcs: 0 };

function StatCard({ label, value, colour, icon }: { label: string; value: string; colour: string; icon: ReactNode }) {
  return (
    <Paper variant="outlined" sx={{ p: 2, display: 'flex', alignItems: 'center', gap: 2 }} data-testid="stat-card">
      <Box
        sx={{
          width: 48,
          height: 48,
          borderRadius: 2,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          color: colour,
          bgcolor: `${colour}15`,
          flexShrink: 0,
        }}
      >
        {icon}
      </Box>
      <Box sx={{ minWidth: 0, overflowWrap: 'anywhere' }}>
        <Typography variant="body2" color="textSecondary">
          {label}
        </Typography>
        <Typography variant="h6" sx={{ typography: 'mono', fontWeight: 700 }} data-testid="stat-value">
          {value}
        </Typography>
      </Box>
    </Paper>
  );
}

function FigureLine({ label, value, strong }: { label: string; value: string; strong?: boolean }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', py: 0.5 }}>
      <Typography color={strong ? 'success.main' : undefined} sx={{ fontWeight: strong ? 700 : undefined }}>
        {label}
      </Typography>
      <Typography color={strong ? 'success.main' : undefined} sx={{ typography: 'mono', fontWeight: strong ? 700 : 500 }}>
        {value}
      </Typography>
    </Box>
  );
}

const cardGrid = {
  display: 'grid',
  gap: 2,
  gridTemplateColumns: { xs: '1fr', sm: 'repeat(2, 1fr)', lg: 'repeat(4, 1fr)' },
} as const;
const twoColumns = { display: 'grid', gap: 2, gridTemplateColumns: { xs: '1fr', md: 'repeat(2, 1fr)' } } as const;

export function DashboardPage() {
  const { settings } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const money = (amount: number) => formatMoney(amount, symbol);
  const [tab, setTab] = useState(0);
  const [summary, setSummary] = useState<DailySummary | null>(null);
  const [counts, setCounts] = useState<Counts>(noCounts);
  const [balances, setBalances] = useState({ receivables: 0, payables: 0 });
  const [customers, setCustomers] = useState<TopCustomer[]>([]);
  const [trend, setTrend] = useState<SalesPeriodRow[]>([]);
  const [topProducts, setTopProducts] = useState<TopProductRow[]>([]);
  const [stock, setStock] = useState<StockSummary | null>(null);

  useEffect(() => {
    const { from, to: today } = recentWindow(new Date());
    const count = (key: keyof Counts) => (reply: unknown) => setCounts((c) => ({ ...c, [key]: countReply(reply) }));
    // The first three have no handler: their failures reach the page's error record.
    void api.reports.dailySummary(today).then((reply) => {
      setSummary(reply);
    });
    void api.inventory.getSummary().then((reply) => setStock(reply));
    // Counts and sums only: the lists behind them may be long.
    void api.customers.count().then(count('customers'));
    api.salesReturns.count().then(count('salesReturns'), passOver);
    api.purchaseReturns.count().then(count('purchaseReturns'), passOver);
    api.amc.count({ status: 'active' }).then(count('activeAmcs'), passOver);
    api.parties.getBalances().then((reply) => {
      const figures = partyFigures(reply);
      setBalances({ receivables: figures.receivables, payables: figures.payables });
      setCustomers(figures.customers);
    }, passOver);
    api.reports.sales(from, today, 'day').then((reply) => setTrend(salesTrend(reply)), passOver);
    api.reports.topProducts(from, today, 5).then((reply) => setTopProducts(reply), passOver);
  }, []);

  const pending = '...';
  const cards = [
    { label: "Today's Sales", value: summary ? money(summary.total_sales) : pending, colour: '#1565C0', icon: <CurrencyRupeeIcon /> },
    { label: 'Total Orders', value: summary ? String(summary.total_orders) : pending, colour: '#2E7D32', icon: <ShoppingCartIcon /> },
    { label: 'Low Stock Items', value: String(stock?.levels.low ?? 0), colour: '#E65100', icon: <WarningIcon /> },
    { label: 'Customers', value: String(counts.customers), colour: '#6A1B9A', icon: <PeopleIcon /> },
    { label: 'Receivables', value: money(balances.receivables), colour: '#00838F', icon: <AccountBalanceWalletIcon /> },
    { label: 'Payables', value: money(balances.payables), colour: '#AD1457', icon: <PaymentsIcon /> },
    {
      label: 'Total Returns',
      value: String(counts.salesReturns + counts.purchaseReturns),
      colour: '#F57F17',
      icon: <AssignmentReturnIcon />,
    },
    { label: 'Active AMCs', value: String(counts.activeAmcs), colour: '#4527A0', icon: <VerifiedUserIcon /> },
  ];
  const categories = stock?.categories ?? [];
  const costValue = stock?.cost_value ?? 0;
  const retailValue = stock?.retail_value ?? 0;

  return (
    <Box sx={{ p: 3 }}>
      <Typography variant="h4" component="h1">
        Dashboard
      </Typography>
      <Typography color="textSecondary" sx={{ mb: 2 }}>
        {greeting(settings.business_mode)}
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label="Overview" />
        <Tab label="Analytics" />
        <Tab label="Inventory" />
      </Tabs>

      {tab === 0 && (
        <>
          <Box sx={cardGrid}>
            {cards.map((card) => (
              <StatCard key={card.label} {...card} />
            ))}
          </Box>
          {summary && (
            <Box sx={{ ...twoColumns, mt: 2 }}>
              <Panel title="Payment Breakdown" testId="payment-breakdown">
                <FigureLine label="Cash" value={money(summary.cash_sales)} />
                <FigureLine label="Card" value={money(summary.card_sales)} />
                <FigureLine label="UPI" value={money(summary.upi_sales)} />
              </Panel>
              <Panel title="Today's Stats" testId="todays-stats">
                <FigureLine label="Average Order" value={money(summary.average_order)} />
                <FigureLine label="Total Tax" value={money(summary.total_tax)} />
                <FigureLine label="Total Discounts" value={money(summary.total_discount)} />
              </Panel>
            </Box>
          )}
        </>
      )}

      {tab === 1 && (
        <Box sx={{ display: 'grid', gap: 2 }}>
          <PeriodTable title="Sales Trend (Last 7 Days)" rows={trend} symbol={symbol} empty="No recent sales data" testId="sales-trend" />
          <Box sx={twoColumns}>
            <TopProductsTable title="Top 5 Selling Products" rows={topProducts} symbol={symbol} quantityHead="Qty" testId="top-products" />
            <FigureTable
              title="Top 5 Customers by Purchase Value"
              head={['#', 'Customer', `Total (${symbol})`]}
              empty="No customer data"
              testId="top-customers"
            >
              {customers.map((row, i) => (
                <TableRow key={`${row.name}-${i}`}>
                  <TableCell>{i + 1}</TableCell>
                  <TableCell>{row.name}</TableCell>
                  <TableCell>{formatAmount(row.total)}</TableCell>
                </TableRow>
              ))}
            </FigureTable>
          </Box>
          <FigureTable
            title="Sales by Category"
            head={['Category', 'Items in Stock', `Stock Value (${symbol})`]}
            empty="No category data"
            testId="sales-by-category"
          >
            {categories.map((row) => (
              <TableRow key={row.category}>
                <TableCell>{row.category}</TableCell>
                <TableCell>{formatQuantity(row.quantity)}</TableCell>
                <TableCell>{formatAmount(row.retail_value)}</TableCell>
              </TableRow>
            ))}
          </FigureTable>
        </Box>
      )}

      {tab === 2 && (
        <Box sx={{ display: 'grid', gap: 2 }}>
          <Box sx={{ display: 'grid', gap: 2, gridTemplateColumns: { xs: '1fr', md: 'repeat(3, 1fr)' } }}>
            {[
              { label: 'In Stock', value: stock?.in_stock ?? 0, colour: '#2E7D32', caption: 'Products above low stock threshold' },
              { label: 'Low Stock', value: stock?.low_stock ?? 0, colour: '#E65100', caption: 'Products below threshold but in stock' },
              { label: 'Out of Stock', value: stock?.out_of_stock ?? 0, colour: '#C62828', caption: 'Products with zero stock' },
            ].map((card) => (
              <Paper key={card.label} variant="outlined" sx={{ p: 2, overflowWrap: 'anywhere' }} data-testid="stock-card">
                <Typography color="textSecondary">{card.label}</Typography>
                <Typography variant="h4" sx={{ color: card.colour, typography: 'mono', fontWeight: 700 }} data-testid="stat-value">
                  {card.value}
                </Typography>
                <Typography variant="caption" color="textSecondary">
                  {card.caption}
                </Typography>
              </Paper>
            ))}
          </Box>
          <Panel title="Inventory Value Summary" testId="inventory-value">
            <FigureLine label="Total Cost Value" value={money(costValue)} />
            <FigureLine label="Total Retail Value" value={money(retailValue)} />
            <FigureLine
              label="Potential Margin"
              value={money(potentialMargin({ cost_value: costValue, retail_value: retailValue }))}
              strong
            />
          </Panel>
          <FigureTable
            title="Top Items Needing Restock"
            head={['Product', 'Stock', 'Threshold']}
            empty="All products are well stocked"
            testId="restock"
          >
            {(stock?.restock ?? []).map((p) => (
              <TableRow key={p.id}>
                <TableCell>{p.name}</TableCell>
                <TableCell>
                  <Chip
                    size="small"
                    variant="outlined"
                    color={restockChipColour(p.stock_quantity)}
                    label={formatQuantity(p.stock_quantity)}
                  />
                </TableCell>
                <TableCell>{formatQuantity(p.low_stock_threshold)}</TableCell>
              </TableRow>
            ))}
          </FigureTable>
        </Box>
      )}
    </Box>
  );
}
