import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { Provider as JotaiProvider } from 'jotai';
import type { ReactNode } from 'react';
import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeMailState, listMailMessages, trashMailMessage } from './mail-endpoints';
import { useMailboxState } from './mailbox-state';
import { mailMessages as text } from './messages';

const answered = <T,>(value: T) => Object.assign(Promise.resolve(value), { cancel: () => {} });
const refused = (error: unknown) => Object.assign(Promise.reject(error), { cancel: () => {} });
const FLAGS = { read: true, bookmarked: false, archived: true, deleted: false, silent: false };

function renderMailbox() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <JotaiProvider>{children}</JotaiProvider>
    </QueryClientProvider>
  );
  return renderHook(() => useMailboxState(), { wrapper });
}

beforeEach(() => {
  vi.spyOn(listMailMessages, 'request').mockImplementation((() => answered({ items: [], pageInfo: { nextCursor: null, hasMore: false } })) as never);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('mailbox actions', () => {
  it.each([
    ['restoring from the trash', 'deleteMessage', false, { archived: true }, text.restoredToast],
    ['archiving', 'archiveMessage', true, { archived: true }, text.archivedToast],
    ['un-bookmarking', 'bookmarkMessage', false, { bookmarked: false }, text.unbookmarkedToast],
    ['muting', 'muteMessage', true, { silent: true }, text.mutedToast],
  ] as const)('%s sends its state change and says so', async (_, action, flag, change, shown) => {
    const patch = vi.spyOn(changeMailState, 'request').mockImplementation((() => answered(FLAGS)) as never);
    const success = vi.spyOn(toast, 'success');
    const { result } = renderMailbox();
    await waitFor(() => expect(result.current.loading).toBe(false));
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current[action]('m-1', flag);
    });
    expect(patch).toHaveBeenCalledWith('m-1', change);
    expect([success.mock.calls[0]?.[0], outcome]).toEqual([shown, { success: true, value: flag }]);
  });

  it('moves to the trash with a deletion, not a state change', async () => {
    const remove = vi.spyOn(trashMailMessage, 'request').mockImplementation((() => answered(undefined)) as never);
    const patch = vi.spyOn(changeMailState, 'request');
    const { result } = renderMailbox();
    await act(async () => {
      await result.current.deleteMessage('m-1', true);
    });
    expect([remove.mock.calls.length, patch.mock.calls.length]).toEqual([1, 0]);
  });

  it('marking read says nothing; a failure without problem details shows the action’s own text and reaches the caller', async () => {
    vi.spyOn(changeMailState, 'request').mockImplementationOnce((() => answered(FLAGS)) as never).mockImplementationOnce((() => refused(new Error('offline'))) as never);
    const success = vi.spyOn(toast, 'success');
    const failure = vi.spyOn(toast, 'error');
    const { result } = renderMailbox();
    await act(async () => {
      await result.current.markMessageAsRead('m-1', true);
    });
    expect(success).not.toHaveBeenCalled();
    await act(async () => {
      await expect(result.current.markMessageAsRead('m-1', false)).rejects.toThrow('offline');
    });
    expect(failure).toHaveBeenCalledWith(text.markFailed);
    expect(result.current.actionLoading['m-1']?.markUnread).toBe(false);
  });
});
