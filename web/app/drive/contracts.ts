// The drive service's records and request bodies. Answers are read as they come (the records are
// the service's own); the bodies are checked by the test service with these schemas.
import { z } from 'zod';
import { chatAttachmentRecordSchema, type ChatAttachmentRecord } from '../contracts/chat';
import { mailAttachmentRecordSchema, type MailAttachmentRecord } from '../contracts/mail-attachment';

export const DRIVE_CATEGORIES = ['image', 'audio', 'video', 'docx', 'excel', 'pdf', 'other'] as const;
export type DriveCategory = (typeof DRIVE_CATEGORIES)[number];

export interface DriveNode {
  id: string;
  kind: 'folder' | 'file';
  name: string;
  parentId: string | null;
  category?: string;
  sizeBytes: number;
  mimeType: string | null;
  previewUrl?: string;
  updatedAt: string;
}

export interface DriveUsage {
  usedBytes: number;
  quotaBytes: number;
  byCategory: Partial<Record<DriveCategory, number>>;
}

export interface DriveListing {
  items: DriveNode[];
  pageInfo: { total: number };
}

export interface DriveBreadcrumb {
  nodes: { id: string; name: string }[];
}

export interface DriveFolderSearchResult {
  items: { id: string; breadcrumb: { id: string; name: string }[] }[];
}

const unchecked = <T>() => z.custom<T>(() => true);

export const driveNodeAnswer = unchecked<DriveNode>();
export const driveUsageAnswer = unchecked<DriveUsage>();
// The listing's frame is checked, so that an answer of another shape (a portal's page, a cut-off
// text, null) is a failed load rather than an empty folder.
const listedNode = z.looseObject({ id: z.string(), kind: z.enum(['folder', 'file']), name: z.string() });
const driveListingShape = z.looseObject({ items: z.array(listedNode), pageInfo: z.looseObject({ total: z.number().int().min(0) }) });
export const driveListingAnswer = z.custom<DriveListing>((value) => driveListingShape.safeParse(value).success);
export const driveBreadcrumbAnswer = unchecked<DriveBreadcrumb>();
export const driveFolderSearchAnswer = unchecked<DriveFolderSearchResult>();
export const driveAddressAnswer = unchecked<{ url: string }>();
export const driveShareLinkAnswer = unchecked<{ url: string; expiresAt: string }>();
export const transferTicketAnswer = unchecked<{ ticket: string }>();
export const transferredFilesAnswer = unchecked<{ items: DriveNode[] }>();

export const DRIVE_NAME_MAX = 255;
const nodeName = z.string().trim().min(1).max(DRIVE_NAME_MAX);
const parentId = z.string().min(1).nullable();

export const listNodesQuerySchema = z.object({
  page: z.coerce.number().int().min(1),
  limit: z.coerce.number().int().min(1).max(100),
  parentId: z.string().min(1).optional(),
  search: z.string().optional(),
});

export const folderSearchQuerySchema = z.object({
  q: z.string(),
  limit: z.coerce.number().int().min(1).max(100),
});

export const createFolderBodySchema = z.object({ parentId, name: nodeName });

export const uploadFileBodySchema = z.object({ file: z.instanceof(Blob), parentId: z.string().min(1).optional() });

export const updateNodeBodySchema = z.union([
  z.object({ name: nodeName }).strict(),
  z.object({ parentId }).strict(),
]);

export const TRANSFER_DESTINATIONS = ['chat', 'mail'] as const;
export type TransferDestination = (typeof TRANSFER_DESTINATIONS)[number];

export const driveTicketBodySchema = z.object({ destination: z.enum(TRANSFER_DESTINATIONS) });
export const attachmentTicketBodySchema = z.object({}).strict();
export const receiveTicketBodySchema = z.object({ ticket: z.string().min(1) });

export const saveTransferredFilesBodySchema = z.object({
  parentId: z.string().min(1).optional(),
  files: z.array(z.object({ ticket: z.string().min(1), name: nodeName })).min(1).max(100),
});

// The chat service answers a receipt with the same record an upload gets.
export type TransferredChatAttachment = ChatAttachmentRecord;

// The mail service answers a receipt with the same record an upload gets.
export type { MailAttachmentRecord };

export const transferredChatAttachmentAnswer = chatAttachmentRecordSchema;
export const mailAttachmentRecordAnswer = mailAttachmentRecordSchema;
