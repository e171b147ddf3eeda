// The composers' checks and the turns between the service's records and the form.
import { MAIL_BODY_MAX_BYTES, mailBodyBytes, type MailDetail } from '../mail-contracts';
import type { PickerOption } from '../../people/picker-options';
import type { DraftRecord } from './draft-contracts';
import { composeMessages as text } from './messages';

export const EMPTY_EDITOR_HTML = '<p></p>';

export interface ComposeErrors {
  to?: string;
  subject?: string;
}

export function composeErrors(values: { to: readonly unknown[]; subject: string }, withSubject = true): ComposeErrors {
  const errors: ComposeErrors = {};
  if (values.to.length === 0) errors.to = text.toRequired;
  if (withSubject && values.subject.length === 0) errors.subject = text.subjectRequired;
  return errors;
}

// Null when the editor's HTML may be sent.
export function bodyProblem(read: (() => string) | null): string | null {
  if (!read) return text.editorNotReady;
  const html = read();
  return html === '' || html === EMPTY_EDITOR_HTML ? text.bodyRequired : null;
}

// Null when the body, as it will be sent, is within the service's bound.
export function sentBodyProblem(body: string): string | null {
  return mailBodyBytes(body) > MAIL_BODY_MAX_BYTES ? text.bodyTooLarge(MAIL_BODY_MAX_BYTES / 1024) : null;
}

export function replySubject(parent: string | null | undefined): string {
  if (!parent) return `${text.replyPrefix}${text.noSubject}`;
  return parent.startsWith(text.replyPrefix) ? parent : `${text.replyPrefix}${parent}`;
}

export function draftRecordOfDetail(detail: MailDetail): DraftRecord {
  const of = (kind: 'to' | 'cc' | 'bcc') => detail.recipients.filter((recipient) => recipient.recipientType === kind).map((recipient) => recipient.userId);
  return {
    id: detail.id,
    subject: detail.subject ?? '',
    body: detail.body,
    to: of('to'),
    cc: of('cc'),
    bcc: of('bcc'),
    tags: [],
    attachmentIds: detail.attachments.map((attachment) => attachment.id),
    createdAt: detail.createdAt,
    updatedAt: detail.updatedAt,
    version: detail.version,
  };
}

export const optionById = (id: string): PickerOption => ({ id, name: id, type: 'user' });

// A stored recipient as the directory knows it: a person, else a group, else by the name the
// message carries.
export function directoryOption(id: string, known: { users: readonly PickerOption[]; groups: readonly PickerOption[] }, fullName?: string | null): PickerOption {
  return known.users.find((user) => user.id === id) ?? known.groups.find((group) => group.id === id) ?? { id, name: fullName || text.unknownPerson, type: 'user' };
}

interface ReplyParty {
  id: string;
  name: string;
}

// The reply form's lists: the sender to reply to unless it is the person replying, and for a
// reply to all the others the message went to, each once, never the blind copies.
export function replyDefaults(detail: MailDetail, userId: string | null, mode: 'reply' | 'replyAll'): { to: ReplyParty[]; cc: ReplyParty[] } {
  const sender = detail.sender;
  const to = sender && sender.id !== userId ? [{ id: sender.id, name: sender.fullName ?? '' }] : [];
  if (mode !== 'replyAll') return { to, cc: [] };
  const seen = new Set<string>([...(userId ? [userId] : []), ...(sender ? [sender.id] : [])]);
  const cc: ReplyParty[] = [];
  for (const kind of ['to', 'cc'] as const) {
    for (const recipient of detail.recipients) {
      if (recipient.recipientType !== kind || seen.has(recipient.userId)) continue;
      seen.add(recipient.userId);
      cc.push({ id: recipient.userId, name: recipient.user.fullName ?? '' });
    }
  }
  return { to, cc };
}
