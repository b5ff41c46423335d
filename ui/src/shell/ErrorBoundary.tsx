// Catches an error thrown while a screen renders, records it (kind "render") and
// shows the error screen instead of a blank window. Moving to another address
// clears it, so "Go to Dashboard" gets a fresh try.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useLocation } from 'react-router-dom';
import { logFrontendError } from './errors';
import { ErrorPage } from './FallbackPages';

interface BoundaryProps {
  resetKey: string;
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
    return this.state.failedAt !== null ? <ErrorPage /> : this.props.children;
  }
}

/** The error boundary of the screens; must sit inside the router. */
export function ScreenErrorBoundary({ children }: { children: ReactNode }) {
  const location = useLocation();
  return <Boundary resetKey={location.pathname}>{children}</Boundary>;
}
