// The chat's attachment store: a multipart POST /v1/chat/attachments under the chat size rules,
// its DELETE by the uploader, the stored bytes, and the claim a message makes on its uploads.
// Records keep the file's plain address, which serves nothing: every answer hands its reader a
// signed address that expires and that serves the file only while the reader may still see it.
import { randomUUID } from 'node:crypto';
import type { IncomingMessage } from 'node:http';
import { CHAT_ATTACHMENT_LIMITS, chatAttachmentClass } from '../../../web/app/contracts/attachments.ts';
import { ATTACHMENT_CATEGORIES, type ChatAttachmentRecord } from '../../../web/app/contracts/chat.ts';
import { ProblemReply, type Reply } from '../replies.ts';
import { ChatRefusal } from './chat-store.ts';
import { dispositionFor, dispositionHeader } from './file-disposition.ts';
import { AddressSigner } from './signed-addresses.ts';

export const CHAT_ATTACHMENT_PREFIX = '/storage/chat-attachments/';
const PLAIN_ADDRESS = /^(https?:\/\/[^/]+)\/storage\/chat-attachments\/([^/]+)$/;

// Whether a person may see a sent attachment now (a member of a conversation where a live
// message carries it).
export type ShownTo = (userId: string, attachmentId: string) => boolean;

// What a seeded file says of itself that an upload would have measured.
export type SeedDetails = Partial<Pick<ChatAttachmentRecord, 'width' | 'height' | 'durationMs' | 'blurhash' | 'previewUrl' | 'thumbnailUrl'>>;

type ByteRange = { start: number; end: number } | 'unsatisfiable' | null;

// One range of the form a-b, a- or -n; anything else is ignored and the whole file is sent.
export function byteRange(header: string | undefined, size: number): ByteRange {
  const match = /^bytes=(\d*)-(\d*)$/.exec(header?.trim() ?? '');
  if (!match || (match[1] === '' && match[2] === '')) return null;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    return suffix === 0 || size === 0 ? 'unsatisfiable' : { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(match[1]);
  const end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (match[2] !== '' && Number(match[2]) < start) return null;
  return start >= size ? 'unsatisfiable' : { start, end };
}

// Media elements seek with ranges: a part is 206, a range past the end 416. A browser that
// follows the address saves the file under its name.
function fileReply(file: StoredFile, request: IncomingMessage): Reply {
  const { bytes, type: contentType } = file;
  const range = byteRange(request.headers.range, bytes.length);
  const headers = { 'Accept-Ranges': 'bytes', ...dispositionHeader(dispositionFor(request.headers), file.name) };
  if (range === 'unsatisfiable') return { status: 416, headers: { ...headers, 'Content-Range': `bytes */${bytes.length}` } };
  if (!range) return { status: 200, body: bytes, contentType, headers };
  return { status: 206, body: bytes.subarray(range.start, range.end + 1), contentType, headers: { ...headers, 'Content-Range': `bytes ${range.start}-${range.end}/${bytes.length}` } };
}

interface StoredFile {
  name: string;
  type: string;
  bytes: Buffer;
}

interface StoredUpload {
  ownerId: string;
  record: ChatAttachmentRecord;
  bytes: Buffer;
  claimed: boolean;
  // A video's first frame, kept under an id of its own and served to whoever may see the video.
  thumbnail: (StoredFile & { id: string }) | null;
}

const text = (form: FormData, name: string): string | null => {
  const value = form.get(name);
  return typeof value === 'string' ? value : null;
};

const whole = (form: FormData, name: string): number | null => {
  const value = text(form, name);
  if (value === null) return null;
  if (!/^\d+$/.test(value)) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: `/${name}`, detail: 'a whole number is required' }] });
  return Number(value);
};

// A category must fit the file it names: a picture is an image, a voice note is sound.
function categoryFits(category: string, mediaType: string): boolean {
  if (category === 'image' || category === 'video') return mediaType.startsWith(`${category}/`);
  if (category === 'audio' || category === 'voice') return mediaType.startsWith('audio/') || mediaType.startsWith('video/webm');
  return true;
}

function metadataOf(form: FormData): ChatAttachmentRecord['metadata'] {
  const raw = text(form, 'metadata');
  if (raw === null) return null;
  try {
    const value: unknown = JSON.parse(raw);
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      const tags = value as Record<string, unknown>;
      const pick = (key: string) => (typeof tags[key] === 'string' ? (tags[key] as string) : null);
      return { title: pick('title'), artist: pick('artist'), album: pick('album'), codec: pick('codec') };
    }
  } catch {
    // Answered below.
  }
  throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/metadata', detail: 'metadata must be a JSON object' }] });
}

