// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { listMessageViews } from './mail-endpoints';
import { loadAllViews } from './MessageViewsDialog';

const view = (index: number) => ({
  id: `v-${index}`,
  firstViewedAt: '2026-12-10T08:00:00.000Z',
  lastViewedAt: '2026-12-10T09:00:00.000Z',
});

// A service with `total` views, served 100 a page.
function serveViews(total: number, lastCursor: 'null' | 'kept' = 'null') {
  return vi.spyOn(listMessageViews, 'request').mockImplementation(((_id: string, params?: { cursor?: string }) => {
    const start = Number(params?.cursor ?? 0);
    const items = Array.from({ length: Math.max(0, Math.min(100, total - start)) }, (_, offset) => view(start + offset));
    const hasMore = start + 100 < total;
    const nextCursor = hasMore || lastCursor === 'kept' ? String(start + 100) : null;
    return Object.assign(Promise.resolve({ items, pageInfo: { nextCursor, hasMore } }), { cancel: () => {} });
  }) as never);
}

afterEach(() => vi.restoreAllMocks());

describe('loading every view of a message', () => {
  it.each([
    [0, 0, 1],
    [250, 250, 3],
    [2000, 2000, 20],
    [2600, 2000, 20],
  ])('of %i views shows %i in %i requests', async (total, shown, requests) => {
    const request = serveViews(total);
    const views = await loadAllViews('m-1');
    expect([views.length, request.mock.calls.length]).toEqual([shown, requests]);
    expect(request.mock.calls[0]?.[1]).toEqual({ limit: 100 });
  });

  it('stops when the service says there is no more, whatever its cursor', async () => {
    const request = serveViews(150, 'kept');
    expect((await loadAllViews('m-1')).length).toBe(150);
    expect(request).toHaveBeenCalledTimes(2);
  });
});
