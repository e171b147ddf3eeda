// Prints two figures of the chat core: 1,000 sends queued offline and then delivered through the
// real outbox and chat client to the test service (lost, doubled, order, throughput), and the
// time to check and apply 10,000 socket frames to one conversation's cache.
// Run: npm run -w testing bench:chat
import 'fake-indexeddb/auto';
import { QueryClient } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { performance } from 'node:perf_hooks';
import { configureApiClient } from '../../web/app/api/configure.ts';
import { flattenMessages, type MessagePage, type MessagePageParam, type MessagesEntry } from '../../web/app/chat/cache.ts';
import { chatKeys } from '../../web/app/chat/keys.ts';
import { chatOutboxHandlers } from '../../web/app/chat/outbox-handlers.ts';
import { MESSAGE_ENTRY_OPTIONS } from '../../web/app/chat/queries.ts';
import { message } from '../../web/app/chat/test-fixtures.ts';
import { sendMessage } from '../../web/app/chat/outbox-writes.ts';
import { createChatFrameHandler, LiveTimers } from '../../web/app/chat/socket/frame-effects.ts';
import { readFrame } from '../../web/app/chat/socket/socket-connection.ts';
import type { ChatServerFrame } from '../../web/app/contracts/chat-socket.ts';
import { openOfflineDatabase } from '../../web/app/outbox/offline-database.ts';
import { createOutbox } from '../../web/app/outbox/outbox.ts';
import { startTestService } from '../service/server.ts';

const SENDS = 1_000;
const FRAMES = 10_000;

// The entry is made as the messages query makes it, with that query's options.
async function cacheFor(conversationId: string): Promise<QueryClient> {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const firstPage: MessagePage = { items: [], pageInfo: { nextCursor: null, hasMore: false }, anchor: 'tail' };
  await client.prefetchInfiniteQuery({
    queryKey: chatKeys.messages(conversationId),
    queryFn: async () => firstPage,
    initialPageParam: null as MessagePageParam,
    ...MESSAGE_ENTRY_OPTIONS,
  });
  return client;
}

async function queuedSends() {
  const service = await startTestService();
  const [me, peer] = service.users;
  const tokens = service.sessions.open(me!.id);
  configureApiClient({
    baseURL: service.origin,
    chatBaseURL: service.origin,
    notificationBaseURL: service.origin,
    readSession: () => ({ access_token: tokens.accessToken, refresh_token: tokens.refreshToken }),
    saveTokens: () => undefined,
    isSessionExpiring: () => false,
    onSessionExpired: () => undefined,
    onPasswordChangeRequired: () => undefined,
  });
  const group = service.chat.store.createGroup(me!.id, { type: 'group', name: 'bench', memberIds: [peer!.id] });
  const db = openOfflineDatabase('qiro-offline-bench');
  const outbox = createOutbox({ database: () => db, now: () => Date.now(), locks: () => undefined });
  const client = await cacheFor(group.id);
  for (const handler of chatOutboxHandlers(client)) outbox.registerOutboxHandler(handler);
  const context = { client, store: createStore(), outbox, isOnline: () => false };

  const queuedAt = performance.now();
  const ids: string[] = [];
  for (let index = 0; index < SENDS; index += 1) {
    ids.push((await sendMessage(context, { conversationId: group.id, senderId: me!.id, content: `<p>${index}</p>` })).id);
  }
  const queuedMs = performance.now() - queuedAt;

  const deliveredAt = performance.now();
  await outbox.runReplayAsLeader(me!.id);
  const deliveredMs = performance.now() - deliveredAt;

  const log = service.chat.store.messageLog(group.id).map((message) => message.id);
  const logged = new Set(log);
  const lost = ids.filter((id) => !logged.has(id)).length;
  const doubled = log.length - logged.size;
  const inOrder = log.length === ids.length && log.every((id, index) => id === ids[index]);
  const left = await outbox.countUserOps(me!.id);
  const stillMarked = flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(group.id))).filter((message) => message._status).length;
  await db.delete();
  await service.close();
  console.log(`outbox: ${SENDS} sends queued offline in ${queuedMs.toFixed(0)} ms (${(queuedMs / SENDS).toFixed(2)} ms each)`);
  console.log(
    `outbox: delivered ${log.length}/${SENDS} in ${deliveredMs.toFixed(0)} ms, ${((SENDS / deliveredMs) * 1000).toFixed(0)} sends/s; ` +
      `lost ${lost}, doubled ${doubled}, in order ${inOrder}, left queued ${left}, left marked ${stillMarked}`,
  );
  return lost === 0 && doubled === 0 && inOrder && left === 0;
}

function frameTexts(conversationId: string, userId: string): string[] {
  const texts: string[] = [];
  const at = (index: number) => new Date(Date.UTC(2026, 0, 1) + index * 1000).toISOString();
  let written = 0;
  for (let index = 0; index < FRAMES; index += 1) {
    const kind = index % 10;
    let frame: ChatServerFrame;
    if (kind < 6 || written === 0) {
      written += 1;
      frame = {
        event: 'newMessage',
        data: message(`00000000-0000-4000-8000-${String(written).padStart(12, '0')}`, written, {
          conversationId,
          senderId: userId,
          sender: { fullName: 'کاربر', avatarUrl: null },
          content: `<p>پیام ${written}</p>`,
        }),
      };
    } else {
      const target = `00000000-0000-4000-8000-${String(1 + (index % written)).padStart(12, '0')}`;
      frame =
        kind < 8
          ? { event: 'reactionChanged', data: { messageId: target, conversationId, userId, emoji: kind === 6 ? '👍' : null } }
          : kind === 8
            ? { event: 'messageUpdated', data: { id: target, conversationId, content: `<p>ویرایش ${index}</p>`, updatedAt: at(index) } }
            : { event: 'userTyping', data: { conversationId, userId } };
    }
    texts.push(JSON.stringify(frame));
  }
  return texts;
}

async function appliedFrames() {
  const conversationId = '00000000-0000-4000-8000-0000000000c1';
  const userId = '00000000-0000-4000-8000-0000000000aa';
  const client = await cacheFor(conversationId);
  const timers = new LiveTimers();
  const handle = createChatFrameHandler({ client, store: createStore(), userId: 'someone-else', timers, notices: { info: () => undefined } });
  const texts = frameTexts(conversationId, userId);
  const started = performance.now();
  let dropped = 0;
  for (const text of texts) {
    const frame = readFrame(text);
    if (frame) handle(frame);
    else dropped += 1;
  }
  const elapsed = performance.now() - started;
  timers.stopAll();
  const cached = flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(conversationId))).length;
  console.log(
    `socket: ${FRAMES} frames checked and applied in ${elapsed.toFixed(0)} ms (${((elapsed * 1000) / FRAMES).toFixed(1)} µs each); ` +
      `${cached} messages cached, ${dropped} dropped`,
  );
}

const delivered = await queuedSends();
await appliedFrames();
process.exit(delivered ? 0 : 1);
