// The purchases tab: the date range, New Purchase, and the purchases of the range with
// their printed bills.
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import AddIcon from '@mui/icons-material/Add';
import ReceiptLongIcon from '@mui/icons-material/ReceiptLong';
import { DateField } from '../shell/DateField';
import { purchaseLocalDate } from './purchaseRules';
import type { PurchaseListRow } from '../shell/records';
import { ListTable, RowButton } from '../shell/widgets';

export interface PurchasesTabProps {
  purchases: PurchaseListRow[];
  loading: boolean;
  from: string;
  to: string;
  onRange: (from: string, to: string) => void;
  onNewPurchase: () => void;
  onViewInvoice: (purchase: PurchaseListRow) => void;
  /** The purchase whose bill is being read, if any. */
  opening: number | null;
  currencySymbol: string;
}

export function PurchasesTab({
  purchases,
  loading,
  from,
  to,
  onRange,
  onNewPurchase,
  onViewInvoice,
  opening,
  currencySymbol,
}: PurchasesTabProps) {
  const money = { typography: 'mono' };
  return (
    <>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, mb: 2 }}>
        <DateField label="From" value={from} onChange={(value) => onRange(value, to)} />
        <DateField label="To" value={to} onChange={(value) => onRange(from, value)} />
        <Box sx={{ flexGrow: 1 }} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={onNewPurchase}>
          New Purchase
        </Button>
      </Box>
      <ListTable
        columns={[
          'Purchase #',
          'Date',
          'Vendor',
          ['Subtotal', 'right'],
          ['Tax', 'right'],
          [`Total (${currencySymbol})`, 'right'],
          'Status',
          ['Actions', 'center'],
        ]}
        loading={loading}
        empty="No purchases found"
      >
        {purchases.map((p) => (
          <TableRow key={p.id} data-purchase={p.purchase_number}>
            <TableCell sx={{ typography: 'mono', fontWeight: 700 }}>{p.purchase_number}</TableCell>
            <TableCell sx={{ whiteSpace: 'nowrap' }}>{purchaseLocalDate(p)}</TableCell>
            <TableCell>{p.supplier_name || '—'}</TableCell>
            <TableCell align="right" sx={money}>
              {p.subtotal.toFixed(2)}
            </TableCell>
            <TableCell align="right" sx={money}>
              {p.tax_amount.toFixed(2)}
            </TableCell>
            <TableCell align="right" sx={{ ...money, fontWeight: 700 }}>
              {p.total.toFixed(2)}
            </TableCell>
            <TableCell>
              <Chip size="small" variant="outlined" color="success" label={p.status} />
            </TableCell>
            <TableCell align="center">
              <RowButton
                title="View Invoice"
                disabled={opening !== null}
                onClick={() => onViewInvoice(p)}
                icon={opening === p.id ? <CircularProgress size={18} /> : <ReceiptLongIcon fontSize="small" />}
              />
            </TableCell>
          </TableRow>
        ))}
      </ListTable>
    </>
  );
}
