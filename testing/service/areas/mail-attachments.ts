// The mail area's attachment store: POST
// /v1/mail/attachments takes one multipart field `file` under the mail attachment policy and
// answers the stored file's address, from which it is served.
import { randomBytes } from 'node:crypto';
import { isMailAttachmentMediaType, MAIL_ATTACHMENT_MAX_BYTES } from '../../../web/app/contracts/attachments.ts';
import { json, ProblemReply } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';
import { perService } from '../area-state.ts';
import type { ServiceState } from '../state.ts';
import { unrestricted } from './auth.ts';

export const ATTACHMENT_PREFIX = '/storage/mail-attachments/';

interface StoredAttachment {
  ownerId: string;
  type: string;
  name: string;
  bytes: Buffer;
}

const storeOf = perService(() => new Map<string, StoredAttachment>());

export function storedMailAttachment(state: ServiceState, id: string): Readonly<StoredAttachment> | undefined {
  return storeOf(state).get(id);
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
      storeOf(context.state).set(id, { ownerId: userId, type: file.type, name, bytes: Buffer.from(await file.arrayBuffer()) });
      const createdAt = new Date().toISOString();
      return json(
        {
          id,
          messageId: null,
          fileName: name,
          fileSize: file.size,
          mimeType: file.type,
          createdAt,
          url: `${context.origin}${ATTACHMENT_PREFIX}${id}`,
          // The stored file's address does not expire.
          urlExpiresAt: '9999-12-31T23:59:59.999Z',
        },
        201,
      );
    },
    [`GET ${ATTACHMENT_PREFIX}{id}`]: (context) => {
      const attachment = storeOf(context.state).get(context.params.id ?? '');
      if (!attachment) throw new ProblemReply('NOT_FOUND');
      return { status: 200, body: attachment.bytes, contentType: attachment.type };
    },
  },
};
