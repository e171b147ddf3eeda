import 'fake-indexeddb/auto';
import { describe, expect, test, vi } from 'vitest';
import { BoardSync, type BoardSyncDeps } from './board-sync';
import { chooseBoardContent, type LoadChoice } from './load-rule';
import { getLocalBoard, mergeLocalBoard, putLocalBoard, readLocalContent, saveLocalEdit, type LocalBoardRecord } from './local-store';

const SERVER_TIME = '2026-03-01T10:00:00.000Z';
const hoursFrom = (time: string, hours: number) => new Date(Date.parse(time) + hours * 3_600_000).toISOString();

describe('which content an opened board shows', () => {
  // The local change time is what the device's clock said: far ahead or far behind the service.
  const skews = [['device clock ahead', 48], ['device clock behind', -48]] as const;
  const cases: { dirty: boolean; server: 'unchanged' | 'newer'; expected: LoadChoice }[] = [
    { dirty: false, server: 'unchanged', expected: 'server' },
    { dirty: false, server: 'newer', expected: 'server' },
    { dirty: true, server: 'unchanged', expected: 'local' },
    { dirty: true, server: 'newer', expected: 'server-keeping-local' },
  ];
  describe.each(skews)('%s', (_name, skewHours) => {
    test.each(cases)('dirty $dirty, server $server → $expected', ({ dirty, server, expected }) => {
      const local: LocalBoardRecord = {
        id: 'b',
        content: '{"elements":["local"]}',
        updatedAtLocal: hoursFrom(SERVER_TIME, skewHours),
        dirty,
        thumbnailDirty: false,
        serverUpdatedAt: SERVER_TIME,
        serverVersion: 4,
      };
      const stamp = server === 'unchanged' ? { updatedAt: SERVER_TIME, version: 4 } : { updatedAt: hoursFrom(SERVER_TIME, 1), version: 5 };
      expect(chooseBoardContent(local, stamp, '{"elements":["server"]}')).toBe(expected);
      // Without versions the service's own change times decide in the same way.
      const { serverVersion: _version, ...withoutVersion } = local;
      expect(chooseBoardContent(withoutVersion, { updatedAt: stamp.updatedAt }, '{"elements":["server"]}')).toBe(expected);
    });
  });

  test('no copy shows the server; a displaced copy equal to the server content is no conflict', () => {
    expect(chooseBoardContent(undefined, { updatedAt: SERVER_TIME }, '{}')).toBe('server');
    const sameAsServer: LocalBoardRecord = { id: 'b', content: '{"a":1}', updatedAtLocal: SERVER_TIME, dirty: true, thumbnailDirty: false, serverVersion: 1 };
    expect(chooseBoardContent(sameAsServer, { updatedAt: SERVER_TIME, version: 2 }, '{"a":1}')).toBe('server');
  });
});

describe('local store', () => {
  test('a merge keeps the fields it is not given; a new record starts clean and empty', async () => {
    const created = await mergeLocalBoard('new', { thumbnailDataUrl: 'data:x' });
    expect([created.content, created.dirty, created.thumbnailDirty]).toEqual(['{}', false, false]);
    await saveLocalEdit('new', '{"elements":[]}');
    await saveLocalEdit('new', '{"elements":[1]}');
    const stored = await getLocalBoard('new');
    expect([stored?.thumbnailDataUrl, stored?.dirty, stored?.localRevision, readLocalContent(stored)]).toEqual(['data:x', true, 2, { elements: [1] }]);
  });

  test.each([['[1,2]'], ['not json'], ['null']])('content %s reads back as an empty scene', (content) => {
    expect(readLocalContent({ id: 'x', content, updatedAtLocal: SERVER_TIME, dirty: false, thumbnailDirty: false })).toEqual({});
  });
});

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((done) => (resolve = done));
  return { promise, resolve };
}

function syncOf(id: string, overrides: Partial<BoardSyncDeps> = {}) {
  const deps: BoardSyncDeps = {
    read: getLocalBoard,
    merge: mergeLocalBoard,
    uploadThumbnail: vi.fn(async () => {}),
    sendContent: vi.fn(async () => ({ updatedAt: hoursFrom(SERVER_TIME, 2), version: 9 })),
    ...overrides,
  };
  return { sync: new BoardSync(id, deps), deps };
}

