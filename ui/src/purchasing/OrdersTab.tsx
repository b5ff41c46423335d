// The purchase orders tab: the counts, the status chips and search, New Purchase
// Order, and the orders with their view and edit buttons.
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import EditIcon from '@mui/icons-material/Edit';
import VisibilityIcon from '@mui/icons-material/Visibility';
import { purchaseOrderStatusColor } from './orderRules';
import {
  orderCounts,
  orderEditable,
  orderStatusFilters,
  searchOrders,
  stampLocalDate,
  statusFilterLabel,
  type OrderStatusFilter,
} from './purchaseRules';
import type { PurchaseOrder } from '../shell/records';
import { ListTable, RowButton } from '../shell/widgets';

export interface OrdersTabProps {
  orders: PurchaseOrder[];
  loading: boolean;
  status: OrderStatusFilter;
  onStatus: (status: OrderStatusFilter) => void;
  search: string;
  onSearch: (text: string) => void;
  onNew: () => void;
  onView: (order: PurchaseOrder) => void;
  onEdit: (order: PurchaseOrder) => void;
  currencySymbol: string;
}

function CountCard({ label, value, color }: { label: string; value: number; color: string }) {
  return (
    <Card variant="outlined" sx={{ p: 1.5, textAlign: 'center' }} data-testid={`po-count-${label}`}>
      <Typography variant="h4" component="div" sx={{ fontWeight: 700, color }} data-testid="po-count-value">
        {value}
      </Typography>
      <Typography variant="body2" color="text.secondary">
        {label}
      </Typography>
    </Card>
  );
}

export function OrdersTab({ orders, loading, status, onStatus, search, onSearch, onNew, onView, onEdit, currencySymbol }: OrdersTabProps) {
  const counts = orderCounts(orders);
  const shown = searchOrders(orders, search);
  const money = { typography: 'mono' };

  return (
    <>
      <Box sx={{ display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', gap: 2, mb: 2 }}>
        <CountCard label="Total POs" value={counts.total} color="primary.main" />
        <CountCard label="Draft" value={counts.draft} color="text.secondary" />
        <CountCard label="Confirmed" value={counts.confirmed} color="warning.main" />
        <CountCard label="Received" value={counts.received} color="success.main" />
      </Box>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1, mb: 2 }}>
        {orderStatusFilters.map((s) => (
          <Chip
            key={s || 'all'}
            label={statusFilterLabel(s)}
            color={s === status ? 'primary' : 'default'}
            variant={s === status ? 'filled' : 'outlined'}
            onClick={() => onStatus(s)}
            aria-pressed={s === status}
          />
        ))}
        <TextField
          size="small"
          placeholder="Search PO# or vendor..."
          value={search}
          onChange={(e) => onSearch(e.target.value)}
          slotProps={{ htmlInput: { 'aria-label': 'Search PO# or vendor...' } }}
          sx={{ ml: 1, width: 240 }}
        />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={onNew}>
          New Purchase Order
        </Button>
      </Box>
      <ListTable
        columns={[
          'PO #',
          'Date',
          'Vendor',
          ['Items', 'right'],
          ['Subtotal', 'right'],
          ['Tax', 'right'],
          [`Total (${currencySymbol})`, 'right'],
          'Status',
          'Expected',
          ['Actions', 'center'],
        ]}
        loading={loading && orders.length === 0}
        empty="No purchase orders found"
      >
        {shown.map((o) => (
          <TableRow key={o.id} data-po={o.po_number}>
            <TableCell sx={{ typography: 'mono', fontWeight: 700 }}>{o.po_number}</TableCell>
            <TableCell sx={{ whiteSpace: 'nowrap' }}>{stampLocalDate(o.purchase_date)}</TableCell>
            <TableCell>{o.party_name || '—'}</TableCell>
            <TableCell align="right">{o.items?.length ?? 0}</TableCell>
            <TableCell align="right" sx={money}>
              {o.subtotal.toFixed(2)}
            </TableCell>
            <TableCell align="right" sx={money}>
              {o.tax_amount.toFixed(2)}
            </TableCell>
            <TableCell align="right" sx={{ ...money, fontWeight: 700 }}>
              {o.total.toFixed(2)}
            </TableCell>
            <TableCell>
              <Chip size="small" variant="outlined" label={o.status.toUpperCase()} color={purchaseOrderStatusColor(o.status)} />
            </TableCell>
            <TableCell sx={{ whiteSpace: 'nowrap' }}>{o.expected_date ? o.expected_date.slice(0, 10) : '—'}</TableCell>
            <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
              <RowButton title="View Detail" icon={<VisibilityIcon fontSize="small" />} onClick={() => onView(o)} />
              {orderEditable(o.status) && <RowButton title="Edit" icon={<EditIcon fontSize="small" />} onClick={() => onEdit(o)} />}
            </TableCell>
          </TableRow>
        ))}
      </ListTable>
    </>
  );
}
