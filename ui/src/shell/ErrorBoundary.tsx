// The screens' error boundary: an error thrown while a screen renders is recorded and
// the error screen stands instead of a blank window. Moving to another address clears
// it, so "Go to Dashboard" gets a fresh try.

import type { ReactNode } from 'react';
import { ErrorPage } from './FallbackPages';
import { RenderErrorBoundary } from './RenderErrorBoundary';

/** The error boundary of the screens; must sit inside the router. */
export function ScreenErrorBoundary({ children }: { children: ReactNode }) {
  return <RenderErrorBoundary fallback={<ErrorPage />}>{children}</RenderErrorBoundary>;
}
