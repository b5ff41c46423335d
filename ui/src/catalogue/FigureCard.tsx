// A figure with its caption and a coloured left border, as the stock and product
// screens head their tabs with.

import type { ReactNode } from 'react';
import Paper from '@mui/material/Paper';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';
import { accentFor } from '../shell/theme';

export function FigureCard({
  label,
  value,
  colour: lightShade,
  testId,
}: {
  label: string;
  value: string;
  colour: string;
  testId?: string;
}) {
  const colour = accentFor(useTheme(), lightShade);
  return (
    <Paper
      variant="outlined"
      sx={{ p: 1.5, borderLeft: `4px solid ${colour}`, minWidth: 160, flex: '1 1 160px', overflowWrap: 'anywhere' }}
      data-testid={testId}
    >
      <Typography variant="caption" color="textSecondary">
        {label}
      </Typography>
      <Typography variant="h6" sx={{ fontWeight: 700, color: colour }} data-testid="figure-value">
        {value}
      </Typography>
    </Paper>
  );
}

export function FigureRow({ children }: { children: ReactNode }) {
  return <div style={{ display: 'flex', gap: 12, flexWrap: 'wrap', marginBottom: 16 }}>{children}</div>;
}