// The picture a composer sends along with a video; anything else in that part is ignored.
async function thumbnailOf(form: FormData, category: string, fileName: string): Promise<(StoredFile & { id: string }) | null> {
  const part = form.get('thumbnail');
  if (category !== 'video' || !(part instanceof Blob) || part.size === 0 || !part.type.toLowerCase().startsWith('image/')) return null;
  if (part.size > CHAT_ATTACHMENT_LIMITS[chatAttachmentClass(part.type.toLowerCase())]) throw new ProblemReply('PAYLOAD_TOO_LARGE');
  return { id: randomUUID(), name: `${fileName.replace(/\.[^.]*$/, '')}.jpg`, type: part.type.toLowerCase(), bytes: Buffer.from(await part.arrayBuffer()) };
}

export class ChatAttachmentStore {
  readonly #uploads = new Map<string, StoredUpload>();
  // Thumbnail id -> the upload it belongs to.
  readonly #thumbnails = new Map<string, string>();
  readonly #signer = new AddressSigner();

  async upload(ownerId: string, contentType: string, body: Buffer, origin: string): Promise<ChatAttachmentRecord> {
    if (!contentType.startsWith('multipart/form-data')) throw new ProblemReply('MALFORMED_REQUEST', { detail: 'Send the file as multipart form data.' });
    const form = await new Response(new Uint8Array(body), { headers: { 'Content-Type': contentType } }).formData();
    const file = form.get('file');
    if (!(file instanceof Blob)) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/file', detail: 'A file is required.' }] });
    const category = (text(form, 'category') ?? 'file') as ChatAttachmentRecord['category'];
    if (!ATTACHMENT_CATEGORIES.includes(category)) {
      throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/category', detail: 'unknown category' }] });
    }
    const mediaType = file.type.toLowerCase();
    if (!categoryFits(category, mediaType)) throw new ProblemReply('UNPROCESSABLE', { detail: 'The file does not match its category.' });
    if (file.size > CHAT_ATTACHMENT_LIMITS[chatAttachmentClass(mediaType)]) throw new ProblemReply('PAYLOAD_TOO_LARGE');
    const id = randomUUID();
    const url = `${origin}${CHAT_ATTACHMENT_PREFIX}${id}`;
    const isVisual = category === 'image' || category === 'video';
    const fileName = file instanceof File && file.name ? file.name : 'file';
    const thumbnail = await thumbnailOf(form, category, fileName);
    const record: ChatAttachmentRecord = {
      id,
      fileName,
      fileSize: file.size,
      mimeType: mediaType || 'application/octet-stream',
      category,
      width: whole(form, 'width'),
      height: whole(form, 'height'),
      durationMs: whole(form, 'durationMs'),
      waveform: text(form, 'waveform'),
      blurhash: text(form, 'blurhash'),
      url,
      thumbnailUrl: thumbnail ? `${origin}${CHAT_ATTACHMENT_PREFIX}${thumbnail.id}` : null,
      previewUrl: isVisual ? url : null,
      metadata: metadataOf(form),
      compressed: text(form, 'compressed') === 'true',
    };
    this.#uploads.set(id, { ownerId, record, bytes: Buffer.from(await file.arrayBuffer()), claimed: false, thumbnail });
    if (thumbnail) this.#thumbnails.set(thumbnail.id, id);
    return record;
  }

  // A copy made elsewhere (a drive file sent into the chat) becomes the owner's unsent upload.
  adopt(ownerId: string, copy: { fileName: string; mimeType: string; bytes: Buffer }, origin: string, known: Partial<ChatAttachmentRecord> = {}): ChatAttachmentRecord {
    const id = randomUUID();
    const mediaType = copy.mimeType.toLowerCase();
    const category = (['image', 'video', 'audio'] as const).find((major) => mediaType.startsWith(`${major}/`)) ?? 'file';
    const url = `${origin}${CHAT_ATTACHMENT_PREFIX}${id}`;
    const isVisual = category === 'image' || category === 'video';
    const record: ChatAttachmentRecord = {
      id,
      fileName: copy.fileName,
      fileSize: copy.bytes.length,
      mimeType: mediaType || 'application/octet-stream',
      category,
      width: null,
      height: null,
      durationMs: null,
      waveform: null,
      blurhash: null,
      url,
      thumbnailUrl: null,
      previewUrl: isVisual ? url : null,
      metadata: null,
      compressed: false,
      ...known,
    };
    this.#uploads.set(id, { ownerId, record, bytes: copy.bytes, claimed: false, thumbnail: null });
    return record;
  }

