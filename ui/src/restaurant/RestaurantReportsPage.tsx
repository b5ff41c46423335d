// The reports screen of a restaurant: the day's service, the menu, the tables, and
// what went to the kitchen set against what was billed.

import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import LinearProgress from '@mui/material/LinearProgress';
import Paper from '@mui/material/Paper';
import Tab from '@mui/material/Tab';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';
import { api } from '../shell/api';
import { DateField } from '../shell/DateField';
import { KitchenVsBillingView } from './KitchenVsBillingView';
import {
  busiestChipText,
  dishMargin,
  foodCostNote,
  paymentRow,
  rupees,
  serviceFigures,
  shapeBars,
  tableTurnoverCells,
  type FigureText,
  type RestaurantReport,
} from './reportRules';
import { useRangeReport } from './screenHooks';
import { TableNotice } from '../shell/ListStates';
import { formatQuantity } from '../shell/format';
import { accentFor } from '../shell/theme';

const readReport = (from: string, to: string) => api.restaurantReports.summary(from, to);

function FigureCard({ figure }: { figure: FigureText }) {
  const theme = useTheme();
  return (
    <Paper variant="outlined" sx={{ p: 1.5, minWidth: 150, flex: '1 1 150px' }} data-testid="report-figure">
      <Typography variant="caption" color="text.secondary" data-testid="figure-label">
        {figure.label}
      </Typography>
      <Typography variant="h6" sx={{ fontWeight: 700, color: figure.colour && accentFor(theme, figure.colour) }} data-testid="figure-value">
        {figure.value}
      </Typography>
      {figure.note !== undefined && (
        <Typography variant="caption" color="text.secondary" data-testid="figure-note">
          {figure.note}
        </Typography>
      )}
    </Paper>
  );
}

function ServiceTab({ report }: { report: RestaurantReport }) {
  const note = foodCostNote(report);
  const busiest = busiestChipText(report.shape);
  return (
    <Box>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1.5, mb: 2 }}>
        {serviceFigures(report).map((figure) => (
          <FigureCard key={figure.label} figure={figure} />
        ))}
      </Box>
      {note && (
        <Alert severity="info" sx={{ mb: 2 }} data-testid="food-cost">
          {note.lead}
          <b>{note.share}</b>. Counted only for dishes that have a recipe.
        </Alert>
      )}
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, mb: 1 }}>
        <Typography variant="h6">The shape of the day</Typography>
        {busiest && <Chip size="small" label={busiest} data-testid="busiest-chip" />}
      </Box>
      {report.shape.length === 0 ? (
        <Typography color="text.secondary" sx={{ mb: 2 }}>
          No bills in this period.
        </Typography>
      ) : (
        <Box sx={{ mb: 2 }}>
          {shapeBars(report.shape).map((bar) => (
            <Box key={bar.label} sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 0.5 }} data-testid="shape-row">
              <Typography variant="body2" sx={{ width: 48, textAlign: 'right' }}>
                {bar.label}
              </Typography>
              <LinearProgress
                variant="determinate"
                value={bar.percent}
                aria-label={`Revenue at ${bar.label}`}
                sx={{ flex: 1, height: 14, borderRadius: 7 }}
              />
              <Typography variant="body2" sx={{ width: 90, textAlign: 'right' }}>
                {bar.money}
              </Typography>
              <Typography variant="body2" color="text.secondary" sx={{ width: 60 }}>
                {bar.bills}
              </Typography>
            </Box>
          ))}
        </Box>
      )}
      <Typography variant="h6" sx={{ mb: 1 }}>
        How they paid
      </Typography>
      <Table size="small" data-testid="payments-table">
        <TableHead>
          <TableRow>
            <TableCell>Method</TableCell>
            <TableCell align="right">Bills</TableCell>
            <TableCell align="right">Amount</TableCell>
            <TableCell align="right">Share</TableCell>
          </TableRow>
        </TableHead>
        <TableBody>
          {report.payments.map((row) => {
            const cells = paymentRow(row, report.revenue);
            return (
              <TableRow key={row.method}>
                <TableCell>{cells.method}</TableCell>
                <TableCell align="right">{cells.bills}</TableCell>
                <TableCell align="right">{cells.amount}</TableCell>
                <TableCell align="right">{cells.share}</TableCell>
              </TableRow>
            );
          })}
        </TableBody>
      </Table>
    </Box>
  );
}

