// What a conversation shows the person who writes in it: the messages the service holds, in its
// order, then every write of theirs still waiting in the outbox, in the order it was queued. Each
// road that fills a messages entry (a load, a refetch, a reload, the catch-up, a live message, a
// delivered send) ends on this rule, and so does the conversation list's preview.
import type { ChatConversation, ChatMessage, MessageStatus } from '../contracts/chat';
import type { OutboxOp } from '../outbox/offline-database';
import type { MessagesEntry } from './cache';
import { buildOptimisticMessage, toMessageSummary } from './message-rules';
import { editPayloadSchema, sendPayloadSchema } from './outbox-payloads';
import { withQueuedEdit, withServerCopy } from './waiting-edits';

export interface WaitingSend {
  id: string;
  conversationId: string;
  content: string;
  replyToId: string | null;
  // The texts of edits queued after it, folded into it when it goes.
  edits: string[];
  status: MessageStatus;
}

export interface WaitingEdit {
  messageId: string;
  content: string;
  status: MessageStatus;
}

export interface WaitingWrites {
  sends: WaitingSend[];
  edits: WaitingEdit[];
}

// The live socket and the waiting writes go only into an entry that reaches the newest message.
export function holdsLatestPage(entry: MessagesEntry): boolean {
  const first = entry.pages[0];
  return first !== undefined && (first.anchor === 'tail' || (first.anchor === 'newer' && !first.pageInfo.hasMore));
}

// A refused write waits on the person; anything else is still on its way.
const statusOf = (op: OutboxOp): MessageStatus => (op.status === 'failed' ? 'failed' : 'pending');

// `ops`: one conversation's operations, in their order.
export function waitingWritesOf(ops: readonly OutboxOp[]): WaitingWrites {
  const sends = new Map<string, WaitingSend>();
  const edits = new Map<string, WaitingEdit>();
  for (const op of [...ops].sort((a, b) => a.seq - b.seq)) {
    if (op.type === 'chat.send') {
      const payload = sendPayloadSchema.safeParse(op.payload);
      if (!payload.success) continue;
      const { id, conversationId, content, replyToId } = payload.data;
      sends.set(id, { id, conversationId, content, replyToId, edits: [], status: statusOf(op) });
    } else if (op.type === 'chat.edit') {
      const payload = editPayloadSchema.safeParse(op.payload);
      if (!payload.success) continue;
      const { messageId, content } = payload.data;
      const send = sends.get(messageId);
      if (send) sends.set(messageId, { ...send, content, edits: [...send.edits, content], status: op.status === 'failed' ? 'failed' : send.status });
      else edits.set(messageId, { messageId, content, status: statusOf(op) });
    } else if (op.type === 'chat.delete') {
      sends.delete(op.entityId);
      edits.delete(op.entityId);
    }
  }
  return { sends: [...sends.values()], edits: [...edits.values()] };
}

// A send's id is a UUID version 7, whose first 48 bits are the time it was written.
function writtenAt(id: string): Date {
  const ms = parseInt(id.replace(/-/g, '').slice(0, 12), 16);
  return Number.isFinite(ms) ? new Date(ms) : new Date();
}

function findIn(entry: MessagesEntry, id: string): ChatMessage | null {
  for (const page of entry.pages) {
    const found = page.items.find((item) => item.id === id);
    if (found) return found;
  }
  return null;
}

function mapItems(entry: MessagesEntry, map: (message: ChatMessage) => ChatMessage): MessagesEntry {
  let changed = false;
  const pages = entry.pages.map((page) => {
    let pageChanged = false;
    const items = page.items.map((item) => {
      const next = map(item);
      if (next !== item) pageChanged = true;
      return next;
    });
    if (!pageChanged) return page;
    changed = true;
    return { ...page, items };
  });
  return changed ? { ...entry, pages } : entry;
}

function shownSend(send: WaitingSend, senderId: string, entry: MessagesEntry): ChatMessage {
  const replyTo = send.replyToId ? findIn(entry, send.replyToId) : null;
  const message = buildOptimisticMessage(
    { tempId: send.id, conversationId: send.conversationId, senderId, content: send.content, replyTo, status: send.status },
    writtenAt(send.id),
  );
  return send.edits.length ? { ...message, _edits: send.edits } : message;
}

