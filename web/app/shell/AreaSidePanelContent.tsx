// The side panel's content for the current path, by the rail item the path belongs to. Each
// area's content is its own module, loaded the first time that area is visited and kept. A
// module that fails to load leaves the skeleton.
import { Component, lazy, Suspense, type ComponentType, type LazyExoticComponent, type ReactNode } from 'react';
import { useLocation } from 'react-router';
import { Skeleton } from '../kit/skeleton';
import { railItemForPath, railItems, type RailItemKey } from './rail-items';
import { shellMessages } from './messages';

const AreaSidePanel = lazy(() => import('../areas/AreaSidePanel'));
const AREA_SIDE_PANELS: Partial<Record<RailItemKey, LazyExoticComponent<ComponentType>>> = {
  whiteboard: lazy(() => import('../whiteboard/WhiteboardSidebar')),
  'sticky-note': lazy(() => import('../sticky-notes/StickyNoteSidebar')),
  files: lazy(() => import('../drive/DriveSidebar')),
  chat: lazy(() => import('../chat/list/ChatSidebar')),
  calendar: lazy(() => import('../calendar/CalendarSidebar')),
  assistant: lazy(() => import('../assistant/AssistantSidebar')),
  highlights: lazy(() => import('../highlights/HighlightsSidebar')),
  messages: lazy(() => import('../mail/MailSidebar')),
};

function SidePanelSkeleton() {
  return (
    <div role="status" aria-label={shellMessages.sidePanelLoading} className="flex h-full w-full flex-col gap-3 p-3">
      <Skeleton className="h-8 w-full" />
      <Skeleton className="h-full w-full flex-1" />
    </div>
  );
}

class KeepSkeletonOnFailure extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  override componentDidCatch(error: unknown) {
    console.error('Side panel content failed to load:', error);
  }
  override render() {
    return this.state.failed ? <SidePanelSkeleton /> : this.props.children;
  }
}

function labelOf(key: RailItemKey): string {
  return railItems.find((item) => item.key === key)?.label ?? '';
}

export function sidePanelKeyFor(path: string): RailItemKey {
  return railItemForPath(path)?.key ?? 'messages';
}

export function AreaSidePanelContent() {
  const { pathname } = useLocation();
  const key = sidePanelKeyFor(pathname);
  const OwnPanel = AREA_SIDE_PANELS[key];
  return (
    <KeepSkeletonOnFailure key={key}>
      <Suspense fallback={<SidePanelSkeleton />}>
        {OwnPanel ? <OwnPanel /> : <AreaSidePanel title={labelOf(key)} />}
      </Suspense>
    </KeepSkeletonOnFailure>
  );
}