function MenuTab({ report }: { report: RestaurantReport }) {
  return (
    <Table size="small" data-testid="dishes-table">
      <TableHead>
        <TableRow>
          <TableCell>Dish</TableCell>
          <TableCell align="right">Plates</TableCell>
          <TableCell align="right">On bills</TableCell>
          <TableCell align="right">Revenue</TableCell>
          <TableCell align="right">Cost</TableCell>
          <TableCell align="right">Margin</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {report.dishes.length === 0 && <TableNotice columns={6} testId="notice-row" text="Nothing sold in this period." />}
        {report.dishes.map((dish) => {
          const margin = dishMargin(dish);
          return (
            <TableRow key={`${dish.product_id}-${dish.name}`}>
              <TableCell>
                {dish.name}
                {dish.is_bar && <Chip size="small" variant="outlined" label="Bar" sx={{ ml: 1 }} />}
              </TableCell>
              <TableCell align="right" sx={{ fontWeight: 700 }}>
                {formatQuantity(dish.plates)}
              </TableCell>
              <TableCell align="right" sx={{ color: 'text.secondary' }}>
                {dish.orders}
              </TableCell>
              <TableCell align="right">{rupees(dish.revenue)}</TableCell>
              <TableCell align="right" sx={{ color: margin.cost === null ? 'text.secondary' : undefined }}>
                {margin.cost ?? 'no recipe'}
              </TableCell>
              <TableCell align="right">
                {margin.margin === null ? '—' : <Chip size="small" variant="outlined" color={margin.colour} label={margin.margin} />}
              </TableCell>
            </TableRow>
          );
        })}
      </TableBody>
    </Table>
  );
}

function TablesTab({ report }: { report: RestaurantReport }) {
  return (
    <Table size="small" data-testid="turnover-table">
      <TableHead>
        <TableRow>
          <TableCell>Table</TableCell>
          <TableCell align="right">Seats</TableCell>
          <TableCell align="right">Turns</TableCell>
          <TableCell align="right">Revenue</TableCell>
          <TableCell align="right">Average bill</TableCell>
          <TableCell align="right">Average sitting</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {report.tables.length === 0 && <TableNotice columns={6} testId="notice-row" text="No tables closed in this period." />}
        {report.tables.map((row, index) => {
          const cells = tableTurnoverCells(row);
          return (
            <TableRow key={`${row.table_name}-${index}`}>
              <TableCell sx={{ fontWeight: 700 }}>{cells.name}</TableCell>
              <TableCell align="right" sx={{ color: 'text.secondary' }}>
                {cells.seats}
              </TableCell>
              <TableCell align="right">{cells.turns}</TableCell>
              <TableCell align="right">{cells.revenue}</TableCell>
              <TableCell align="right">{cells.averageBill}</TableCell>
              <TableCell align="right">{cells.sitting}</TableCell>
            </TableRow>
          );
        })}
      </TableBody>
    </Table>
  );
}

export function RestaurantReportsPage() {
  const [tab, setTab] = useState(0);
  const {
    range,
    setFrom,
    setTo,
    data: report,
    loading,
    error,
    load,
  } = useRangeReport<RestaurantReport>(readReport, 'Could not build the report.');

  return (
    <Box>
      <Box sx={{ display: 'flex', alignItems: 'flex-end', gap: 2, mb: 2 }}>
        <Typography variant="h5" component="h1" sx={{ flexGrow: 1, fontWeight: 600 }}>
          Reports
        </Typography>
        <DateField label="From" value={range.from} onChange={setFrom} />
        <DateField label="To" value={range.to} onChange={setTo} />
        <Button variant="contained" disabled={loading} onClick={() => void load()}>
          Show
        </Button>
      </Box>
      {error !== '' && (
        <Alert severity="error" sx={{ mb: 2 }} data-testid="report-error">
          {error}
        </Alert>
      )}
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label="Service" />
        <Tab label="Menu" />
        <Tab label="Tables" />
        <Tab label="Kitchen vs Billing" />
      </Tabs>
      {tab === 0 && report && <ServiceTab report={report} />}
      {tab === 1 && report && <MenuTab report={report} />}
      {tab === 2 && report && <TablesTab report={report} />}
      {tab === 3 && <KitchenVsBillingView />}
    </Box>
  );
}
