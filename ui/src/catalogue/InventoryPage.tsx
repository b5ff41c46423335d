// The inventory screen: the stock of every tracked product as cards or a table, the
// reorder view of what runs low, and the movement ledger with its CSV export; stock
// is adjusted by hand and labels printed from here. Every long list draws only the
// rows in view.

import { useCallback, useEffect, useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { api } from '../shell/api';
import { AdjustmentsTab } from './AdjustmentsTab';
import { BarcodeLabelDialog } from './BarcodeLabelDialog';
import { summaryFigures, type LevelChoice } from './inventoryRules';
import { LowStockTab } from './LowStockTab';
import { ProductDialog } from './ProductDialog';
import { StockAdjustmentDialog, type AdjustmentValues } from './StockAdjustmentDialog';
import { StockLevelsTab } from './StockLevelsTab';
import type { LevelActions } from './levelTabs';
import type { LevelSummary, Product, StockLevel } from '../shell/records';

/** The whole product behind a level, read by its id (a name search may match thousands). */
async function productOfLevel(level: StockLevel): Promise<Product | null> {
  return api.products.getById(level.id);
}

export function InventoryPage() {
  const [tab, setTab] = useState(0);
  const [summary, setSummary] = useState<LevelSummary | null>(null);
  const [choice, setChoice] = useState<LevelChoice>('all');
  const [adjustOpen, setAdjustOpen] = useState(false);
  const [adjusted, setAdjusted] = useState<StockLevel | null>(null);
  const [values, setValues] = useState<AdjustmentValues>({ type: 'purchase', quantity: '', reason: '' });
  const [editing, setEditing] = useState<Product | null>(null);
  const [editOpen, setEditOpen] = useState(false);
  const [labelled, setLabelled] = useState<Product | null>(null);
  const [labelOpen, setLabelOpen] = useState(false);
  const [movementsVersion, setMovementsVersion] = useState(0);
  const [levelsVersion, setLevelsVersion] = useState(0);
  const request = useRef(0);

  // The figures are added up by the back end over the chosen list, so they hold however
  // much of the list is fetched; each tab fetches its own rows.
  const loadSummary = useCallback(() => {
    const ticket = ++request.current;
    void api.inventory.getSummary(choice !== 'all').then((reply) => {
      if (ticket === request.current) setSummary(reply?.levels ?? null);
    });
  }, [choice]);
  const reloadLevels = () => {
    loadSummary();
    setLevelsVersion((v) => v + 1);
  };

  useEffect(() => {
    loadSummary();
  }, [loadSummary]);
  useEffect(() => () => void (request.current += 1), []);

  const actions: LevelActions = {
    edit: (level) => {
      void productOfLevel(level).then((product) => {
        if (!product) return;
        setEditing(product);
        setEditOpen(true);
      });
    },
    adjust: (level) => {
      setAdjusted(level);
      setValues({ type: 'purchase', quantity: '', reason: '' });
      setAdjustOpen(true);
    },
    printLabels: (level) => {
      void productOfLevel(level).then((product) => {
        if (!product) return;
        setLabelled(product);
        setLabelOpen(true);
      });
    },
  };

  const newAdjustment = () => {
    setAdjusted(null);
    setAdjustOpen(true);
  };

  const figures = summaryFigures(summary);

  return (
    <Box data-testid="inventory-page">
      <Typography variant="h5" component="h1" sx={{ fontWeight: 600, mb: 1 }}>
        Inventory
      </Typography>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2 }}>
        <Tab label="Stock Levels" />
        <Tab label={`Low Stock (${figures.low})`} />
        <Tab label="Adjustments" />
      </Tabs>
      {tab === 0 && <StockLevelsTab figures={figures} choice={choice} onChoice={setChoice} actions={actions} version={levelsVersion} />}
      {tab === 1 && <LowStockTab figures={figures} onAdjust={actions.adjust} version={levelsVersion} />}
      {tab === 2 && <AdjustmentsTab version={movementsVersion} onNewAdjustment={newAdjustment} />}

      <StockAdjustmentDialog
        open={adjustOpen}
        product={adjusted}
        values={values}
        onValues={setValues}
        onClose={() => setAdjustOpen(false)}
        onApplied={() => {
          setAdjustOpen(false);
          reloadLevels();
          setMovementsVersion((v) => v + 1);
        }}
      />
      <ProductDialog open={editOpen} product={editing} onClose={() => setEditOpen(false)} onSaved={reloadLevels} />
      <BarcodeLabelDialog open={labelOpen} product={labelled} onClose={() => setLabelOpen(false)} />
    </Box>
  );
}
