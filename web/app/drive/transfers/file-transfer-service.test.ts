// @vitest-environment node
import { AxiosError, AxiosHeaders } from 'axios';
import { describe, expect, test, vi } from 'vitest';
import type { ChatAttachmentRecord } from '../../contracts/chat';
import type { DriveNode } from '../contracts';
import { destinationCompatibility } from './compatibility';
import { OfflineTransferError, plainTextToMessageHtml, saveToDrive, sendDriveFileToChat, stageDriveFilesForChat, type TransferPorts } from './file-transfer-service';
import { transferMessages as text } from './messages';

const node = (id: string, extra: Partial<DriveNode> = {}): DriveNode => ({ id, kind: 'file', name: `${id}.pdf`, parentId: null, sizeBytes: 10, mimeType: 'application/pdf', updatedAt: '', ...extra });

function answered(status: number): AxiosError {
  const config = { headers: new AxiosHeaders() };
  return new AxiosError('failed', 'ERR', config, {}, { status, statusText: '', headers: {}, config, data: { code: 'FORBIDDEN' } });
}
const unanswered = () => new AxiosError('timeout', 'ECONNABORTED', { headers: new AxiosHeaders() });

const chatRecord: ChatAttachmentRecord = {
  id: '',
  fileName: 'f.pdf',
  fileSize: 1,
  mimeType: 'application/pdf',
  category: 'file',
  width: null,
  height: null,
  durationMs: null,
  waveform: null,
  blurhash: null,
  url: '',
  thumbnailUrl: null,
  previewUrl: null,
  metadata: null,
  compressed: false,
};

function chatPorts(failures: Record<string, unknown>) {
  let attachment = 0;
  const ports = {
    isOnline: () => true,
    createDriveFileTransferTicket: vi.fn(async (id: string) => `ticket-${id}-${attachment}`),
    createTransferredChatAttachment: vi.fn(async () => ({ ...chatRecord, id: `att-${++attachment}` })),
    sendChatMessage: vi.fn(async (conversationId: string) => {
      if (failures[conversationId]) throw failures[conversationId];
      return {} as never;
    }),
    deleteChatAttachment: vi.fn(async () => undefined),
    newMessageId: () => 'message-id',
  } satisfies Partial<TransferPorts>;
  return ports;
}

describe('transfers', () => {
  test.each([
    [{ sizeBytes: 11 * 1024 * 1024, mimeType: 'application/pdf' }, 'mail', text.mailSize],
    [{ sizeBytes: 10 * 1024 * 1024, mimeType: 'application/pdf' }, 'mail', null],
    [{ sizeBytes: 10, mimeType: 'application/x-unknown' }, 'mail', text.mailType],
    [{ sizeBytes: 10, mimeType: null }, 'mail', text.mailType],
    [{ sizeBytes: 15_000_000, mimeType: 'image/png' }, 'chat', text.chatSize],
    [{ sizeBytes: 15_000_000, mimeType: 'video/mp4' }, 'chat', null],
  ] as const)('%j to %s', (file, destination, reason) => {
    expect(destinationCompatibility(file, destination)).toEqual(reason ? { enabled: false, reason } : { enabled: true });
  });

  test('a send to three conversations with one refusal delivers two and deletes the refused attachment', async () => {
    const ports = chatPorts({ b: answered(403) });
    const outcome = await sendDriveFileToChat(node('n'), ['a', 'b', 'c'], ' <hi> & "you" ', ports);
    expect([outcome.delivered, outcome.failed.map((failure) => failure.conversationId)]).toEqual([['a', 'c'], ['b']]);
    expect(ports.deleteChatAttachment.mock.calls).toEqual([['att-2']]);
    expect(ports.createDriveFileTransferTicket).toHaveBeenCalledTimes(3);
    expect(ports.sendChatMessage.mock.calls[0]).toEqual(['a', { id: 'message-id', content: '<p>&lt;hi&gt; &amp; &quot;you&quot;</p>', attachmentIds: ['att-1'] }]);
  });

  test('a send that got no answer keeps its attachment; offline nothing is asked', async () => {
    const ports = chatPorts({ a: unanswered() });
    const outcome = await sendDriveFileToChat(node('n'), ['a'], '', ports);
    expect([outcome.failed.length, ports.deleteChatAttachment.mock.calls.length]).toEqual([1, 0]);
    await expect(sendDriveFileToChat(node('n'), ['a'], '', { ...ports, isOnline: () => false })).rejects.toBeInstanceOf(OfflineTransferError);
    expect(plainTextToMessageHtml('')).toBe('<p></p>');
  });

  test('saving asks every ticket before the single save, with trimmed names in order', async () => {
    const save = vi.fn(async () => []);
    const ports = {
      isOnline: () => true,
      createChatAttachmentTransferTicket: vi.fn(async (id: string) => `chat-${id}`),
      createMailAttachmentTransferTicket: vi.fn(async (id: string) => `mail-${id}`),
      saveTransferredFilesToDrive: save,
    };
    const files = [
      { source: 'chat', id: '1', fileName: 'a', sizeBytes: 1, mimeType: 'text/plain' },
      { source: 'mail', id: '2', fileName: 'b', sizeBytes: 1, mimeType: 'text/plain' },
    ] as const;
    await saveToDrive(files, null, [' one ', 'two'], ports);
    expect(save.mock.calls).toEqual([[null, [{ ticket: 'chat-1', name: 'one' }, { ticket: 'mail-2', name: 'two' }]]]);
    ports.createMailAttachmentTransferTicket.mockRejectedValueOnce(answered(404));
    await expect(saveToDrive(files, 'folder', ['x', 'y'], ports)).rejects.toBeTruthy();
    expect(save).toHaveBeenCalledTimes(1);
  });

  test('staging reports each failed node and keeps going', async () => {
    const ports = chatPorts({});
    ports.createDriveFileTransferTicket.mockRejectedValueOnce(answered(404));
    const outcome = await stageDriveFilesForChat([node('x'), node('y')], ports);
    expect([outcome.failed.map((failure) => failure.node.id), outcome.attachments.map((attachment) => attachment.id)]).toEqual([['x'], ['att-1']]);
  });
});
