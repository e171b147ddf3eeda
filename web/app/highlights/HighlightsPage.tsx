// The highlights viewer: the chosen page of the chosen highlight, or the notice that says why
// there is none.
import { ReadFailed } from '../api/read-failed';
import { ChevronLeft } from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { StoredRichHtml } from '../editor/StoredRichHtml';
import { Button } from '../kit/button';
import { Skeleton } from '../kit/skeleton';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { HighlightIconTile } from './icons';
import { highlightsMessages as text } from './messages';
import { highlightPagePictures } from './pictures';
import { useHighlightSelection } from './use-highlight-selection';
import '../editor/simple-editor.css';

function Notice({ title, line, offerPicker }: { title: string; line?: string; offerPicker: boolean }) {
  const { isMobile, setOpenMobile } = useSidebar();
  return (
    <div className="flex h-full min-h-[50vh] flex-col items-center justify-center gap-2 p-6 text-center">
      <h1 className="text-lg font-bold">{title}</h1>
      {line && <p className="max-w-md text-sm text-muted-foreground">{line}</p>}
      {offerPicker && isMobile && (
        <Button variant="outline" className="mt-2" onClick={() => setOpenMobile(true)}>
          {text.openPicker}
        </Button>
      )}
    </div>
  );
}

function Loading() {
  return (
    <div role="status" aria-label={text.loadingContent} className="flex flex-col gap-3 p-6">
      <Skeleton className="h-6 w-1/3" />
      <Skeleton className="h-4 w-full" />
      <Skeleton className="h-4 w-5/6" />
      <Skeleton className="h-4 w-2/3" />
    </div>
  );
}

function PageContent({ highlightId, pageId, html }: { highlightId: string; pageId: string; html: string }) {
  const pictures = useMemo(() => highlightPagePictures(highlightId, pageId), [highlightId, pageId]);
  return <StoredRichHtml data-slot="highlight-page-content" className="simple-editor-wrapper simple-editor" html={html} pictures={pictures} />;
}

export default function HighlightsPage() {
  const selection = useHighlightSelection();
  const { highlightId, pageId, selectedHighlight, selectedPage, content } = selection;
  const offerPicker = selection.highlights.length > 0;
  let body: ReactNode;
  if (selection.highlightsStatus === 'pending' || selection.pagesStatus === 'pending' || (selectedPage && content.isPending)) body = <Loading />;
  else if (selection.highlightsFailed) body = <ReadFailed read={selection.highlightsFailed} title={text.highlightsUnavailable} className="m-6 w-auto" />;
  else if (selectedHighlight) {
    if (selection.pagesFailed) body = <ReadFailed read={selection.pagesFailed} title={text.pagesUnavailable} className="m-6 w-auto" />;
    else if ((pageId && !selectedPage) || (selectedPage && content.isError))
      body = <Notice title={text.pageUnavailable} line={text.pickAnotherPage} offerPicker={offerPicker} />;
    else if (selection.pages.length === 0) body = <Notice title={text.noPages} line={text.noPagesYet} offerPicker={offerPicker} />;
    else if (!selectedPage || !content.data) body = <Notice title={selectedHighlight.name} line={text.pickPage} offerPicker={offerPicker} />;
    else
      body = (
        <article className="mx-auto flex w-full max-w-4xl flex-col gap-4 p-6">
          <nav aria-label={text.breadcrumb} className="flex items-center gap-2 text-sm text-muted-foreground">
            <span>{text.highlights}</span>
            <ChevronLeft className="size-4" aria-hidden="true" />
            <HighlightIconTile icon={selectedHighlight.icon} color={selectedHighlight.color} alpha="25" fallback="viewer" className="size-6" />
            <span>{selectedHighlight.name}</span>
            <ChevronLeft className="size-4" aria-hidden="true" />
            <span className="text-foreground">{content.data.title}</span>
          </nav>
          <PageContent highlightId={selectedHighlight.id} pageId={selectedPage.id} html={content.data.content} />
        </article>
      );
  } else if (highlightId) body = <Notice title={text.highlightUnavailable} line={text.pickAnotherHighlight} offerPicker={offerPicker} />;
  else if (selection.highlights.length === 0) body = <Notice title={text.noHighlights} offerPicker={false} />;
  else body = <Notice title={text.noneChosen} line={text.pickHighlight} offerPicker={offerPicker} />;
  return <section aria-label={text.highlights} className="h-full">{body}</section>;
}
