// What the inventory screen hands its level tabs: the actions on a level, and a reload
// of a tab's paged list after a write the screen made (an adjustment, a product save).

import { useEffect, useRef } from 'react';
import type { StockLevel } from '../shell/records';

export interface LevelActions {
  edit: (level: StockLevel) => void;
  adjust: (level: StockLevel) => void;
  printLabels: (level: StockLevel) => void;
}

/** Calls `reload` each time `version` changes after the first drawing (which loads the list itself). */
export function useReloadOn(version: number, reload: () => void): void {
  const seen = useRef(version);
  useEffect(() => {
    if (seen.current === version) return;
    seen.current = version;
    reload();
  }, [version, reload]);
}
