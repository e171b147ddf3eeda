import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { chatKeys } from '../../chat/keys';
import { prepareBrowser } from '../../kit/test-environment';
import { TooltipProvider } from '../../kit/tooltip';
import { DIRECTORY_USERS_KEY } from '../../people/people-directory';
import { activeCallAtom, callIntentAtom, incomingRingsAtom } from '../atoms';
import { callMessages } from '../messages';
import type { IncomingRing } from '../ring-rules';
import { IncomingRingList, type RingActions } from './IncomingRingCard';

const CALLER = '00000000-0000-4000-8000-000000000002';
const CONVERSATION = '00000000-0000-4000-8000-0000000000c1';

const ring = (seconds: number): IncomingRing => ({
  liveRoomId: 'room-1',
  conversationId: CONVERSATION,
  fromUserId: CALLER,
  expiresAt: new Date(Date.now() + seconds * 1000).toISOString(),
});

function renderRings(rings: IncomingRing[], actions: RingActions, inCall = false) {
  const store = createStore();
  store.set(incomingRingsAtom, rings);
  if (inCall) {
    store.set(activeCallAtom, {
      liveRoomId: 'room-0', conversationId: 'other', conversationName: null, credential: 't', mediaUrl: 'wss://m', devices: { microphoneEnabled: true, cameraEnabled: false }, outgoing: false,
    });
  }
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
  client.setQueryData(DIRECTORY_USERS_KEY, [{ id: CALLER, fullName: ' سارا ', avatarUrl: null }]);
  client.setQueryData(chatKeys.conversations(), {
    pages: [{ items: [{ id: CONVERSATION, type: 'group', name: 'تیم', membership: { role: 'member', notificationLevel: 'all', mutedUntil: null, isArchived: false } }], pageInfo: { hasMore: false, nextCursor: null } }],
    pageParams: [null],
  });
  client.setQueryData(chatKeys.settings(), { dndEnabled: false, dndUntil: null });
  render(
    <QueryClientProvider client={client}>
      <Provider store={store}>
        <TooltipProvider>
          <IncomingRingList actions={actions} />
        </TooltipProvider>
      </Provider>
    </QueryClientProvider>,
  );
  return store;
}

describe('the ring card', () => {
  beforeEach(() => prepareBrowser());
  afterEach(() => vi.useRealTimers());

  it('names the caller and the conversation, and answering turns the ring into an intent', async () => {
    const store = renderRings([ring(20)], { leave: vi.fn(), decline: vi.fn() });
    const dialog = await screen.findByRole('dialog', { name: callMessages.incomingTitle });
    expect(dialog.textContent).toContain('سارا');
    expect(dialog.textContent).toContain('تیم');
    expect(screen.getByRole('button', { name: callMessages.answer })).toBe(document.activeElement);
    fireEvent.click(screen.getByRole('button', { name: callMessages.answer }));
    expect(store.get(callIntentAtom)).toEqual({ conversationId: CONVERSATION, conversationName: 'تیم', answering: true });
    expect(store.get(incomingRingsAtom)).toEqual([]);
  });

  it('a ring whose time is already past shows that it ended and goes at once', async () => {
    const store = renderRings([ring(-5)], { leave: vi.fn(), decline: vi.fn() });
    await vi.waitFor(() => expect(store.get(incomingRingsAtom)).toEqual([]));
  });

  it('while in another call, a failed leave keeps the ring and says so; a second try answers', async () => {
    const leave = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(undefined);
    const store = renderRings([ring(20)], { leave, decline: vi.fn() }, true);
    expect(await screen.findByText(`سارا از «تیم» تماس گرفته است`)).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: callMessages.leaveAndAnswer })));
    expect(await screen.findByText(callMessages.leaveFailed)).toBeTruthy();
    expect(store.get(activeCallAtom)?.liveRoomId).toBe('room-0');
    expect(store.get(incomingRingsAtom)).toHaveLength(1);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: callMessages.leaveAndAnswer })));
    await vi.waitFor(() => expect(store.get(callIntentAtom)?.conversationId).toBe(CONVERSATION));
    expect(store.get(activeCallAtom)).toBeNull();
  });

  it('declining tells the service and removes the ring', async () => {
    const decline = vi.fn();
    const store = renderRings([ring(20)], { leave: vi.fn(), decline });
    fireEvent.click(await screen.findByRole('button', { name: callMessages.decline }));
    expect(decline).toHaveBeenCalledWith('room-1');
    expect(store.get(incomingRingsAtom)).toEqual([]);
  });
});
