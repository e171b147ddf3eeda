// A whole list, page by page of 100: it stops after an empty page or once the pages cover the
// answer's total, and never reads more than 50 pages (5,000 entries) unless told another limit. A
// failed page fails it all.
import type { OffsetPageInfo } from '../contracts/pagination';

export const DIRECTORY_PAGE_SIZE = 100;
export const DIRECTORY_MAX_PAGES = 50;

export type PageReader<Item> = (page: number, limit: number) => Promise<{ items: Item[]; pageInfo: OffsetPageInfo }>;

export async function loadCompleteList<Item>(readPage: PageReader<Item>, maxPages = DIRECTORY_MAX_PAGES): Promise<Item[]> {
  const all: Item[] = [];
  for (let page = 1; page <= maxPages; page += 1) {
    const answer = await readPage(page, DIRECTORY_PAGE_SIZE);
    all.push(...answer.items);
    if (answer.items.length === 0 || page * DIRECTORY_PAGE_SIZE >= answer.pageInfo.total) break;
  }
  return all;
}
