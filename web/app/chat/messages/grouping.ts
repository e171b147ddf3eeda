// Sender groups of the message list and the list library's movable first index.
import type { ChatMessage } from '../../contracts/chat';
import { formatFaDayLabel } from '../../format/dates';

export interface SenderGroup {
  id: string;
  senderId: string;
  isOwn: boolean;
  isSystem: boolean;
  showDateSeparator: boolean;
  dateLabel: string;
  messages: ChatMessage[];
}

export const VIRTUAL_INDEX_ORIGIN = 1_000_000;

const isSystem = (message: Pick<ChatMessage, 'kind'>) => message.kind !== 'user';

// The groups are built again for every page of a long history: each message's local day is
// worked out once (NaN for a time that cannot be read, which matches no other day).
const dayKeys = new WeakMap<ChatMessage, number>();
function localDayKey(message: ChatMessage): number {
  let key = dayKeys.get(message);
  if (key === undefined) {
    const date = new Date(message.createdAt);
    key = date.getFullYear() * 10_000 + date.getMonth() * 100 + date.getDate();
    dayKeys.set(message, key);
  }
  return key;
}

// No time window: one sender's messages of one day stay together however far apart.
export function buildSenderGroups(
  messages: readonly ChatMessage[],
  pageStartIds: ReadonlySet<string>,
  userId: string,
  now: Date = new Date(),
): SenderGroup[] {
  const groups: SenderGroup[] = [];
  let previous: ChatMessage | null = null;
  let current: SenderGroup | null = null;
  for (const message of messages) {
    const newDay = previous === null || localDayKey(previous) !== localDayKey(message);
    const starts =
      current === null ||
      newDay ||
      pageStartIds.has(message.id) ||
      previous?.senderId !== message.senderId ||
      isSystem(message) ||
      (previous !== null && isSystem(previous));
    if (starts || current === null) {
      current = {
        id: message.id,
        senderId: message.senderId,
        isOwn: message.senderId === userId,
        isSystem: isSystem(message),
        showDateSeparator: newDay,
        dateLabel: newDay ? formatFaDayLabel(message.createdAt, now) : '',
        messages: [message],
      };
      groups.push(current);
    } else {
      current.messages.push(message);
    }
    previous = message;
  }
  return groups;
}

// Keeps the visible items in place when older groups are prepended: the first group that
// survives moves the first index by how far it moved.
export function reconcileVirtualWindow(
  previousIds: readonly string[],
  previousFirstIndex: number,
  nextIds: readonly string[],
): number {
  if (previousIds.length === 0) return VIRTUAL_INDEX_ORIGIN;
  const nextPositions = new Map(nextIds.map((id, index) => [id, index]));
  for (let before = 0; before < previousIds.length; before += 1) {
    const now = nextPositions.get(previousIds[before]!);
    if (now !== undefined) return previousFirstIndex + before - now;
  }
  return VIRTUAL_INDEX_ORIGIN;
}

// Pages hold their messages newest first, so each page's last item is its oldest.
export function pageStartIds(pages: readonly { items: readonly { id: string }[] }[]): Set<string> {
  const ids = new Set<string>();
  for (const page of pages) {
    const oldest = page.items[page.items.length - 1];
    if (oldest) ids.add(oldest.id);
  }
  return ids;
}
