// A long history grows by one older page at a time: flattening every page again for each one
// costs a scrolling reader a frame per page, so an entry that only adds an older page at the end
// extends the flattening of the entry before it.
import type { ChatMessage } from '../contracts/chat';
import { createdAtMs, flattenMessages, type MessagePage, type MessagesEntry } from './cache';

interface Flattened {
  pages: readonly MessagePage[];
  messages: ChatMessage[];
}

const byEntry = new WeakMap<MessagesEntry, Flattened>();
// The newest page stays the same object while older pages are added behind it.
const byNewestPage = new WeakMap<MessagePage, Flattened>();

function extendsWithOlderPage(previous: Flattened, pages: readonly MessagePage[]): boolean {
  if (pages.length !== previous.pages.length + 1) return false;
  return previous.pages.every((page, index) => pages[index] === page);
}

function olderPagePrepended(previous: Flattened, older: MessagePage): ChatMessage[] | null {
  const oldest = previous.messages[0];
  const added = flattenMessages({ pages: [older], pageParams: [null] });
  if (!oldest) return added;
  const bound = createdAtMs(oldest);
  // Anything not strictly older might repeat or interleave with what is there: flatten it all.
  if (!added.every((message) => createdAtMs(message) < bound)) return null;
  return [...added, ...previous.messages];
}

export function flatMessagesOf(entry: MessagesEntry | undefined): ChatMessage[] {
  if (!entry) return [];
  const known = byEntry.get(entry);
  if (known) return known.messages;
  const newest = entry.pages[0];
  const previous = newest ? byNewestPage.get(newest) : undefined;
  const extended = previous && extendsWithOlderPage(previous, entry.pages) ? olderPagePrepended(previous, entry.pages.at(-1)!) : null;
  const flattened: Flattened = { pages: entry.pages, messages: extended ?? flattenMessages(entry) };
  byEntry.set(entry, flattened);
  if (newest) byNewestPage.set(newest, flattened);
  return flattened.messages;
}
