import { QueryClientProvider } from '@tanstack/react-query';
import { renderHook } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { activeThreadIdAtom, pendingScrollMessageIdAtom, pinsPanelOpenAtom } from '../atoms';
import type { MessagePage, MessagesEntry } from '../cache';
import { chatKeys } from '../keys';
import * as queries from '../queries';
import { chatClient, conversation, CONVERSATION, message, messagesEntry } from '../test-fixtures';
import { useJumpToLatest, useJumpToMessage } from './use-jump';

afterEach(() => vi.restoreAllMocks());

function setUp() {
  const client = chatClient([conversation(CONVERSATION)], { [CONVERSATION]: messagesEntry([message('m2', 2), message('m1', 1)]) });
  const store = createStore();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MemoryRouter>
      <QueryClientProvider client={client}>
        <Provider store={store}>{children}</Provider>
      </QueryClientProvider>
    </MemoryRouter>
  );
  const { result } = renderHook(() => ({ jump: useJumpToMessage(), latest: useJumpToLatest() }), { wrapper });
  const ids = () => client.getQueryData<MessagesEntry>(chatKeys.messages(CONVERSATION))?.pages.flatMap((page) => page.items.map((item) => item.id));
  return { client, store, jump: result.current.jump, latest: result.current.latest, ids };
}

const around = (...items: ReturnType<typeof message>[]): MessagePage => ({ items, pageInfo: { nextCursor: null, hasMore: true }, anchor: 'around' });

describe('jumping to a message', () => {
  test('a loaded message is marked to scroll to without a request; panels close and the thread clears', async () => {
    const fetchPage = vi.spyOn(queries, 'fetchMessagesPage');
    const { store, jump } = setUp();
    store.set(pinsPanelOpenAtom, true);
    store.set(activeThreadIdAtom, 'm1');
    await expect(jump(CONVERSATION, 'm1')).resolves.toBe(true);
    expect(fetchPage).not.toHaveBeenCalled();
    expect([store.get(pendingScrollMessageIdAtom), store.get(pinsPanelOpenAtom), store.get(activeThreadIdAtom)]).toEqual(['m1', false, null]);
  });

  test('an unloaded message replaces the pages with the page around it', async () => {
    vi.spyOn(queries, 'fetchMessagesPage').mockResolvedValue(around(message('far', 0)));
    const { jump, ids } = setUp();
    await expect(jump(CONVERSATION, 'far')).resolves.toBe(true);
    expect(ids()).toEqual(['far']);
  });

  test('a later jump wins: the earlier one returns false and leaves the cache and the pending scroll alone', async () => {
    let release: (page: MessagePage) => void = () => undefined;
    vi.spyOn(queries, 'fetchMessagesPage').mockReturnValueOnce(new Promise((resolve) => (release = resolve)));
    const { store, jump, ids } = setUp();
    const first = jump(CONVERSATION, 'far');
    await expect(jump(CONVERSATION, 'm2')).resolves.toBe(true);
    release(around(message('far', 0)));
    await expect(first).resolves.toBe(false);
    expect([store.get(pendingScrollMessageIdAtom), ids()]).toEqual(['m2', ['m2', 'm1']]);
  });

  test('a jump to the latest also cancels a jump still on its way', async () => {
    let release: (page: MessagePage) => void = () => undefined;
    vi.spyOn(queries, 'fetchMessagesPage').mockReturnValueOnce(new Promise((resolve) => (release = resolve)));
    const { store, jump, latest } = setUp();
    const first = jump(CONVERSATION, 'far');
    latest(CONVERSATION);
    release(around(message('far', 0)));
    await expect(first).resolves.toBe(false);
    expect(store.get(pendingScrollMessageIdAtom)).toBeNull();
  });
});
