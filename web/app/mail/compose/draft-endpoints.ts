// Composing's service requests: drafts, sending and attachment uploads.
import { apiErrorCode, apiErrorProblem } from '../../api/api-errors';
import { z } from 'zod';
import { defineEndpoint } from '../../api/endpoints';
import { mailAttachmentRecordSchema } from '../../contracts/mail-attachment';
import { mailSendRequestSchema, type MailSendRequest } from '../mail-contracts';
import { draftRecordSchema, draftRequestSchema, draftUpdateSchema, type DraftRecord, type DraftRequest } from './draft-contracts';
import { composeMessages as text } from './messages';

export const createDraft = defineEndpoint({
  operation: 'createMailDraft',
  method: 'POST',
  path: '/v1/mail/drafts',
  body: draftRequestSchema,
  answer: draftRecordSchema,
});

export const updateDraft = defineEndpoint({
  operation: 'updateMailDraft',
  method: 'PATCH',
  path: '/v1/mail/drafts/{id}',
  body: draftUpdateSchema,
  answer: draftRecordSchema,
});

const uploadAttachment = defineEndpoint({
  operation: 'uploadMailAttachment',
  method: 'POST',
  path: '/v1/mail/attachments',
  body: z.object({ file: z.instanceof(Blob) }),
  bodyEncoding: 'form',
  answer: mailAttachmentRecordSchema,
});

export const sendMail = defineEndpoint({
  operation: 'sendMailMessage',
  method: 'POST',
  path: '/v1/mail/messages',
  body: mailSendRequestSchema,
});

export class DraftVersionConflictError extends Error {
  constructor(readonly currentVersion: number | null) {
    super(text.versionConflict);
  }
}

export async function saveDraft(draftId: string | null, body: DraftRequest, baseVersion: number): Promise<DraftRecord> {
  if (draftId === null) return createDraft.request(body);
  try {
    return await updateDraft.request(draftId, { ...body, version: baseVersion });
  } catch (error) {
    if (apiErrorCode(error) !== 'VERSION_CONFLICT') throw error;
    throw new DraftVersionConflictError(apiErrorProblem(error)?.currentVersion ?? null);
  }
}

export function uploadMailAttachment(file: File, { signal, onProgress }: { signal?: AbortSignal; onProgress?: (percent: number) => void } = {}) {
  return uploadAttachment.request(
    { file },
    {
      onUploadProgress: (event) => {
        if (onProgress && event.total) onProgress(Math.round((event.loaded / event.total) * 100));
      },
    },
    signal,
  );
}

export const sendMailMessage = (request: MailSendRequest) => sendMail.request(request);