// The entry with every waiting write shown once: a send the entry does not hold is added after
// what the service holds (only where the entry reaches the newest message), and a waiting edit of
// a message shows its text until it lands. An entry that needs nothing is returned as it is.
export function withWaitingWrites(entry: MessagesEntry, waiting: WaitingWrites, senderId: string): MessagesEntry {
  let next = entry;
  if (waiting.edits.length) {
    const edits = new Map(waiting.edits.map((edit) => [edit.messageId, edit]));
    next = mapItems(next, (message) => {
      const edit = edits.get(message.id);
      if (!edit || message._edits?.includes(edit.content) || (message.content === edit.content && message._status === undefined)) return message;
      const queued = withQueuedEdit(message, edit.content);
      return edit.status === 'failed' ? { ...queued, _status: 'failed' } : queued;
    });
  }
  const missing = holdsLatestPage(next) ? waiting.sends.filter((send) => !findIn(next, send.id)) : [];
  if (missing.length === 0) return next;
  const [first, ...rest] = next.pages;
  if (!first) return next;
  const added = missing.map((send) => shownSend(send, senderId, next)).reverse();
  return { ...next, pages: [{ ...first, items: [...added, ...first.items] }, ...rest] };
}

// An entry made only of waiting sends, for a conversation whose messages could not load: what the
// person types there shows at once; the service's history comes with the next load.
export function entryOfWaitingSends(messages: ChatMessage[]): MessagesEntry {
  return { pages: [{ items: [...messages].reverse(), pageInfo: { nextCursor: null, hasMore: true }, anchor: 'tail' }], pageParams: [null] };
}

// A failed edit of a delivered message keeps its mark until the person retries or discards it.
const isWaitingCopy = (message: ChatMessage) => message._unconfirmed === true || (message._status !== undefined && message._status !== 'failed');

// The service's copies of messages (oldest first) laid into the entry: a copy replaces the
// waiting one of the same id (its wait is over, wherever it was delivered from), and is added
// where the entry has none (only `add` true: a page that reaches the newest message).
export function withServiceCopies(entry: MessagesEntry, copies: readonly ChatMessage[], add: boolean): MessagesEntry {
  const byId = new Map(copies.map((copy) => [copy.id, copy]));
  const held = new Set<string>();
  const next = mapItems(entry, (message) => {
    const copy = byId.get(message.id);
    if (!copy) return message;
    held.add(message.id);
    return isWaitingCopy(message) ? withServerCopy(message, copy) : message;
  });
  const fresh = add ? copies.filter((copy) => !held.has(copy.id)) : [];
  if (fresh.length === 0) return next;
  const [first, ...rest] = next.pages;
  if (!first) return next;
  return { ...next, pages: [{ ...first, items: [...[...fresh].reverse(), ...first.items] }, ...rest] };
}

// The list's preview: the newest message that reaches people, the service's or one on its way; a
// write that waits on the person (failed) is shown in the conversation, not as its last message.
export function previewMessage(shown: readonly ChatMessage[]): ChatMessage | null {
  for (let index = shown.length - 1; index >= 0; index -= 1) {
    const message = shown[index]!;
    if (message._status !== 'failed') return message;
  }
  return null;
}

// Conversations as the service lists them, each with the newest of the person's writes still on
// its way there as its last message. `ops`: all of the person's operations.
export function withWaitingPreviews(conversations: ChatConversation[], ops: readonly OutboxOp[], senderId: string): ChatConversation[] {
  const byScope = new Map<string, OutboxOp[]>();
  for (const op of ops) byScope.set(op.scope, [...(byScope.get(op.scope) ?? []), op]);
  return conversations.map((conversation) => {
    const scoped = byScope.get(conversation.id);
    if (!scoped) return conversation;
    const last = waitingWritesOf(scoped).sends.filter((send) => send.status !== 'failed').at(-1);
    if (!last) return conversation;
    const summary = toMessageSummary(shownSend(last, senderId, { pages: [], pageParams: [] }));
    return { ...conversation, lastMessage: summary, updatedAt: summary.createdAt };
  });
}

// Where the page's outbox is read from; set by the offline wiring, which holds the database code.
type WaitingReader = (conversationId: string | null) => Promise<readonly OutboxOp[]>;
let reader: { userId: string; read: WaitingReader } | null = null;

export function setWaitingWritesReader(next: { userId: string; read: WaitingReader } | null): void {
  reader = next;
}

// The person's waiting writes of one conversation (all of them for null); none before the wiring
// has loaded or when the database cannot be read.
export async function readWaitingOps(conversationId: string | null): Promise<{ userId: string; ops: readonly OutboxOp[] } | null> {
  const current = reader;
  if (!current) return null;
  try {
    return { userId: current.userId, ops: await current.read(conversationId) };
  } catch {
    return null;
  }
}
