// The upload policies that the service enforces, applied before a file is sent. The mail limit
// counts in powers of 1024, the chat classes in powers of 1000: each applies where it is named.

export const MAIL_ATTACHMENT_MAX_BYTES = 10 * 1024 * 1024;

export const MAIL_ATTACHMENT_MEDIA_TYPES = [
  'application/pdf',
  'application/msword',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'application/vnd.ms-excel',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  'application/vnd.ms-powerpoint',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  'application/rtf',
  'text/plain',
  'text/csv',
  'image/png',
  'image/jpeg',
  'image/gif',
  'image/webp',
  'image/bmp',
  'image/tiff',
  'application/zip',
  'application/x-7z-compressed',
  'audio/mpeg',
  'audio/ogg',
  'audio/wav',
  'audio/webm',
  'video/mp4',
  'video/webm',
] as const;

export const CHAT_ATTACHMENT_LIMITS = {
  image: 10_000_000,
  video: 200_000_000,
  audio: 50_000_000,
  pdf: 50_000_000,
  document: 20_000_000,
} as const;

export type ChatAttachmentClass = keyof typeof CHAT_ATTACHMENT_LIMITS;

// "Image/PNG; charset=x" and "image/png" are the same type; an absent type is "".
function normalizeMediaType(mediaType: string | null | undefined): string {
  if (typeof mediaType !== 'string') return '';
  return (mediaType.split(';', 1)[0] ?? '').trim().toLowerCase();
}

const mailTypes: ReadonlySet<string> = new Set(MAIL_ATTACHMENT_MEDIA_TYPES);

export function isMailAttachmentMediaType(mediaType: string | null | undefined): boolean {
  return mailTypes.has(normalizeMediaType(mediaType));
}

export function chatAttachmentClass(mediaType: string | null | undefined): ChatAttachmentClass {
  const type = normalizeMediaType(mediaType);
  if (type === 'application/pdf') return 'pdf';
  if (type.startsWith('image/')) return 'image';
  if (type.startsWith('video/')) return 'video';
  if (type.startsWith('audio/')) return 'audio';
  return 'document';
}

// A size equal to the limit is allowed.
export function chatAttachmentLimit(mediaType: string | null | undefined): number {
  return CHAT_ATTACHMENT_LIMITS[chatAttachmentClass(mediaType)];
}
