// "Sales & Returns": the sales and the sales returns of a date range, with reprints of
// a past sale, returns against a sale, credit notes and the sales CSV export. Each tab
// draws only the rows in view.
import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import Tab from '@mui/material/Tab';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import { DocumentNumber, HeadRow, type Column } from '../shell/widgets';
import TableRow from '@mui/material/TableRow';
import Tabs from '@mui/material/Tabs';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import AssignmentReturnIcon from '@mui/icons-material/AssignmentReturn';
import DescriptionIcon from '@mui/icons-material/Description';
import DownloadIcon from '@mui/icons-material/Download';
import PrintIcon from '@mui/icons-material/Print';
import ReceiptIcon from '@mui/icons-material/Receipt';
import VisibilityIcon from '@mui/icons-material/Visibility';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { ReadFailure } from '../shell/ReadFailure';
import { downloadText } from '../shell/csv';
import { formatAmount, formatMoney } from '../shell/format';
import { InvoicePreviewDialog } from '../shell/InvoicePreviewDialog';
import { DateField } from '../shell/DateField';
import { SpacerRow, VirtualTableContainer, useVirtualRows } from '../shell/VirtualRows';
import { actionsAtTheEdgeSx } from '../shell/theme';
import type { ReceiptData, SalesInvoiceData } from './billingRules';
import { CreditNoteDialog } from './CreditNoteDialog';
import {
  canReturn,
  creditNoteAfterReturn,
  creditNoteOfReturn,
  defaultRange,
  exportSalesCsv,
  historyFigures,
  invoiceOfSale,
  paymentChipText,
  receiptOfSale,
  saleStatusColour,
  shownTime,
  type CreditNoteData,
  type ReturnTotals,
  type SaleListRow,
  type SalesReturnRow,
} from './historyRules';
import { ReceiptDialog } from '../shell/documents/ReceiptDialog';
import { SalesReturnDetailDialog } from './SalesReturnDetailDialog';
import { SalesReturnDialog } from './SalesReturnDialog';
import type { SalesReturnCompletion } from './salesReturnRules';

const boldMono = { typography: 'mono', whiteSpace: 'nowrap', fontWeight: 700 } as const;
// A document number may break after its separators when the window is narrow.
const numberSx = { typography: 'mono' } as const;
const boldNumberSx = { ...numberSx, fontWeight: 700 };
// What was paid and what is owed go on to a second line rather than widen the table.
const wrappingChipSx = { height: 'auto', py: 0.25, '& .MuiChip-label': { whiteSpace: 'normal' } } as const;

function EmptyRow({ columns, text }: { columns: number; text: string }) {
  return (
    <TableRow>
      <TableCell colSpan={columns} align="center" sx={{ py: 4, color: 'text.secondary' }}>
        {text}
      </TableCell>
    </TableRow>
  );
}

/** The most sales, and returns, a range lists: the newest. */
const LISTED = 500;
const ROW_HEIGHT = 45;

/**
 * A tab's table drawing only the rows in view, inside its own scrolling box; the box
 * scrolls sideways when the window is too narrow for every column, the actions staying
 * in view.
 */
function WindowedTable<T>({
  rows,
  columns,
  empty,
  testId,
  children,
}: {
  rows: readonly T[];
  columns: readonly Column[];
  empty: string;
  testId: string;
  children: (row: T, index: number, measure: (element: Element | null) => void) => ReactNode;
}) {
  const virtual = useVirtualRows(rows.length, ROW_HEIGHT);
  return (
    <VirtualTableContainer rows={virtual} maxHeight="calc(100vh - 320px)" testId={`${testId}-scroll`}>
      <Table size="small" stickyHeader data-testid={testId} sx={actionsAtTheEdgeSx}>
        <TableHead>
          <HeadRow columns={columns} />
        </TableHead>
        <TableBody>
          {rows.length === 0 ? (
            <EmptyRow columns={columns.length} text={empty} />
          ) : (
            <>
              <SpacerRow height={virtual.before} columns={columns.length} />
              {virtual.items.map((item) => children(rows[item.index], item.index, virtual.measure))}
              <SpacerRow height={virtual.after} columns={columns.length} />
            </>
          )}
        </TableBody>
      </Table>
    </VirtualTableContainer>
  );
}

