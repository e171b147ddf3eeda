// A composer's form: fields, attachments, the editor's reader and writer, and the draft content
// the session saves. Filling the form from a stored draft marks nothing changed.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { PickerOption } from '../../people/picker-options';
import { attachmentIdsOf, attachmentSummaries, type AttachmentItem } from './attachment-items';
import type { ComposeErrors } from './compose-rules';
import type { DraftContent } from './draft-copy';
import { draftSession } from './draft-session-hooks';
import { ENCRYPTION_OFF, type EncryptionState } from './EncryptionSection';
import type { RecipientKind, Recipients } from './RecipientFields';

const NO_RECIPIENTS: Recipients = { to: [], cc: [], bcc: [] };

export interface FormFill {
  subject: string;
  recipients: Recipients;
  tags: string[];
  body: string;
  attachments: AttachmentItem[];
}

export function useComposeForm() {
  const [subject, setSubjectValue] = useState('');
  const [recipients, setRecipients] = useState<Recipients>(NO_RECIPIENTS);
  const [tags, setTagsValue] = useState<string[]>([]);
  const [attachments, setAttachments] = useState<AttachmentItem[]>([]);
  const [encryption, setEncryption] = useState<EncryptionState>(ENCRYPTION_OFF);
  const [errors, setErrors] = useState<ComposeErrors>({});
  const filling = useRef(false);
  const reader = useRef<(() => string) | null>(null);
  const writer = useRef<((html: string) => void) | null>(null);
  const pendingBody = useRef<string | null>(null);
  const lastBody = useRef('');
  const fields = useRef({ subject, recipients, tags, encryption });
  fields.current = { subject, recipients, tags, encryption };

  const changed = useCallback(() => {
    if (!filling.current) draftSession.markChanged();
  }, []);

  // A field filled in loses its error at once, not at the next send.
  const settle = (field: keyof ComposeErrors, filled: boolean) => filled && setErrors((current) => (current[field] ? { ...current, [field]: undefined } : current));
  const setSubject = (value: string) => (setSubjectValue(value), settle('subject', value.length > 0), changed());
  const setRecipient = (kind: RecipientKind, value: PickerOption[]) => (
    setRecipients((current) => ({ ...current, [kind]: value })), kind === 'to' && settle('to', value.length > 0), changed()
  );
  const setTags = (value: string[]) => (setTagsValue(value), changed());
  const changeAttachments = useCallback(
    (update: (items: AttachmentItem[]) => AttachmentItem[]) => {
      setAttachments(update);
      changed();
    },
    [changed],
  );

  const putBody = (html: string) => {
    lastBody.current = html;
    if (writer.current) writer.current(html);
    else pendingBody.current = html;
  };

  const fill = useCallback((values: FormFill) => {
    filling.current = true;
    setSubjectValue(values.subject);
    setRecipients(values.recipients);
    setTagsValue(values.tags);
    setAttachments(values.attachments);
    putBody(values.body);
    filling.current = false;
  }, []);

  const editorHandles = useMemo(
    () => ({
      getContent: (read: () => string) => {
        reader.current = read;
      },
      setContent: (replace: (html: string) => void) => {
        writer.current = (html) => {
          filling.current = true;
          replace(html);
          filling.current = false;
        };
        if (pendingBody.current !== null) writer.current(pendingBody.current);
        pendingBody.current = null;
      },
      // Only a real difference from the last body seen is an edit.
      onUpdate: () => {
        const html = reader.current?.() ?? '';
        if (html === lastBody.current) return;
        lastBody.current = html;
        changed();
      },
    }),
    [changed],
  );

  // A sealed message's body is kept nowhere: the draft and the local copy carry none.
  const readContent = useCallback(async (): Promise<DraftContent> => {
    const { subject: currentSubject, recipients: current, tags: currentTags, encryption: sealed } = fields.current;
    const body = sealed.enabled ? '' : (reader.current?.() ?? pendingBody.current ?? lastBody.current);
    return {
      subject: currentSubject,
      content: body,
      to: current.to.map((option) => option.id),
      cc: current.cc.map((option) => option.id),
      bcc: current.bcc.map((option) => option.id),
      tags: currentTags,
      attachment_ids: attachmentIdsOf(attachments),
      attachments: attachmentSummaries(attachments),
    };
  }, [attachments]);

  return {
    subject,
    setSubject,
    recipients,
    setRecipient,
    tags,
    setTags,
    attachments,
    changeAttachments,
    encryption,
    setEncryption,
    errors,
    setErrors,
    fill,
    editorHandles,
    readBody: () => reader.current?.() ?? null,
    editorReady: () => reader.current !== null,
    reader: () => reader.current,
    readContent,
    changed,
  };
}

export type ComposeForm = ReturnType<typeof useComposeForm>;
