// The viewer's side panel: the highlights, and the pages of the chosen one.
import { ReadFailed } from '../api/read-failed';
import { Link, useSearchParams } from 'react-router';
import { SidebarGroupLabel } from '../kit/sidebar/sidebar';
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem, SidebarMenuSkeleton } from '../kit/sidebar/sidebar-menu';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { HighlightIconTile } from './icons';
import { highlightsMessages as text } from './messages';
import { useHighlightSelection } from './use-highlight-selection';

const PAGES_GROUP_ID = 'highlight-sidebar-pages';

function Placeholders({ label }: { label: string }) {
  return (
    <div role="status" aria-label={label}>
      {Array.from({ length: 3 }, (_, index) => (
        <SidebarMenuSkeleton key={index} showIcon />
      ))}
    </div>
  );
}

const Line = ({ children }: { children: string }) => <p className="px-2 py-2 text-sm text-muted-foreground">{children}</p>;

export default function HighlightsSidebar() {
  const [, setParams] = useSearchParams();
  const selection = useHighlightSelection();
  const { selectedHighlight } = selection;
  const choose = (id: string) =>
    setParams((current) => {
      const next = new URLSearchParams(current);
      next.set('highlightId', id);
      next.delete('pageId');
      return next;
    });

  const highlights =
    selection.highlightsStatus === 'pending' ? (
      <Placeholders label={text.loadingHighlights} />
    ) : selection.highlightsFailed ? (
      <ReadFailed read={selection.highlightsFailed} title={text.highlightsUnavailable} />
    ) : selection.highlights.length === 0 ? (
      <Line>{text.noHighlights}</Line>
    ) : (
      <SidebarMenu>
        {selection.highlights.map((highlight) => (
          <SidebarMenuItem key={highlight.id}>
            <SidebarMenuButton
              title={highlight.name}
              aria-pressed={highlight.id === selectedHighlight?.id}
              aria-controls={PAGES_GROUP_ID}
              isActive={highlight.id === selectedHighlight?.id}
              onClick={() => choose(highlight.id)}
            >
              <HighlightIconTile icon={highlight.icon} color={highlight.color} alpha="25" fallback="viewer" className="size-6" />
              <span className="truncate">{highlight.name}</span>
            </SidebarMenuButton>
          </SidebarMenuItem>
        ))}
      </SidebarMenu>
    );

  let pages = null;
  if (selection.highlightsStatus !== 'pending') {
    if (!selectedHighlight) pages = <Line>{selection.highlightId ? text.highlightUnavailable : text.chooseHighlight}</Line>;
    else if (selection.pagesStatus === 'pending') pages = <Placeholders label={text.loadingPages} />;
    else if (selection.pagesFailed) pages = <ReadFailed read={selection.pagesFailed} title={text.pagesUnavailable} />;
    else if (selection.pages.length === 0) pages = <Line>{text.noPages}</Line>;
    else
      pages = (
        <SidebarMenu>
          {selection.pages.map((page) => (
            <SidebarMenuItem key={page.id}>
              <SidebarMenuButton asChild isActive={page.id === selection.selectedPage?.id}>
                <Link
                  to={`/panel/highlights?highlightId=${encodeURIComponent(selectedHighlight.id)}&pageId=${encodeURIComponent(page.id)}`}
                  aria-current={page.id === selection.selectedPage?.id ? 'page' : undefined}
                >
                  <span className="truncate">{page.title}</span>
                </Link>
              </SidebarMenuButton>
            </SidebarMenuItem>
          ))}
        </SidebarMenu>
      );
  }

  return (
    <AreaSidebarFrame stickyHeader={<h2 className="px-4 py-3 font-bold">{text.highlights}</h2>}>
      <div role="group" aria-label={text.highlights} className="p-2">
        {highlights}
      </div>
      <div id={PAGES_GROUP_ID} role="group" aria-label={selectedHighlight ? text.pagesOf(selectedHighlight.name) : text.pages} className="p-2">
        <SidebarGroupLabel>{selectedHighlight ? text.pagesOf(selectedHighlight.name) : text.pages}</SidebarGroupLabel>
        {pages}
      </div>
    </AreaSidebarFrame>
  );
}
