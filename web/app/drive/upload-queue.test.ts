import { QueryClient } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { COMPLETED_LINGER_MS, UploadQueue, uploadItemsAtom, uploadsActiveAtom, type UploadFile } from './upload-queue';

vi.mock('../kit/toast/toaster', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));
const { toast } = await import('../kit/toast/toaster');

interface Pending {
  name: string;
  signal: AbortSignal;
  resolve: () => void;
  reject: (error: unknown) => void;
}

let store: ReturnType<typeof createStore>;
let running: Pending[];
let queue: UploadQueue;

const upload: UploadFile = (file, _parent, signal) =>
  new Promise((resolve, reject) => {
    running.push({ name: file.name, signal, resolve: () => resolve({} as never), reject });
    signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
  });

const files = (...names: string[]) => names.map((name) => new File(['x'], name));
const statuses = () => store.get(uploadItemsAtom).map((item) => `${item.file.name}:${item.status}`);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  vi.mocked(toast.error).mockClear();
  store = createStore();
  running = [];
  queue = new UploadQueue({ store, upload, client: () => new QueryClient() });
});
afterEach(() => vi.useRealTimers());

describe('upload queue', () => {
  test('five files start two at a time; the third starts once one ends, fails or is removed', async () => {
    queue.enqueue(files('1', '2', '3', '4', '5'), 'folder');
    await settle();
    expect(statuses()).toEqual(['1:uploading', '2:uploading', '3:pending', '4:pending', '5:pending']);
    expect(store.get(uploadsActiveAtom)).toBe(true);

    running[0]!.resolve();
    await settle();
    expect(statuses().slice(0, 3)).toEqual(['1:completed', '2:uploading', '3:uploading']);

    running[1]!.reject(new Error('boom'));
    await settle();
    expect(statuses()).toEqual(['1:completed', '2:failed', '3:uploading', '4:uploading', '5:pending']);
    expect(toast.error).toHaveBeenCalledTimes(1);

    queue.remove(store.get(uploadItemsAtom)[2]!.id);
    await settle();
    expect(statuses()).toEqual(['1:completed', '2:failed', '4:uploading', '5:uploading']);
    expect(running.map((item) => item.name)).toEqual(['1', '2', '3', '4', '5']);
  });

  test('removing an uploading item aborts it without an error; a completed one leaves after its linger', async () => {
    vi.useFakeTimers();
    queue.enqueue(files('a', 'b'), null);
    await vi.advanceTimersByTimeAsync(0);
    queue.remove(store.get(uploadItemsAtom)[0]!.id);
    await vi.advanceTimersByTimeAsync(0);
    expect([running[0]!.signal.aborted, statuses(), vi.mocked(toast.error).mock.calls.length]).toEqual([true, ['b:uploading'], 0]);

    running[1]!.resolve();
    await vi.advanceTimersByTimeAsync(COMPLETED_LINGER_MS - 1);
    expect(statuses()).toEqual(['b:completed']);
    expect(store.get(uploadsActiveAtom)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(statuses()).toEqual([]);
  });
});
