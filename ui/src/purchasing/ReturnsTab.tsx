// The returns tab: New Purchase Return and the debit notes issued, each printable.
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import AssignmentReturnIcon from '@mui/icons-material/AssignmentReturn';
import PrintIcon from '@mui/icons-material/Print';
import { returnStatus, stampLocalMinute } from './purchaseRules';
import type { PurchaseReturn } from '../shell/records';
import { ListTable, RowButton } from '../shell/widgets';

export interface ReturnsTabProps {
  returns: PurchaseReturn[];
  loading: boolean;
  onNew: () => void;
  onPrint: (ret: PurchaseReturn) => void;
  currencySymbol: string;
}

export function ReturnsTab({ returns, loading, onNew, onPrint, currencySymbol }: ReturnsTabProps) {
  return (
    <>
      <Box sx={{ display: 'flex', justifyContent: 'flex-end', mb: 2 }}>
        <Button variant="contained" color="warning" startIcon={<AssignmentReturnIcon />} onClick={onNew}>
          New Purchase Return
        </Button>
      </Box>
      <ListTable
        columns={[
          'Return #',
          'Against Purchase #',
          'Date',
          'Vendor',
          [`Amount (${currencySymbol})`, 'right'],
          'Reason',
          'Status',
          ['Print', 'center'],
        ]}
        loading={loading}
        empty="No purchase returns"
      >
        {returns.map((r) => {
          const status = returnStatus(r.status);
          return (
            <TableRow key={r.id} data-return={r.return_number}>
              <TableCell sx={{ typography: 'mono', fontWeight: 700 }}>{r.return_number}</TableCell>
              <TableCell>{r.purchase_number}</TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap' }}>{stampLocalMinute(r.created_at)}</TableCell>
              <TableCell>{r.party_name || '—'}</TableCell>
              <TableCell align="right" sx={{ typography: 'mono', fontWeight: 700, color: 'error.main' }}>
                -{r.total.toFixed(2)}
              </TableCell>
              <TableCell>{r.reason || '—'}</TableCell>
              <TableCell>
                <Chip size="small" variant="outlined" color={status.color} label={status.label} />
              </TableCell>
              <TableCell align="center">
                <RowButton title="Print Debit Note" icon={<PrintIcon fontSize="small" />} onClick={() => onPrint(r)} />
              </TableCell>
            </TableRow>
          );
        })}
      </ListTable>
    </>
  );
}
