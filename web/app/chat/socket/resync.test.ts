// @vitest-environment node
// Where the catch-up after a reconnect starts, and what it does when asking page by page would not
// close the gap.
import { AxiosError, AxiosHeaders } from 'axios';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../../contracts/chat';
import { flattenMessages, insertServerMessages, type MessagesEntry } from '../cache';
import { listChatMessages } from '../endpoints';
import { chatKeys } from '../keys';
import { chatClient, conversation, CONVERSATION, message, messagesEntry } from '../test-fixtures';
import { catchUpConversation, CATCH_UP_PAGE_LIMIT, heldEnds } from './resync';

afterEach(() => vi.restoreAllMocks());

const page = (items: ChatMessage[], hasMore: boolean) =>
  Object.assign(Promise.resolve({ items, pageInfo: { nextCursor: items.at(-1)?.id ?? null, hasMore } }), { cancel: () => undefined });
const ids = (client: ReturnType<typeof chatClient>) => flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION))).map((item) => item.id);

describe('catching up from where the conversation stood when the connection was lost', () => {
  it('asks from there, though a newer message arrived by another road since, and fills the gap in order', async () => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m1', 1)]) });
    const ends = heldEnds(client);
    // The person's own send, answered while the socket was down, is newer than what was missed.
    insertServerMessages(client, CONVERSATION, [message('m4', 4)]);
    const request = vi.spyOn(listChatMessages, 'request').mockReturnValueOnce(page([message('m2', 2), message('m3', 3), message('m4', 4)], false));
    expect(await catchUpConversation(client, CONVERSATION, ends.get(CONVERSATION))).toBe(2);
    expect(request.mock.calls[0]?.[1]).toEqual({ cursor: 'm1', direction: 'after', limit: 50 });
    expect(ids(client)).toEqual(['m1', 'm2', 'm3', 'm4']);
  });

  it.each([
    ['the gap goes on past the pages asked for', () => page([message('n1', 2)], true), CATCH_UP_PAGE_LIMIT],
    ['the service no longer knows the starting point', () => Promise.reject(new AxiosError('gone', 'ERR', { headers: new AxiosHeaders() }, null, { status: 404, statusText: '', headers: {}, config: { headers: new AxiosHeaders() }, data: {} })), 1],
  ])('loads the newest page again when %s', async (_name, answer, asked) => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m1', 1)]) });
    const request = vi.spyOn(listChatMessages, 'request').mockImplementation(() => Object.assign(answer(), { cancel: () => undefined }) as never);
    const reload = vi.spyOn(client, 'invalidateQueries');
    await catchUpConversation(client, CONVERSATION, 'm1');
    expect(request).toHaveBeenCalledTimes(asked);
    expect(reload).toHaveBeenCalledWith({ queryKey: chatKeys.messages(CONVERSATION), exact: true });
  });

  it('reads a conversation that held none of the service’s messages from its start', async () => {
    const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([]) });
    const ends = heldEnds(client);
    expect(ends.get(CONVERSATION)).toBeNull();
    const reload = vi.spyOn(client, 'invalidateQueries');
    await catchUpConversation(client, CONVERSATION, ends.get(CONVERSATION));
    expect(reload).toHaveBeenCalledWith({ queryKey: chatKeys.messages(CONVERSATION), exact: true });
  });
});
