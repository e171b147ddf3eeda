// Copies between the drive, chat and mail through transfer tickets: the service that holds a
// file issues a ticket, the one that receives the copy takes it. Every flow takes replaceable
// ports, merged over the real requests.
import { onlineManager } from '@tanstack/react-query';
import { uuidv7 } from 'uuidv7';
import { apiErrorStatus, isCancelledRequest } from '../../api/api-errors';
import { sendChatMessage } from '../../chat/endpoints';
import type { ChatMessage } from '../../contracts/chat';
import type { DriveNode, MailAttachmentRecord, TransferDestination, TransferredChatAttachment } from '../contracts';
import {
  createChatAttachmentTransferTicket,
  createDriveTransferTicket,
  createMailAttachmentTransferTicket,
  deleteChatAttachment,
  receiveChatTransfer,
  receiveMailTransfer,
  saveTransferredDriveFiles,
} from '../endpoints';
import { transferMessages as text } from './messages';

export class OfflineTransferError extends Error {
  constructor() {
    super(text.offline);
    this.name = 'OfflineTransferError';
  }
}

export interface SaveableFile {
  source: 'chat' | 'mail';
  id: string;
  fileName: string;
  sizeBytes: number;
  mimeType: string;
}

const ticketOf = ({ ticket }: { ticket: string }) => ticket;

const defaultPorts = {
  isOnline: () => onlineManager.isOnline(),
  createChatAttachmentTransferTicket: (id: string) => createChatAttachmentTransferTicket.request(id, {}).then(ticketOf),
  createMailAttachmentTransferTicket: (id: string) => createMailAttachmentTransferTicket.request(id, {}).then(ticketOf),
  saveTransferredFilesToDrive: (parentId: string | null, files: { ticket: string; name: string }[]) =>
    saveTransferredDriveFiles.request({ ...(parentId ? { parentId } : {}), files }).then(({ items }) => items),
  createDriveFileTransferTicket: (nodeId: string, destination: TransferDestination) => createDriveTransferTicket.request(nodeId, { destination }).then(ticketOf),
  createTransferredChatAttachment: (ticket: string): Promise<TransferredChatAttachment> => receiveChatTransfer.request({ ticket }),
  createTransferredMailAttachment: (ticket: string): Promise<MailAttachmentRecord> => receiveMailTransfer.request({ ticket }),
  sendChatMessage: (conversationId: string, body: { id: string; content: string; attachmentIds: string[] }): Promise<ChatMessage> =>
    sendChatMessage.request(conversationId, body),
  deleteChatAttachment: (id: string) => deleteChatAttachment.request(id).then(() => undefined),
  newMessageId: () => uuidv7(),
};

export type TransferPorts = typeof defaultPorts;
const portsOf = (ports: Partial<TransferPorts> = {}): TransferPorts => ({ ...defaultPorts, ...ports });

// Saves copies of chat or mail attachments into one drive folder (null: the root), each under
// its chosen name, in one request after every ticket has been issued.
export async function saveToDrive(files: readonly SaveableFile[], parentId: string | null, names: readonly string[], ports?: Partial<TransferPorts>): Promise<DriveNode[]> {
  const use = portsOf(ports);
  if (!use.isOnline()) throw new OfflineTransferError();
  const tickets = await Promise.all(
    files.map((file) => (file.source === 'chat' ? use.createChatAttachmentTransferTicket(file.id) : use.createMailAttachmentTransferTicket(file.id))),
  );
  return use.saveTransferredFilesToDrive(parentId, files.map((_, index) => ({ ticket: tickets[index]!, name: names[index]!.trim() })));
}

export function plainTextToMessageHtml(value: string): string {
  const escaped = value.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);
  return `<p>${escaped}</p>`;
}

export interface SendOutcome {
  delivered: string[];
  failed: { conversationId: string; error: unknown }[];
}

// A send that got no answer may still have been accepted: its attachment is left to the service.
const mayHaveBeenAccepted = (error: unknown) => !isCancelledRequest(error) && apiErrorStatus(error) === 0;

export async function sendDriveFileToChat(node: DriveNode, conversationIds: readonly string[], caption: string, ports?: Partial<TransferPorts>): Promise<SendOutcome> {
  const use = portsOf(ports);
  if (!use.isOnline()) throw new OfflineTransferError();
  const outcome: SendOutcome = { delivered: [], failed: [] };
  const content = plainTextToMessageHtml(caption.trim());
  for (const conversationId of conversationIds) {
    let attachmentId: string | null = null;
    try {
      const ticket = await use.createDriveFileTransferTicket(node.id, 'chat');
      attachmentId = (await use.createTransferredChatAttachment(ticket)).id;
    } catch (error) {
      outcome.failed.push({ conversationId, error });
      continue;
    }
    try {
      await use.sendChatMessage(conversationId, { id: use.newMessageId(), content, attachmentIds: [attachmentId] });
      outcome.delivered.push(conversationId);
    } catch (error) {
      outcome.failed.push({ conversationId, error });
      if (!mayHaveBeenAccepted(error)) await use.deleteChatAttachment(attachmentId).catch(() => undefined);
    }
  }
  return outcome;
}

export interface StageOutcome<Attachment> {
  attachments: Attachment[];
  failed: { node: DriveNode; error: unknown }[];
}

async function stage<Attachment>(nodes: readonly DriveNode[], destination: TransferDestination, receive: (ticket: string) => Promise<Attachment>, use: TransferPorts): Promise<StageOutcome<Attachment>> {
  const outcome: StageOutcome<Attachment> = { attachments: [], failed: [] };
  for (const node of nodes) {
    try {
      outcome.attachments.push(await receive(await use.createDriveFileTransferTicket(node.id, destination)));
    } catch (error) {
      outcome.failed.push({ node, error });
    }
  }
  return outcome;
}

export function stageDriveFilesForChat(nodes: readonly DriveNode[], ports?: Partial<TransferPorts>) {
  const use = portsOf(ports);
  return stage(nodes, 'chat', use.createTransferredChatAttachment, use);
}

export function stageDriveFilesForMail(nodes: readonly DriveNode[], ports?: Partial<TransferPorts>) {
  const use = portsOf(ports);
  return stage(nodes, 'mail', use.createTransferredMailAttachment, use);
}

export interface MailComposeSeed {
  kind: 'mail-compose-seed';
  version: 1;
  attachment: MailAttachmentRecord;
}

// The compose page's seed with a copy of a drive file attached (drive transfers set no owner).
export async function createDriveMailComposeSeed(nodeId: string, ports?: Partial<TransferPorts>): Promise<MailComposeSeed> {
  const use = portsOf(ports);
  const attachment = await use.createTransferredMailAttachment(await use.createDriveFileTransferTicket(nodeId, 'mail'));
  return { kind: 'mail-compose-seed', version: 1, attachment };
}
