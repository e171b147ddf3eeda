import { describe, expect, it, vi } from 'vitest';
import type { ChatAttachmentRecord } from '../../contracts/chat';
import type { MailAttachmentRecord } from '../../contracts/mail-attachment';
import { whiteboardMessages as text } from '../messages';
import { selectedForSnapshot, snapshotFileName } from './snapshot-rules';
import { MAIL_SNAPSHOT_MAX_BYTES, ShareAborted, WhiteboardSharing, type ShareOwner, type SharePorts } from './whiteboard-sharing';

const ME: ShareOwner = { userId: 'u1', scope: 'qiro-desk.session:org-1' };
const picture = (size = 10) => new File([new Uint8Array(size)], 'board.png', { type: 'image/png' });
const mailRecord = { id: 'm1', fileName: 'board.png' } as MailAttachmentRecord;
const chatRecord = { id: 'c1', fileName: 'board.png' } as ChatAttachmentRecord;

function world(overrides: Partial<SharePorts> = {}) {
  let owner: ShareOwner | null = ME;
  const ports: SharePorts = {
    owner: () => owner,
    chatLimitError: () => null,
    imageSize: async () => ({ width: 40, height: 30 }),
    uploadChat: vi.fn(async (_file, _size, onProgress) => {
      onProgress(1, 'processing');
      return chatRecord;
    }),
    uploadMail: vi.fn(async () => mailRecord),
    stashChat: vi.fn(() => 'seed-1'),
    openChat: vi.fn(),
    openCompose: vi.fn(),
    ...overrides,
  };
  const sharing = new WhiteboardSharing(ports);
  const phases: string[] = [];
  // Each phase once, in the order it was shown.
  sharing.subscribe(() => {
    const phase = sharing.state.activity?.phase;
    if (phase && phases.at(-1) !== phase) phases.push(phase);
  });
  return { sharing, ports, phases, signOutAs: (next: ShareOwner | null) => (owner = next) };
}

describe('a board picture sent with a new mail', () => {
  it('is uploaded and opens the compose page with a seed naming its owner', async () => {
    const { sharing, ports, phases } = world();
    await sharing.toMail(async () => picture());
    expect(ports.openCompose).toHaveBeenCalledWith({ kind: 'mail-compose-seed', version: 1, attachment: mailRecord, owner: ME });
    expect(phases).toEqual(['exporting', 'uploading']);
    expect(sharing.state.activity).toBeNull();
  });

  it('fails at once when nobody is signed in', async () => {
    const w = world();
    w.signOutAs(null);
    await expect(w.sharing.toMail(async () => picture())).rejects.toThrow(text.shareSessionEnded);
    expect(w.ports.uploadMail).not.toHaveBeenCalled();
  });

  it.each([
    ['another person signed in while the picture was made', { ...ME, userId: 'u2' }, 10, text.shareOwnerChanged],
    ['the picture is over 10 MiB', ME, MAIL_SNAPSHOT_MAX_BYTES + 1, text.mailSnapshotTooLarge],
  ])('fails when %s, and uploads nothing', async (_name, ownerAfterExport, size, message) => {
    const w = world();
    const exportPicture = async () => {
      w.signOutAs(ownerAfterExport);
      return picture(size);
    };
    await expect(w.sharing.toMail(exportPicture)).rejects.toThrow(message);
    expect(w.ports.uploadMail).not.toHaveBeenCalled();
    expect(w.ports.openCompose).not.toHaveBeenCalled();
  });
});

describe('a board picture sent into a conversation', () => {
  it('waits for a conversation, then goes to it through the composer hand-off', async () => {
    const { sharing, ports, phases } = world();
    await sharing.prepareChat(async () => picture());
    expect(sharing.state.waiting?.owner).toEqual(ME);
    expect(ports.uploadChat).not.toHaveBeenCalled();
    await sharing.sendToChat('conv-1');
    expect(ports.uploadChat).toHaveBeenCalledWith(expect.any(File), { width: 40, height: 30 }, expect.any(Function), expect.any(AbortSignal));
    expect(ports.stashChat).toHaveBeenCalledWith(chatRecord, 'conv-1');
    expect(ports.openChat).toHaveBeenCalledWith('conv-1', 'seed-1');
    expect(phases).toEqual(['exporting', 'uploading', 'processing']);
    expect(sharing.state).toEqual({ waiting: null, activity: null });
  });

  it('is refused over the chat limit, and the picture keeps waiting', async () => {
    const refusal = new Error('too big for chat');
    const { sharing, ports } = world({ chatLimitError: () => refusal });
    await sharing.prepareChat(async () => picture());
    await expect(sharing.sendToChat('conv-1')).rejects.toBe(refusal);
    expect(ports.uploadChat).not.toHaveBeenCalled();
    expect(sharing.state.waiting).not.toBeNull();
  });

  it('is not handed to the composer when the person changed during the upload', async () => {
    const w = world();
    w.ports.uploadChat = vi.fn(async () => {
      w.signOutAs({ ...ME, scope: 'qiro-desk.session:org-2' });
      return chatRecord;
    });
    await w.sharing.prepareChat(async () => picture());
    await expect(w.sharing.sendToChat('conv-1')).rejects.toThrow(text.shareOwnerChanged);
    expect(w.ports.stashChat).not.toHaveBeenCalled();
  });
});

describe('one share at a time', () => {
  it('ignores a second request while one runs, keeps the dialog while busy, and ends as aborted when the page is left', async () => {
    let finishExport: (file: File) => void = () => undefined;
    const { sharing, ports } = world();
    const first = sharing.prepareChat(() => new Promise<File>((resolve) => (finishExport = resolve)));
    expect(await sharing.toMail(async () => picture())).toBe(false);
    expect(sharing.dismiss()).toBe(false);
    sharing.abort();
    finishExport(picture());
    await expect(first).rejects.toBeInstanceOf(ShareAborted);
    expect(ports.uploadMail).not.toHaveBeenCalled();
    expect(sharing.state.waiting).toBeNull();
    expect(sharing.busy).toBe(false);
  });
});

describe('the picture', () => {
  it.each([
    ['Plan', 'entire', 'Plan.png'],
    ['  ', 'entire', 'Whiteboard.png'],
    ['a/b:c*d?"e<f>g|h\\i\u0007', 'selection', 'a-b-c-d--e-f-g-h-i--selection.png'],
    ['ب'.repeat(130), 'entire', `${'ب'.repeat(120)}.png`],
  ] as const)('of %j (%s) is named %j', (title, scope, name) => {
    expect(snapshotFileName(title, scope)).toBe(name);
  });

  it('of a selection holds the selected elements, the text of a selected container and what a selected frame holds', () => {
    const element = (id: string, extra: Record<string, unknown> = {}) => ({ id, type: 'rectangle', isDeleted: false, containerId: null, frameId: null, ...extra });
    const scene = [
      element('box'),
      element('label', { type: 'text', containerId: 'box' }),
      element('frame', { type: 'frame' }),
      element('inside', { frameId: 'frame' }),
      element('other'),
      element('gone', { isDeleted: true, frameId: 'frame' }),
    ];
    const chosen = selectedForSnapshot(scene as never, { box: true, frame: true });
    expect(chosen.map((item) => item.id)).toEqual(['box', 'label', 'frame', 'inside']);
  });
});
