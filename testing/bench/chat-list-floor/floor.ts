// The floor beside which the message list is measured: the same list library, settings, paging
// and grouping as the conversation view, with rows that draw the same lines as plain text.
import { createElement as h, Fragment, useCallback, useMemo, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { Virtuoso } from 'react-virtuoso';
import type { ChatMessage } from '../../../web/app/contracts/chat.ts';
import { buildSenderGroups, pageStartIds, reconcileVirtualWindow, VIRTUAL_INDEX_ORIGIN, type SenderGroup } from '../../../web/app/chat/messages/grouping.ts';

interface Page {
  items: ChatMessage[];
  pageInfo: { hasMore: boolean; nextCursor: string | null };
}
interface FloorSettings {
  api: string;
  token: string;
  conversationId: string;
  userId: string;
}
const settings = (window as unknown as { floorSettings: FloorSettings }).floorSettings;

async function fetchPage(cursor: string | null): Promise<Page> {
  const query = new URLSearchParams({ limit: '50', ...(cursor ? { cursor, direction: 'before' } : {}) });
  const response = await fetch(`${settings.api}/v1/chat/conversations/${settings.conversationId}/messages?${query}`, {
    headers: { Authorization: `Bearer ${settings.token}` },
  });
  return (await response.json()) as Page;
}

const clocks = new WeakMap<ChatMessage, string>();
const clock = (message: ChatMessage) => {
  let value = clocks.get(message);
  if (value === undefined) {
    value = new Date(message.createdAt).toLocaleTimeString('fa-IR', { hour: '2-digit', minute: '2-digit' });
    clocks.set(message, value);
  }
  return value;
};
const plain = (html: string) => html.replace(/<[^>]*>/g, '');
const colour = (seed: string) => `hsl(${[...seed].reduce((sum, char) => sum + char.charCodeAt(0), 0) % 360} 60% 60%)`;

function Row({ message, first, own }: { message: ChatMessage; first: boolean; own: boolean }) {
  const reactions = message.reactions.map((reaction) => reaction.emoji).join(' ');
  return h(
    'div',
    { className: 'bubble', 'data-message-id': message.id },
    first && !own ? h('div', { className: 'line' }, message.sender?.fullName ?? 'کاربر') : null,
    message.replyTo ? h('div', { className: 'line' }, `↩ ${plain(message.replyTo.content)}`) : null,
    message.attachments.length > 0 ? h('div', { className: 'line' }, message.attachments.map((file) => `📎 ${file.fileName}`).join(' ')) : null,
    h('div', null, plain(message.content)),
    h('div', { className: 'meta' }, h('span', null, reactions), h('span', null, clock(message))),
  );
}

function Group({ group }: { group: SenderGroup }) {
  return h(
    'div',
    { className: 'item', 'data-group-id': group.id },
    group.showDateSeparator ? h('div', { className: 'separator' }, group.dateLabel) : null,
    group.isSystem
      ? group.messages.map((message) => h('div', { key: message.id, className: 'system', 'data-message-id': message.id }, `${message.kind} · ${clock(message)}`))
      : h(
          'div',
          { className: `row ${group.isOwn ? 'own' : 'other'}` },
          group.isOwn ? null : h('div', { className: 'avatar', style: { background: colour(group.senderId) } }),
          h('div', { className: 'column' }, group.messages.map((message, index) => h(Row, { key: message.id, message, first: index === 0, own: group.isOwn }))),
        ),
  );
}

function Header({ context }: { context?: { loadingOlder: boolean } }) {
  return context?.loadingOlder ? h('div', { className: 'loading' }) : null;
}
const ends = { Header };

function List() {
  const [pages, setPages] = useState<Page[]>([]);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const loading = useRef(false);
  const load = useCallback((cursor: string | null) => {
    if (loading.current) return;
    loading.current = true;
    setLoadingOlder(cursor !== null);
    void fetchPage(cursor).then((page) => {
      loading.current = false;
      setLoadingOlder(false);
      setPages((current) => [...current, page]);
      setMessages((current) => [...[...page.items].reverse(), ...current]);
    });
  }, []);
  if (pages.length === 0 && !loading.current) load(null);
  const starts = useMemo(() => pageStartIds(pages), [pages]);
  const groups = useMemo(() => buildSenderGroups(messages, starts, settings.userId), [messages, starts]);
  const windowState = useRef({ ids: [] as string[], first: VIRTUAL_INDEX_ORIGIN });
  const firstItemIndex = useMemo(() => {
    const ids = groups.map((group) => group.id);
    const first = reconcileVirtualWindow(windowState.current.ids, windowState.current.first, ids);
    windowState.current = { ids, first };
    return first;
  }, [groups]);
  const last = pages.at(-1);
  const context = useMemo(() => ({ loadingOlder }), [loadingOlder]);
  if (groups.length === 0) return null;
  return h(Virtuoso<SenderGroup, { loadingOlder: boolean }>, {
    className: 'list',
    style: { flex: 1 },
    data: groups,
    firstItemIndex,
    initialTopMostItemIndex: { index: 'LAST', align: 'end' },
    computeItemKey: (_index, group) => group.id,
    itemContent: (_index, group) => h(Group, { group }),
    increaseViewportBy: 600,
    alignToBottom: true,
    atBottomThreshold: 100,
    startReached: () => last?.pageInfo.hasMore && last.pageInfo.nextCursor && load(last.pageInfo.nextCursor),
    context,
    components: ends,
  });
}

function Floor() {
  const [open, setOpen] = useState(false);
  return h(
    'div',
    { className: 'shell' },
    h('div', { className: 'sidebar', 'data-slot': 'conversation-list' }, h('button', { type: 'button', 'data-conversation-id': settings.conversationId, onClick: () => setOpen(true) }, 'تاریخچه بلند')),
    h('div', { className: 'view', 'data-slot': 'conversation-view' }, h('div', { className: 'header' }), h('div', { className: 'list' }, open ? h(List) : null), h('div', { className: 'composer' })),
  );
}

createRoot(document.getElementById('root')!).render(h(Fragment, null, h(Floor)));
