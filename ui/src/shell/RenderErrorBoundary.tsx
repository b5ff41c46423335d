// Catches an error thrown while a part of the page renders, records it (kind
// "render") and shows `fallback` instead of a blank window. A new `resetKey` (the
// address) clears it, so moving elsewhere gets a fresh try. It draws nothing of its
// own, so the sign-in card can stand behind it before the screens are loaded.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useLocation } from 'react-router-dom';
import { logFrontendError } from './errors';

interface BoundaryProps {
  resetKey: string;
  fallback: ReactNode;
  children: ReactNode;
}

interface BoundaryState {
  failedAt: string | null;
}

class Boundary extends Component<BoundaryProps, BoundaryState> {
  override state: BoundaryState = { failedAt: null };

  static getDerivedStateFromError(): Partial<BoundaryState> {
    return { failedAt: '' };
  }

  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    if (state.failedAt === '') return { failedAt: props.resetKey };
    if (state.failedAt !== null && state.failedAt !== props.resetKey) return { failedAt: null };
    return null;
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    logFrontendError('render', error);
  }

  override render() {
    return this.state.failedAt !== null ? this.props.fallback : this.props.children;
  }
}

/** Shows `fallback` while what it holds has failed at this address; must sit inside the router. */
export function RenderErrorBoundary({ fallback, children }: { fallback: ReactNode; children: ReactNode }) {
  const location = useLocation();
  return (
    <Boundary resetKey={location.pathname} fallback={fallback}>
      {children}
    </Boundary>
  );
}