describe('board sync', () => {
  test('a clean upload clears both flags and records the service stamp', async () => {
    await putLocalBoard({ id: 's1', content: '{"elements":[1]}', updatedAtLocal: SERVER_TIME, dirty: true, thumbnailDirty: true, thumbnailDataUrl: 'data:t', localRevision: 1 });
    const { sync, deps } = syncOf('s1');
    expect(await sync.sync('normal')).toBe('synced');
    expect(deps.sendContent).toHaveBeenCalledWith('s1', { elements: [1] }, 'normal');
    expect(await getLocalBoard('s1')).toMatchObject({ dirty: false, thumbnailDirty: false, serverVersion: 9 });
    expect(await sync.sync('normal')).toBe('nothing');
  });

  test('an edit saved while the content upload is in flight stays dirty and goes out next', async () => {
    await putLocalBoard({ id: 's2', content: '{"v":1}', updatedAtLocal: SERVER_TIME, dirty: true, thumbnailDirty: false, localRevision: 1 });
    const gate = deferred();
    const sendContent = vi.fn(async () => {
      await gate.promise;
      return { updatedAt: SERVER_TIME, version: 2 };
    });
    const { sync } = syncOf('s2', { sendContent });
    const first = sync.sync('normal');
    await vi.waitFor(() => expect(sendContent).toHaveBeenCalledTimes(1));
    await saveLocalEdit('s2', '{"v":2}');
    expect(await sync.sync('normal')).toBe('busy');
    gate.resolve();
    await first;
    expect(await getLocalBoard('s2')).toMatchObject({ dirty: true, serverVersion: 2 });
    await sync.sync('normal');
    expect(sendContent).toHaveBeenLastCalledWith('s2', { v: 2 }, 'normal');
    expect((await getLocalBoard('s2'))?.dirty).toBe(false);
  });

  test('the final send waits for a running sync and holds off the next tick until it is done', async () => {
    await putLocalBoard({ id: 's4', content: '{"v":1}', updatedAtLocal: SERVER_TIME, dirty: true, thumbnailDirty: false, localRevision: 1 });
    const gate = deferred();
    const order: string[] = [];
    const sendContent = vi.fn(async () => {
      await gate.promise;
      order.push('sync');
      return { updatedAt: SERVER_TIME, version: 2 };
    });
    const { sync } = syncOf('s4', { sendContent });
    const running = sync.sync('normal');
    await vi.waitFor(() => expect(sendContent).toHaveBeenCalledTimes(1));
    const finalGate = deferred();
    const final = sync.finalSend(async () => {
      order.push('final');
      await finalGate.promise;
    });
    gate.resolve();
    await running;
    await vi.waitFor(() => expect(order).toEqual(['sync', 'final']));
    expect(await sync.sync('normal')).toBe('busy');
    finalGate.resolve();
    await final;
    await saveLocalEdit('s4', '{"v":2}');
    expect(await sync.sync('normal')).toBe('synced');
  });

  test('a new thumbnail made during its upload stays dirty; a failed upload keeps its flag and logs', async () => {
    await putLocalBoard({ id: 's3', content: '{}', updatedAtLocal: SERVER_TIME, dirty: false, thumbnailDirty: true, thumbnailDataUrl: 'data:old' });
    const { sync } = syncOf('s3', { uploadThumbnail: vi.fn(async () => void (await mergeLocalBoard('s3', { thumbnailDataUrl: 'data:new', thumbnailDirty: true }))) });
    expect(await sync.sync('normal')).toBe('synced');
    expect(await getLocalBoard('s3')).toMatchObject({ thumbnailDirty: true, thumbnailDataUrl: 'data:new' });

    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failing = syncOf('s3', { uploadThumbnail: vi.fn(async () => Promise.reject(new Error('offline'))) });
    expect(await failing.sync.sync('normal')).toBe('retry');
    expect((await getLocalBoard('s3'))?.thumbnailDirty).toBe(true);
    expect(errors).toHaveBeenCalledTimes(1);
    const aborted = syncOf('s3', { uploadThumbnail: vi.fn(async () => Promise.reject(new DOMException('gone', 'AbortError'))) });
    expect(await aborted.sync.sync('normal')).toBe('retry');
    expect(errors).toHaveBeenCalledTimes(1);
    errors.mockRestore();
  });
});
