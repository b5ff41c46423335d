// One party's ledger over the range: its entries come from the back end a page at a time
// as the table scrolls, each with the running balance worked out there, and only the rows
// in view are drawn, so a busy customer's year opens as fast as a quiet one's.

import { useEffect, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { ListError, TableNotice } from '../shell/ListStates';
import type { PartyLedgerEntry, PartyLedgerSummary } from '../shell/records';
import { PendingRow, SpacerRow, VirtualTableContainer, useVirtualRows } from '../shell/VirtualRows';
import { api } from '../shell/api';
import { rejectionText } from '../shell/errors';
import { formatAmount, formatMoney } from '../shell/format';
import { useWindowedRows } from '../shell/useWindowedRows';
import { HeadRow } from './FigureTables';
import type { Party } from './partyCustomer';
import { ledgerAmountText, ledgerDateText, ledgerTypeColour } from './reportRules';

const ROW_HEIGHT = 41;

/** The summary of a party's range, asked once however many callers want it. */
function summaryOnce(partyId: number, from: string, to: string): () => Promise<PartyLedgerSummary> {
  let asked: Promise<PartyLedgerSummary> | null = null;
  return () => (asked ??= api.parties.getLedgerSummary(partyId, from, to));
}

export function PartyLedgerPanel({ party, from, to, symbol }: { party: Party; from: string; to: string; symbol: string }) {
  const source = useMemo(() => {
    const summary = summaryOnce(party.id, from, to);
    return {
      key: JSON.stringify([party.id, from, to]),
      page: (limit: number, offset: number) => api.parties.getLedger(party.id, from, to, limit, offset),
      count: () => summary().then((s) => s.count),
      summary,
    };
  }, [party.id, from, to]);
  const list = useWindowedRows<PartyLedgerEntry>(source);
  const rows = useVirtualRows(list.total, ROW_HEIGHT);
  const first = rows.items[0]?.index ?? 0;
  const last = rows.items[rows.items.length - 1]?.index ?? 0;
  const { show } = list;
  useEffect(() => show(first, last), [show, first, last]);

  const [summary, setSummary] = useState<PartyLedgerSummary | null>(null);
  const [summaryError, setSummaryError] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setSummary(null);
    setSummaryError(null);
    source.summary().then(
      (reply) => current && setSummary(reply),
      (reason: unknown) => current && setSummaryError(rejectionText(reason, 'The ledger could not be read.')),
    );
    return () => {
      current = false;
    };
  }, [source]);

  const opening = summary?.opening_balance ?? party.opening_balance ?? 0;
  const head = useMemo(() => ['Date', 'Type', 'Reference', `Debit (${symbol})`, `Credit (${symbol})`, `Balance (${symbol})`], [symbol]);

  return (
    <Paper variant="outlined" sx={{ p: 2 }} data-testid="ledger">
      <Box sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', mb: 2 }}>
        <Box>
          <Typography variant="h6">{party.name}</Typography>
          <Box sx={{ display: 'flex', gap: 1, alignItems: 'center' }}>
            <Chip size="small" label={party.type} />
            {party.mobile && <Typography variant="body2">{party.mobile}</Typography>}
          </Box>
        </Box>
        <Box sx={{ textAlign: 'right' }}>
          <Typography variant="body2" color="textSecondary">
            Opening Balance
          </Typography>
          <Typography variant="h6" sx={{ typography: 'mono' }} data-testid="opening-balance">
            {formatMoney(opening, symbol)}
          </Typography>
        </Box>
      </Box>
      <ListError text={list.error ?? summaryError} />
      <VirtualTableContainer rows={rows} maxHeight="calc(100vh - 420px)" testId="ledger-scroll" label="Ledger entries">
        <Table size="small" stickyHeader>
          <HeadRow head={head} />
          <TableBody>
            <TableRow data-testid="ledger-row">
              <TableCell>-</TableCell>
              <TableCell>Opening Balance</TableCell>
              <TableCell>-</TableCell>
              <TableCell>-</TableCell>
              <TableCell>-</TableCell>
              <TableCell sx={{ typography: 'mono' }}>{formatAmount(opening)}</TableCell>
            </TableRow>
            {list.loading && <TableNotice columns={head.length} text="Loading..." loading />}
            {!list.loading && list.total === 0 && !list.error && (
              <TableNotice columns={head.length} text="No transactions found for this party in the selected period" testId="empty-row" />
            )}
            <SpacerRow height={rows.before} columns={head.length} />
            {!list.loading &&
              rows.items.map((item) => {
                const row = list.rowAt(item.index);
                if (!row)
                  return <PendingRow key={`pending-${item.index}`} index={item.index} measure={rows.measure} columns={head.length} />;
                return (
                  <TableRow key={item.index} ref={rows.measure} data-index={item.index} data-testid="ledger-row">
                    <TableCell>{ledgerDateText(row.date)}</TableCell>
                    <TableCell>
                      <Chip size="small" variant="outlined" color={ledgerTypeColour(row.type)} label={row.type} />
                    </TableCell>
                    <TableCell>{row.ref}</TableCell>
                    <TableCell sx={{ typography: 'mono', color: row.debit ? 'success.main' : undefined }}>
                      {ledgerAmountText(row.debit)}
                    </TableCell>
                    <TableCell sx={{ typography: 'mono', color: row.credit ? 'error.main' : undefined }}>
                      {ledgerAmountText(row.credit)}
                    </TableCell>
                    <TableCell sx={{ typography: 'mono' }}>{formatAmount(row.balance)}</TableCell>
                  </TableRow>
                );
              })}
            <SpacerRow height={rows.after} columns={head.length} />
          </TableBody>
        </Table>
      </VirtualTableContainer>
    </Paper>
  );
}
