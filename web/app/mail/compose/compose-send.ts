// What the compose page and the draft editor share around their form: filling it from stored
// content, and the checks before a send with the body they yield.
import { toast } from 'sonner';
import { encryptMailBody } from '../mail-crypto';
import { itemsFromStored } from './attachment-items';
import { bodyProblem, composeErrors, optionById } from './compose-rules';
import type { DraftContent } from './draft-copy';
import { keyCheck } from './EncryptionSection';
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

// Runs the send checks; null when the form may not go out, else the body to send.
export async function checkedBody(form: ComposeForm, withSubject: boolean): Promise<string | null> {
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
  return form.encryption.enabled ? encryptMailBody(html, form.encryption.key.trim()) : html;
}