  remove(ownerId: string, id: string): void {
    const upload = this.#uploads.get(id);
    if (!upload) throw new ProblemReply('NOT_FOUND');
    if (upload.ownerId !== ownerId) throw new ProblemReply('FORBIDDEN', { detail: 'only the uploader may remove an attachment' });
    if (upload.claimed) throw new ProblemReply('CONFLICT', { detail: 'the attachment belongs to a message' });
    this.#uploads.delete(id);
    if (upload.thumbnail) this.#thumbnails.delete(upload.thumbnail.id);
  }

  // Every id must be the sender's own, not yet sent, and named once.
  claim(ownerId: string, ids: readonly string[]): ChatAttachmentRecord[] {
    if (new Set(ids).size !== ids.length) throw new ChatRefusal('VALIDATION_FAILED', 'an attachment is named twice', '/attachmentIds');
    const uploads = ids.map((id) => this.#uploads.get(id));
    if (uploads.some((upload) => !upload || upload.ownerId !== ownerId || upload.claimed)) {
      throw new ChatRefusal('VALIDATION_FAILED', 'no such attachment', '/attachmentIds');
    }
    return uploads.map((upload) => upload!.record);
  }

  markClaimed(ids: readonly string[]): void {
    for (const id of ids) {
      const upload = this.#uploads.get(id);
      if (upload) upload.claimed = true;
    }
  }

  // What a person may copy elsewhere (into the drive): their own upload, or one sent in a message
  // they can read.
  readableFile(userId: string, id: string, shownTo: ShownTo): { fileName: string; mimeType: string; bytes: Buffer } | null {
    const upload = this.#uploads.get(id);
    if (!upload) return null;
    if (upload.ownerId !== userId && !(upload.claimed && shownTo(userId, id))) return null;
    return { fileName: upload.record.fileName, mimeType: upload.record.mimeType, bytes: upload.bytes };
  }

  // The record of an attachment sent where the reader is a member, for an answer to that reader.
  sentRecord(userId: string, id: string, origin: string, shownTo: ShownTo): ChatAttachmentRecord | null {
    const upload = this.#uploads.get(id);
    if (!upload?.claimed || !shownTo(userId, id)) return null;
    return { ...upload.record, url: `${origin}${CHAT_ATTACHMENT_PREFIX}${id}` };
  }

  file(id: string): { bytes: Buffer; type: string } | null {
    const upload = this.#uploads.get(id);
    return upload ? { bytes: upload.bytes, type: upload.record.mimeType } : null;
  }

  signedAddress(origin: string, id: string, readerId: string): string {
    const { expiresAt, signature } = this.#signer.sign([id, readerId]);
    return `${origin}${CHAT_ATTACHMENT_PREFIX}${encodeURIComponent(id)}/${encodeURIComponent(readerId)}/${expiresAt}/${signature}`;
  }

  // An answer for one reader: each plain address of a stored file in it becomes a signed one.
  signedFor<T>(value: T, readerId: string): T {
    if (typeof value === 'string') {
      const [, origin, id] = PLAIN_ADDRESS.exec(value) ?? [];
      return (origin && id && (this.#uploads.has(id) || this.#thumbnails.has(id)) ? this.signedAddress(origin, id, readerId) : value) as T;
    }
    if (Array.isArray(value)) return value.map((item: unknown) => this.signedFor(item, readerId)) as T;
    if (value !== null && typeof value === 'object' && !Buffer.isBuffer(value)) {
      return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, this.signedFor(item, readerId)])) as T;
    }
    return value;
  }

  // GET of a signed address: the uploader's own unsent file, or a sent one the reader still sees;
  // a thumbnail goes with its video.
  download(params: Record<string, string>, request: IncomingMessage, shownTo: ShownTo): Reply {
    const { attachmentId = '', readerId = '', expires = '', signature = '' } = params;
    this.#signer.check([attachmentId, readerId], expires, signature);
    const uploadId = this.#thumbnails.get(attachmentId) ?? attachmentId;
    const upload = this.#uploads.get(uploadId);
    const readable = upload && (upload.claimed ? shownTo(readerId, uploadId) : upload.ownerId === readerId);
    if (!readable) throw new ProblemReply('NOT_FOUND');
    const file = uploadId === attachmentId ? { name: upload.record.fileName, type: upload.record.mimeType, bytes: upload.bytes } : upload.thumbnail;
    if (!file) throw new ProblemReply('NOT_FOUND');
    return fileReply(file, request);
  }

  get count(): number {
    return this.#uploads.size;
  }
}
