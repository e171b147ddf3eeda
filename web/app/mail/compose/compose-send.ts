// What the compose page and the draft editor share around their form: filling it from stored
// content, the checks before a send with the body they yield, and the send.
import { toast } from 'sonner';
import { loggableError } from '../../api/loggable-error';
import { pictureIdsOf } from '../../editor/stored-pictures';
import { encryptMailBody } from '../mail-crypto';
import { itemsFromStored } from './attachment-items';
import { bodyProblem, composeErrors, optionById, sentBodyProblem } from './compose-rules';
import type { DraftContent } from './draft-copy';
import { sendMailMessage } from './draft-endpoints';
import { keyCheck } from './EncryptionSection';
import { composeMessages as text } from './messages';
import type { ComposeForm } from './use-compose-form';

export function fillFromContent(form: ComposeForm, content: DraftContent) {
  form.fill({
    subject: content.subject,
    tags: content.tags,
    recipients: { to: content.to.map(optionById), cc: content.cc.map(optionById), bcc: content.bcc.map(optionById) },
    body: content.content,
    attachments: itemsFromStored(content.attachment_ids, content.attachments),
  });
}

// Runs the send checks; null when the form may not go out, else the body to send with the
// pictures it shows.
async function checkedBody(form: ComposeForm, withSubject: boolean): Promise<{ body: string; inlineAttachmentIds: string[] } | null> {
  const values = { to: form.recipients.to, subject: form.subject };
  const errors = composeErrors(values, withSubject);
  form.setErrors(errors);
  if (Object.keys(errors).length > 0) return null;
  const problem = bodyProblem(form.reader());
  if (problem) {
    toast.error(problem);
    return null;
  }
  const keyProblem = keyCheck(form.encryption);
  if (keyProblem) {
    form.setEncryption({ ...form.encryption, message: keyProblem });
    return null;
  }
  const html = form.readBody() ?? '';
  const body = form.encryption.enabled ? await encryptMailBody(html, form.encryption.key.trim()) : html;
  const weight = sentBodyProblem(body);
  if (weight) {
    toast.error(weight);
    return null;
  }
  return { body, inlineAttachmentIds: pictureIdsOf(html) };
}

const sendFailed = (error: unknown) => {
  console.error('Send failed:', loggableError(error));
  toast.error(text.sendFailed);
};

// Checks the form and sends it; `onSent` runs while the send still counts as running. A form
// that may not go out, or a send that failed, has said why.
export async function sendForm(
  form: ComposeForm,
  extra: { draftId?: string; isEncrypted?: boolean },
  { setSending, onSent }: { setSending(sending: boolean): void; onSent(): void },
): Promise<void> {
  let checked: Awaited<ReturnType<typeof checkedBody>>;
  try {
    checked = await checkedBody(form, true);
  } catch (error) {
    sendFailed(error);
    return;
  }
  if (checked === null) return;
  setSending(true);
  try {
    await sendMailMessage({
      ...extra,
      subject: form.subject,
      ...checked,
      to: form.recipients.to.map((option) => option.id),
      cc: form.recipients.cc.map((option) => option.id),
      bcc: form.recipients.bcc.map((option) => option.id),
      tags: form.tags,
      attachmentIds: form.attachments.filter((item) => !item.uploading).map((item) => item.id),
    });
    onSent();
  } catch (error) {
    sendFailed(error);
  } finally {
    setSending(false);
  }
}
