// The mail area's attachment files: POST /v1/mail/attachments takes one multipart field `file`
// under the mail attachment policy; the drive hands over copies for mail. Either is served only
// through signed addresses that expire, made for a person who may read the file.
import { randomBytes } from 'node:crypto';
import { isMailAttachmentMediaType, MAIL_ATTACHMENT_MAX_BYTES } from '../../../web/app/contracts/attachments.ts';
import { referencedPictureId } from '../../../web/app/editor/stored-pictures.ts';
import { json, ProblemReply, type Reply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { perService } from '../area-state.ts';
import type { ServiceState } from '../state.ts';
import { unrestricted } from './auth.ts';
import { dispositionHeader } from './file-disposition.ts';
import { AddressSigner } from './signed-addresses.ts';

export const MAIL_DOWNLOAD_PREFIX = '/storage/mail-downloads/';

export interface MailAttachmentFile {
  ownerId: string;
  name: string;
  type: string;
  bytes: Buffer;
}

interface AttachmentBook {
  uploads: Map<string, MailAttachmentFile>;
  signer: AddressSigner;
}

const bookOf = perService((): AttachmentBook => ({ uploads: new Map(), signer: new AddressSigner() }));

// An upload, or a copy the drive made for mail.
export function mailAttachmentFile(state: ServiceState, id: string): Readonly<MailAttachmentFile> | undefined {
  const uploaded = bookOf(state).uploads.get(id);
  if (uploaded) return uploaded;
  const copied = state.drive.mailAttachments.get(id);
  return copied && { ownerId: copied.ownerId, name: copied.fileName, type: copied.mimeType, bytes: copied.bytes };
}

// A download address good for a few minutes; it carries no session, so it is made only for a
// person the caller has checked.
export function signedMailDownload(state: ServiceState, origin: string, id: string): { url: string; expiresAt: string } {
  const { expiresAt, signature } = bookOf(state).signer.sign([id]);
  const url = `${origin}${MAIL_DOWNLOAD_PREFIX}${encodeURIComponent(id)}/${expiresAt}/${signature}`;
  return { url, expiresAt: new Date(expiresAt).toISOString() };
}

const SIGNED_ADDRESS = /\/storage\/mail-downloads\/[^/"'\s<>]+\/\d+\/[\w-]+/g;

// Bodies stored before pictures were kept as references point at signed addresses that expire;
// a reader gets those of the writer's own uploads signed afresh. An address that names no file
// (a malformed one included) stays as it is.
export function resignedBody(state: ServiceState, origin: string, body: string, writerId: string | undefined): string {
  return body.replace(SIGNED_ADDRESS, (address) => {
    const attachmentId = referencedPictureId(address);
    if (attachmentId === null || writerId === undefined || mailAttachmentFile(state, attachmentId)?.ownerId !== writerId) return address;
    return new URL(signedMailDownload(state, origin, attachmentId).url).pathname;
  });
}

function download(context: RouteContext): Reply {
  const { id = '', expires = '', signature = '' } = context.params;
  bookOf(context.state).signer.check([id], expires, signature);
  const file = mailAttachmentFile(context.state, id);
  if (!file) throw new ProblemReply('NOT_FOUND');
  return {
    status: 200,
    body: file.bytes,
    contentType: file.type,
    headers: dispositionHeader('attachment', file.name),
  };
}

export const mailAttachmentsArea: ServiceArea = {
  name: 'mail-attachments',
  routes: {
    'POST /v1/mail/attachments': async (context) => {
      const { userId } = unrestricted(context);
      const type = context.request.headers['content-type'] ?? '';
      if (!type.startsWith('multipart/form-data')) throw new ProblemReply('MALFORMED_REQUEST', { detail: 'Send the file as multipart form data.' });
      const form = await new Response(new Uint8Array(context.rawBody), { headers: { 'Content-Type': type } }).formData();
      const file = form.get('file');
      if (!(file instanceof Blob)) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/file', detail: 'A file is required.' }] });
      if (!isMailAttachmentMediaType(file.type)) throw new ProblemReply('UNPROCESSABLE', { detail: 'This type of file cannot be attached.' });
      if (file.size > MAIL_ATTACHMENT_MAX_BYTES) throw new ProblemReply('PAYLOAD_TOO_LARGE');
      const id = randomBytes(12).toString('hex');
      const name = file instanceof File ? file.name : 'file';
      bookOf(context.state).uploads.set(id, { ownerId: userId, type: file.type, name, bytes: Buffer.from(await file.arrayBuffer()) });
      const address = signedMailDownload(context.state, context.origin, id);
      return json({ id, messageId: null, fileName: name, fileSize: file.size, mimeType: file.type, createdAt: new Date().toISOString(), url: address.url, urlExpiresAt: address.expiresAt }, 201);
    },
    [`GET ${MAIL_DOWNLOAD_PREFIX}{id}/{expires}/{signature}`]: download,
  },
};
