import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { prepareBrowser } from '../../kit/test-environment';
import { AuthContext, type AuthContextValue } from '../../session/auth-context';
import { chatClient, message, ME } from '../test-fixtures';
import { MessageList, type MessageListProps } from './MessageList';

prepareBrowser();
afterEach(() => vi.restoreAllMocks());

const props = (count: number): MessageListProps => ({
  active: true,
  messages: Array.from({ length: count }, (_, index) => message(`m${index}`, index)),
  pageStartIds: new Set(),
  loading: false,
  loadingOlder: false,
  hasOlder: false,
  loadingNewer: false,
  hasNewer: false,
  userId: ME,
  names: new Map(),
  readBy: new Set(),
  pendingScrollId: null,
  searchMatchId: null,
  searchText: null,
  scrollToLatest: 0,
  selectedIds: [],
  hideAvatars: false,
  onLoadOlder: () => undefined,
  onLoadNewer: () => undefined,
  onJumpToLatest: () => undefined,
  onJumpToMessage: () => undefined,
  onPendingScrollHandled: () => undefined,
  actions: { react: vi.fn(), reply: vi.fn(), edit: vi.fn(), remove: vi.fn(), save: vi.fn(), forward: vi.fn(), toggleSelect: vi.fn() },
});

// What the chat page puts around the list: the mention card opens people and conversations.
const auth = { user: { id: ME }, profile: { id: ME } } as unknown as AuthContextValue;
const Page = ({ children }: { children: ReactNode }) => (
  <MemoryRouter>
    <AuthContext.Provider value={auth}>
      <QueryClientProvider client={chatClient([])}>{children}</QueryClientProvider>
    </AuthContext.Provider>
  </MemoryRouter>
);

describe('message list', () => {
  test('messages arriving one drawing after another leave the scroller attached: its scroll listeners stay', () => {
    const { container, rerender, unmount } = render(<MessageList {...props(1)} />, { wrapper: Page });
    const scroller = container.querySelector<HTMLElement>('[data-virtuoso-scroller]')!;
    expect(scroller).not.toBeNull();
    const removed = vi.spyOn(scroller, 'removeEventListener');
    const scrollRemovals = () => removed.mock.calls.filter(([type]) => type === 'scroll').length;

    for (let count = 2; count <= 6; count += 1) rerender(<MessageList {...props(count)} />);
    expect(container.querySelector('[data-virtuoso-scroller]')).toBe(scroller);
    expect(scrollRemovals()).toBe(0);

    // The spy sees the listeners go when the list itself goes.
    unmount();
    expect(scrollRemovals()).toBeGreaterThan(0);
  });
});
