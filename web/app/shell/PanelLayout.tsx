// The working panel: the rail at the right edge, the side panel to its left and the main column
// with the routed page.
import { useAtomValue } from 'jotai';
import { lazy, Suspense, useState, type CSSProperties } from 'react';
import { Outlet } from 'react-router';
import { cn } from '../kit/cn';
import { Sidebar, SidebarInset } from '../kit/sidebar/sidebar';
import { SidebarProvider } from '../kit/sidebar/sidebar-provider';
import { useIsMobile } from '../kit/use-is-mobile';
import { AppRail } from './AppRail';
import { AreaSidePanelContent } from './AreaSidePanelContent';
import { readRailDensity, railWidthValue, storeRailDensity, type RailDensity } from './rail-density';
import { SmallScreenHeader } from './SmallScreenHeader';
import { SaveToMySpaceHost } from '../drive/transfers/SaveToMySpaceHost';
import { uploadsActiveAtom } from '../drive/upload-state';
import { RailStatusProvider } from './rail-status';
import { shareDockNoteAtom } from '../sticky-notes/share-request';
import { currentTrackAtom } from '../chat/audio/now-playing';

const StickyNoteShareDock = lazy(() => import('../sticky-notes/ShareDock'));
const NowPlayingBar = lazy(() => import('../chat/audio/NowPlayingBar'));

export const PANEL_SIDEBAR_WIDTH = '18rem';

export function PanelLayout() {
  const isMobile = useIsMobile();
  const [density, setDensity] = useState<RailDensity>(readRailDensity);
  const [measured, setMeasured] = useState<number | null>(null);
  const uploadsActive = useAtomValue(uploadsActiveAtom);
  const sharingNote = useAtomValue(shareDockNoteAtom) !== null;
  const playingTrack = useAtomValue(currentTrackAtom) !== null;

  const toggleDensity = () => {
    const next: RailDensity = density === 'expanded' ? 'compact' : 'expanded';
    setDensity(next);
    storeRailDensity(next);
  };

  const style = { '--sidebar-width': PANEL_SIDEBAR_WIDTH, '--app-rail-width': railWidthValue(density, measured) } as CSSProperties;

  return (
    <RailStatusProvider value={{ uploadsActive }}>
      <SidebarProvider
        style={style}
        data-slot="panel-layout"
        className={cn('h-svh overflow-hidden md:pr-(--app-rail-width)', 'transition-[padding] duration-200 ease-out motion-reduce:transition-none')}
      >
        {!isMobile && <AppRail density={density} onToggleDensity={toggleDensity} onMeasure={setMeasured} />}
        <Sidebar side="right" variant="inset" collapsible="icon" className="md:right-(--app-rail-width)">
          <AreaSidePanelContent />
        </Sidebar>
        <SidebarInset className="flex min-w-0 flex-col overflow-hidden">
          <SmallScreenHeader />
          {playingTrack && (
            <Suspense fallback={null}>
              <NowPlayingBar />
            </Suspense>
          )}
          <div data-slot="panel-content" className="flex min-h-0 flex-1 flex-col overflow-auto">
            <Outlet />
          </div>
        </SidebarInset>
        {sharingNote && (
          <Suspense fallback={null}>
            <StickyNoteShareDock />
          </Suspense>
        )}
        <SaveToMySpaceHost />
      </SidebarProvider>
    </RailStatusProvider>
  );
}
