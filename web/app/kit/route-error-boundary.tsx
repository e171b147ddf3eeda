import { Component, Suspense, type ErrorInfo, type ReactNode } from 'react';
import { Button } from './button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from './card';
import { kitMessages } from './messages';
import { PageLoader } from './page-loader';
import { reloadPage } from './reload-page';

export function RouteErrorFallback() {
  return (
    <div className="flex h-full min-h-[50vh] items-center justify-center p-4">
      <Card className="w-full max-w-md">
        <CardHeader>
          <CardTitle>{kitMessages.routeErrorTitle}</CardTitle>
          <CardDescription>{kitMessages.routeErrorText}</CardDescription>
        </CardHeader>
        <CardContent>
          <Button onClick={() => reloadPage()}>{kitMessages.routeErrorRetry}</Button>
        </CardContent>
      </Card>
    </div>
  );
}

type BoundaryState = { failed: boolean };

/** Catches a render error (or a failed page module) of one route and shows the fallback. */
export class RouteErrorBoundary extends Component<{ children: ReactNode }, BoundaryState> {
  override state: BoundaryState = { failed: false };

  static getDerivedStateFromError(): BoundaryState {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    console.error('Route render error:', error);
  }

  override render(): ReactNode {
    return this.state.failed ? <RouteErrorFallback /> : this.props.children;
  }
}

/** A lazily loaded page: the error fallback around it, the page loader while it loads. */
export function LoadedRoute({ children }: { children: ReactNode }) {
  return (
    <RouteErrorBoundary>
      <Suspense fallback={<PageLoader />}>{children}</Suspense>
    </RouteErrorBoundary>
  );
}
