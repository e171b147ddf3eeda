// The viewer's selection from the address, shared by the page and its side panel.
import { useSearchParams } from 'react-router';
import { failedRead } from '../api/read-failed';
import { sortByOrder } from './reorder';
import { useHighlightPage, useHighlightPages, useHighlights } from './queries';

export function useHighlightSelection() {
  const [params] = useSearchParams();
  const highlightId = params.get('highlightId');
  const pageId = params.get('pageId');
  const highlights = useHighlights();
  const highlightList = sortByOrder(highlights.data ?? []);
  const highlightsFailed = failedRead(highlights);
  const selectedHighlight = highlightsFailed ? null : (highlightList.find((item) => item.id === highlightId) ?? null);
  const pages = useHighlightPages(selectedHighlight?.id ?? null);
  const pageList = sortByOrder(pages.data ?? []);
  const selectedPage = pageList.find((item) => item.id === pageId) ?? null;
  const content = useHighlightPage(selectedHighlight && selectedPage ? selectedHighlight.id : null, selectedPage?.id ?? null);
  return {
    highlightId,
    pageId,
    highlightsStatus: highlights.status,
    highlightsFailed,
    highlights: highlightList,
    selectedHighlight,
    pagesStatus: selectedHighlight ? pages.status : ('idle' as const),
    pagesFailed: selectedHighlight ? failedRead(pages) : null,
    pages: pageList,
    selectedPage,
    content,
  };
}
