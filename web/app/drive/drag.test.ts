import { QueryClient } from '@tanstack/react-query';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { acceptsDriveDrag, DRIVE_DRAG_TYPE, endFileDrag, readDropPayload, startFileDrag } from './drag';
import { readDriveBreadcrumb, updateDriveNode } from './endpoints';
import { handleFolderDrop } from './move-file';

vi.mock('../kit/toast/toaster', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

class FakeTransfer {
  readonly data = new Map<string, string>();
  effectAllowed = '';
  dropEffect = '';
  constructor(readonly types: string[] = []) {}
  setData(type: string, value: string) {
    this.data.set(type, value);
  }
  getData(type: string) {
    return this.data.get(type) ?? '';
  }
}

const event = (transfer: FakeTransfer) => ({ dataTransfer: transfer as unknown as DataTransfer, preventDefault: vi.fn() });

afterEach(() => {
  endFileDrag();
  vi.restoreAllMocks();
});

describe('drive drag and drop', () => {
  test('a started drag carries the payload both ways and may be dropped; its end clears it', () => {
    const transfer = new FakeTransfer();
    startFileDrag(event(transfer), { id: 'f1', parentId: 'p' });
    expect([transfer.getData(DRIVE_DRAG_TYPE), transfer.getData('text/plain'), transfer.effectAllowed]).toEqual([
      '{"id":"f1","kind":"file","parentId":"p"}',
      '{"id":"f1","kind":"file","parentId":"p"}',
      'move',
    ]);
    expect(acceptsDriveDrag(event(new FakeTransfer()))).toBe(true);
    endFileDrag();
    expect(acceptsDriveDrag(event(new FakeTransfer()))).toBe(false);
  });

  test.each([
    [['Files', DRIVE_DRAG_TYPE], false],
    [[DRIVE_DRAG_TYPE], true],
    [['text/plain'], false],
  ])('a drag from elsewhere with types %j is accepted: %s', (types, accepted) => {
    expect(acceptsDriveDrag(event(new FakeTransfer(types)))).toBe(accepted);
  });

  test.each([
    ['{"id":"x","kind":"file","parentId":null}', { id: 'x', kind: 'file', parentId: null }],
    ['{"id":"x","kind":"folder"}', null],
    ['{"id":3,"kind":"file"}', null],
    ['not json', null],
  ])('payload %s reads as %j', (text, expected) => {
    const transfer = new FakeTransfer();
    transfer.setData('text/plain', text);
    expect(readDropPayload(event(transfer))).toEqual(expected);
  });

  test('drops: none without a payload, none into the own folder or the own subtree, a move otherwise', async () => {
    const client = new QueryClient();
    const patch = vi.spyOn(updateDriveNode, 'request').mockReturnValue(Object.assign(Promise.resolve({} as never), { cancel: () => undefined }));
    const dropOf = (payload: object | null) => {
      const transfer = new FakeTransfer();
      if (payload) transfer.setData(DRIVE_DRAG_TYPE, JSON.stringify(payload));
      return event(transfer);
    };
    const empty = dropOf(null);
    expect(handleFolderDrop(empty, 'a', client)).toBe(false);
    expect(empty.preventDefault).not.toHaveBeenCalled();

    expect(handleFolderDrop(dropOf({ id: 'f', kind: 'file', parentId: 'a' }), 'a', client)).toBe(true);
    client.setQueryData(readDriveBreadcrumb.queryKey('child'), { nodes: [{ id: 'top', name: 'x' }, { id: 'child', name: 'y' }] });
    expect(handleFolderDrop(dropOf({ id: 'top', kind: 'file', parentId: null }), 'child', client)).toBe(true);
    expect(patch).not.toHaveBeenCalled();

    expect(handleFolderDrop(dropOf({ id: 'f', kind: 'file', parentId: 'a' }), null, client)).toBe(true);
    expect(patch.mock.calls).toEqual([['f', { parentId: null }]]);
  });
});
