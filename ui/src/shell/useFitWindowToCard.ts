// The window fitting of a card drawn by React (windowFit.ts holds the fitting itself,
// which the sign-in card uses before React is loaded).
import { useLayoutEffect, type RefObject } from 'react';
import { fitWindowToCard } from './windowFit';

/** Fits the window around the card `cardRef` points at, and keeps it fitted. */
export function useFitWindowToCard(cardRef: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = cardRef.current;
    if (!element) return;
    return fitWindowToCard(element);
  }, [cardRef]);
}