export function SalesHistoryPage() {
  const { settings, gstEnabled } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const initial = useMemo(() => defaultRange(new Date()), []);
  const [tab, setTab] = useState(0);
  const [sales, setSales] = useState<SaleListRow[]>([]);
  const [returns, setReturns] = useState<SalesReturnRow[]>([]);
  const [returnTotals, setReturnTotals] = useState<ReturnTotals | null>(null);
  const [loadFailure, setLoadFailure] = useState('');
  const [from, setFrom] = useState(initial.from);
  const [to, setTo] = useState(initial.to);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const [creditNote, setCreditNote] = useState<CreditNoteData | null>(null);
  const [invoice, setInvoice] = useState<SalesInvoiceData | null>(null);
  const [returnOpen, setReturnOpen] = useState(false);
  const [preselected, setPreselected] = useState<number | null>(null);
  const [detail, setDetail] = useState<SalesReturnRow | null>(null);
  const [exportAnchor, setExportAnchor] = useState<HTMLElement | null>(null);

  // The sales of the range, then its returns, the newest of each; a failing call leaves
  // the lists as they were and is said above them with a way to read again. The Returns
  // chip is every return of the range, added up by the back end, whatever the list shows.
  const load = useCallback(async (): Promise<SalesReturnRow[]> => {
    try {
      const saleRows = await api.sales.getAll(from, to, undefined, LISTED);
      setSales(saleRows);
      const [returnRows, totals] = await Promise.all([api.salesReturns.getAll(from, to, LISTED), api.salesReturns.getTotals(from, to)]);
      setReturns(returnRows);
      setReturnTotals(totals);
      setLoadFailure('');
      return returnRows;
    } catch (reason) {
      setLoadFailure(rejectionText(reason, 'The sales of this range could not be read.'));
      return [];
    }
  }, [from, to]);

  useEffect(() => {
    void load();
  }, [load]);

  const figures = historyFigures(sales, returnTotals);

  const openReceipt = async (id: number) => {
    const sale = await api.sales.getById(id);
    if (sale) setReceipt(receiptOfSale(sale, settings));
  };
  const openInvoice = async (id: number) => {
    const sale = await api.sales.getById(id);
    if (sale) setInvoice(invoiceOfSale(sale, settings, gstEnabled, new Date()));
  };
  const startReturn = (saleId: number | null) => {
    setPreselected(saleId);
    setReturnOpen(true);
  };
  const printCreditNote = (row: SalesReturnRow) => {
    setDetail(null);
    setCreditNote(creditNoteOfReturn(row, settings));
  };
  const returnDone = async (completion: SalesReturnCompletion) => {
    setReturnOpen(false);
    setPreselected(null);
    let stored: SalesReturnRow[] = [];
    try {
      stored = await load();
    } finally {
      setCreditNote(creditNoteAfterReturn(completion, stored, settings, new Date()));
    }
  };
  const runExport = () => {
    setExportAnchor(null);
    void exportSalesCsv(from, to, api.export.salesData, downloadText);
  };

  const returnActions = (row: SalesReturnRow, withDetail: boolean) => (
    <>
      {withDetail && (
        <Tooltip title="View Detail">
          <IconButton size="small" color="primary" aria-label="View Detail" onClick={() => setDetail(row)}>
            <VisibilityIcon fontSize="small" />
          </IconButton>
        </Tooltip>
      )}
      <Tooltip title="Print Credit Note">
        <IconButton size="small" color="secondary" aria-label="Print Credit Note" onClick={() => printCreditNote(row)}>
          <PrintIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </>
  );

  return (
    <Box sx={{ p: 3 }}>
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', mb: 2 }}>
        <Typography variant="h5" component="h1" sx={{ fontWeight: 700 }}>
          Sales &amp; Returns
        </Typography>
        <Button variant="outlined" startIcon={<DownloadIcon />} onClick={(e) => setExportAnchor(e.currentTarget)}>
          Export
        </Button>
        <Menu anchorEl={exportAnchor} open={exportAnchor !== null} onClose={() => setExportAnchor(null)}>
          <MenuItem onClick={runExport}>Export as CSV (Excel)</MenuItem>
        </Menu>
      </Box>

      {loadFailure && <ReadFailure text={loadFailure} onRetry={() => void load()} testId="history-read-failure" />}
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, mb: 2, flexWrap: 'wrap' }}>
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
        <Chip label={`${figures.count} invoices`} data-testid="chip-count" />
        <Chip color="primary" label={`Total: ${formatMoney(figures.total, symbol)}`} data-testid="chip-total" />
        {figures.hasReturns && (
          <Chip color="warning" label={`Returns: ${formatMoney(figures.returnsTotal, symbol)}`} data-testid="chip-returns" />
        )}
      </Box>

      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label={`Sales (${sales.length})`} />
        <Tab label={`Sales Returns (${returns.length})`} />
        <Tab label={`Credit Notes (${returns.length})`} />
      </Tabs>

      {tab === 0 && (
        <WindowedTable
          rows={sales}
          columns={['Invoice #', 'Date', 'Customer', [`Total (${symbol})`, 'right'], 'Payment', 'Status', ['Actions', 'center']]}
          empty="No sales found"
          testId="sales-table"
        >
          {(sale, index, measure) => (
            <TableRow key={sale.id} ref={measure} data-index={index} hover data-testid="sale-row">
              <TableCell sx={boldNumberSx}>
                <DocumentNumber text={sale.invoice_number} />
              </TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap' }}>{shownTime(sale.created_at)}</TableCell>
              <TableCell>{sale.customer_name || 'Walk-in'}</TableCell>
              <TableCell align="right" sx={boldMono}>
                {formatAmount(sale.total)}
              </TableCell>
              <TableCell>
                <Chip size="small" variant="outlined" label={paymentChipText(sale, symbol)} sx={wrappingChipSx} />
              </TableCell>
              <TableCell>
                <Chip size="small" color={saleStatusColour(sale.status)} label={sale.status} />
              </TableCell>
              <TableCell align="center">
                <Tooltip title="Print Receipt">
                  <IconButton size="small" color="primary" aria-label="Print Receipt" onClick={() => void openReceipt(sale.id)}>
                    <ReceiptIcon fontSize="small" />
                  </IconButton>
                </Tooltip>
                <Tooltip title="View Invoice">
                  <IconButton size="small" color="secondary" aria-label="View Invoice" onClick={() => void openInvoice(sale.id)}>
                    <DescriptionIcon fontSize="small" />
                  </IconButton>
                </Tooltip>
                {canReturn(sale) && (
                  <Tooltip title="Sales Return">
                    <IconButton size="small" color="warning" aria-label="Sales Return" onClick={() => startReturn(sale.id)}>
                      <AssignmentReturnIcon fontSize="small" />
                    </IconButton>
                  </Tooltip>
                )}
              </TableCell>
            </TableRow>
          )}
        </WindowedTable>
      )}

      {tab === 1 && (
        <>
          <Box sx={{ display: 'flex', justifyContent: 'flex-end', mb: 2 }}>
            <Button variant="contained" color="warning" startIcon={<AddIcon />} onClick={() => startReturn(null)}>
              New Sales Return
            </Button>
          </Box>
          <WindowedTable
            rows={returns}
            columns={[
              'Return #',
              'Against Invoice #',
              'Date',
              'Customer',
              [`Refund Amount (${symbol})`, 'right'],
              'Reason',
              'Status',
              'Created By',
              ['Actions', 'center'],
            ]}
            empty="No sales returns"
            testId="returns-table"
          >
            {(row, index, measure) => (
              <TableRow key={row.id} ref={measure} data-index={index} hover data-testid="return-row">
                <TableCell sx={boldNumberSx}>
                  <DocumentNumber text={row.return_number} />
                </TableCell>
                <TableCell sx={numberSx}>
                  <DocumentNumber text={row.invoice_number} />
                </TableCell>
                <TableCell sx={{ whiteSpace: 'nowrap' }}>{shownTime(row.created_at)}</TableCell>
                <TableCell>{row.customer_name || 'Walk-in'}</TableCell>
                <TableCell align="right" sx={{ ...boldMono, color: 'error.main' }}>
                  -{formatAmount(row.total)}
                </TableCell>
                <TableCell>{row.reason || '-'}</TableCell>
                <TableCell>
                  <Chip size="small" color="success" label={row.status || 'completed'} />
                </TableCell>
                <TableCell>{row.user_name || '-'}</TableCell>
                <TableCell align="center">{returnActions(row, true)}</TableCell>
              </TableRow>
            )}
          </WindowedTable>
        </>
      )}

      {tab === 2 && (
        <WindowedTable
          rows={returns}
          columns={['Credit Note #', 'Invoice #', 'Date', [`Amount (${symbol})`, 'right'], 'Reason', 'By', ['Print', 'center']]}
          empty="No credit notes"
          testId="credit-notes-table"
        >
          {(row, index, measure) => (
            <TableRow key={row.id} ref={measure} data-index={index} hover data-testid="credit-note-row">
              <TableCell sx={boldMono}>{row.return_number}</TableCell>
              <TableCell>{row.invoice_number}</TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap' }}>{shownTime(row.created_at)}</TableCell>
              <TableCell align="right" sx={{ color: 'error.main' }}>
                -{formatAmount(row.total)}
              </TableCell>
              <TableCell>{row.reason || '-'}</TableCell>
              <TableCell>{row.user_name || '-'}</TableCell>
              <TableCell align="center">{returnActions(row, false)}</TableCell>
            </TableRow>
          )}
        </WindowedTable>
      )}

      <ReceiptDialog open={receipt !== null} onClose={() => setReceipt(null)} data={receipt} settings={settings} gstEnabled={gstEnabled} />
      <InvoicePreviewDialog open={invoice !== null} onClose={() => setInvoice(null)} type="sales" salesData={invoice ?? undefined} />
      <SalesReturnDialog
        open={returnOpen}
        onClose={() => {
          setReturnOpen(false);
          setPreselected(null);
        }}
        onComplete={(completion) => void returnDone(completion)}
        preselectedSaleId={preselected}
      />
      <SalesReturnDetailDialog
        open={detail !== null}
        onClose={() => setDetail(null)}
        returnData={detail}
        onPrintCreditNote={printCreditNote}
      />
      <CreditNoteDialog open={creditNote !== null} onClose={() => setCreditNote(null)} data={creditNote} />
    </Box>
  );
}
