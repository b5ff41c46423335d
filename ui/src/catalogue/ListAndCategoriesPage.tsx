// The products and services screens: the title over a list tab and a category tab.

import { useState, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';

/** A screen titled over two tabs, only the chosen one mounted. */
export function ListAndCategoriesPage({
  title,
  testId,
  listLabel,
  list,
  categories,
}: {
  title: string;
  testId: string;
  listLabel: string;
  list: () => ReactNode;
  categories: () => ReactNode;
}) {
  const [tab, setTab] = useState(0);
  return (
    <Box data-testid={testId}>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 1 }}>
        {title}
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label={listLabel} />
        <Tab label="Categories" />
      </Tabs>
      {tab === 0 ? list() : categories()}
    </Box>
  );
}
