// The reply box at the foot of the reading pane: closed, one button; open, recipients filled in
// from the message, an editor, optional files and encryption.
import { useQueryClient } from '@tanstack/react-query';
import { IconLoader2, IconLock, IconX } from '@tabler/icons-react';
import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage, apiErrorProblem } from '../../api/api-errors';
import { loggableError } from '../../api/loggable-error';
import { SimpleEditor } from '../../editor/SimpleEditor';
import { mailPictures } from '../mail-pictures';
import { pictureIdsOf } from '../../editor/stored-pictures';
import { Button } from '../../kit/button';
import { Label } from '../../kit/label';
import { usePeopleDirectory } from '../../people/people-directory';
import type { PickerOption } from '../../people/picker-options';
import { encryptMailBody } from '../mail-crypto';
import { mailKeys } from '../mail-cache';
import type { MailDetail } from '../mail-contracts';
import type { MailboxStateValue } from '../mailbox-state';
import type { AttachmentItem } from './attachment-items';
import { AttachmentsSection, type AttachmentUpdate } from './AttachmentsSection';
import { bodyProblem, composeErrors, replyDefaults, replySubject, sentBodyProblem } from './compose-rules';
import { sendMailMessage } from './draft-endpoints';
import { ENCRYPTION_OFF, EncryptionSection, keyCheck, type EncryptionState } from './EncryptionSection';
import { composeMessages as text } from './messages';
import { RecipientField, type RecipientKind, type Recipients } from './RecipientFields';

function startingRecipients(parent: MailDetail, userId: string | null, mode: 'reply' | 'replyAll', known: { users: PickerOption[]; groups: PickerOption[] }): Recipients {
  const defaults = replyDefaults(parent, userId, mode);
  const asUser = ({ id, name }: { id: string; name: string }): PickerOption => ({ id, name, type: 'user' });
  let to = defaults.to.map(asUser);
  const sender = parent.sender;
  if (to.length === 0 && sender && sender.id !== userId) {
    const listed = known.users.find((user) => user.id === sender.id) ?? known.groups.find((group) => group.id === sender.id);
    to = listed ? [listed] : sender.fullName ? [{ id: sender.id, name: sender.fullName, ...(sender.avatarUrl ? { avatar: sender.avatarUrl } : {}), type: 'user' }] : [];
  }
  return { to, cc: defaults.cc.map(asUser), bcc: [] };
}

export function MailReplyForm({ mailbox, parent, userId }: { mailbox: MailboxStateValue; parent: MailDetail; userId: string | null }) {
  const client = useQueryClient();
  const directory = usePeopleDirectory();
  const options = directory.pickerOptions();
  const [recipients, setRecipients] = useState<Recipients>({ to: [], cc: [], bcc: [] });
  const [shown, setShown] = useState({ cc: false, bcc: false, files: false });
  const [attachments, setAttachments] = useState<AttachmentItem[]>([]);
  const [encryption, setEncryption] = useState<EncryptionState>(ENCRYPTION_OFF);
  const [toError, setToError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [editorKey, setEditorKey] = useState(0);
  const reader = useRef<(() => string) | null>(null);
  const { replyDialogOpen: open, replyMode: mode } = mailbox;

  const reset = () => {
    const start = startingRecipients(parent, userId, mode, options);
    setRecipients(start);
    setShown({ cc: start.cc.length > 0, bcc: false, files: false });
    setAttachments([]);
    setEncryption(ENCRYPTION_OFF);
    setToError(null);
    setEditorKey((key) => key + 1);
  };
  const latestReset = useRef(reset);
  latestReset.current = reset;
  useEffect(() => {
    if (open) latestReset.current();
  }, [open, mode]);

  const close = () => {
    reset();
    mailbox.closeReplyDialog();
  };
  const change = (kind: RecipientKind, value: PickerOption[]) => {
    setRecipients((current) => ({ ...current, [kind]: value }));
    if (kind === 'to' && value.length > 0) setToError(null);
  };
  const hide = (section: 'cc' | 'bcc' | 'files') => {
    setShown((current) => ({ ...current, [section]: false }));
    if (section === 'files') setAttachments([]);
    else change(section, []);
  };
  const changeAttachments: AttachmentUpdate = (update) => setAttachments(update);

  const send = async () => {
    const errors = composeErrors({ to: recipients.to, subject: '' }, false);
    setToError(errors.to ?? null);
    if (errors.to) return;
    const problem = bodyProblem(reader.current);
    if (problem) return void toast.error(problem);
    if (!parent.id) return void toast.error(text.parentMissing);
    const keyProblem = keyCheck(encryption);
    if (keyProblem) return setEncryption({ ...encryption, message: keyProblem });
    setSending(true);
    try {
      const html = reader.current?.() ?? '';
      const body = encryption.enabled ? await encryptMailBody(html, encryption.key.trim()) : html;
      const weight = sentBodyProblem(body);
      if (weight) return void toast.error(weight);
      await sendMailMessage({
        subject: replySubject(parent.subject),
        body,
        to: recipients.to.map((option) => option.id),
        cc: recipients.cc.map((option) => option.id),
        bcc: recipients.bcc.map((option) => option.id),
        parentId: parent.id,
        attachmentIds: attachments.filter((item) => !item.uploading && item.url).map((item) => item.id),
        inlineAttachmentIds: pictureIdsOf(html),
        isEncrypted: encryption.enabled,
      });
      toast.success(encryption.enabled ? text.replySentEncrypted : text.replySent);
      close();
      void client.invalidateQueries({ queryKey: mailKeys.message(parent.id) });
    } catch (error) {
      console.error('Error sending reply:', loggableError(error));
      toast.error(apiErrorProblem(error) ? apiErrorMessage(error) : text.replyFailed);
    } finally {
      setSending(false);
    }
  };

  if (!open) {
    return (
      <div className="p-4">
        <Button type="button" variant="outline" onClick={() => mailbox.openReplyDialog('reply')}>
          {text.replyOpen}
        </Button>
      </div>
    );
  }
  const field = { recipients, onChange: change, options };
  const hideButton = (section: 'cc' | 'bcc', label: string) => (
    <Button type="button" variant="ghost" size="icon-sm" aria-label={text.hideField(label)} onClick={() => hide(section)}>
      <IconX aria-hidden="true" />
    </Button>
  );
  return (
    <section className="m-4 flex flex-col gap-3 rounded-lg border p-4" aria-label={text.replyTitle}>
      <div className="flex items-center gap-2">
        <h2 className="flex-1 font-bold">{text.replyTitle}</h2>
        {!shown.cc && (
          <Button type="button" size="sm" variant="ghost" onClick={() => setShown({ ...shown, cc: true })}>
            {text.replyCc}
          </Button>
        )}
        {!shown.bcc && (
          <Button type="button" size="sm" variant="ghost" onClick={() => setShown({ ...shown, bcc: true })}>
            {text.replyBcc}
          </Button>
        )}
        {!shown.files && (
          <Button type="button" size="sm" variant="ghost" onClick={() => setShown({ ...shown, files: true })}>
            {text.replyFiles}
          </Button>
        )}
        <Button type="button" variant="ghost" size="icon-sm" aria-label={text.replyClose} onClick={close}>
          <IconX aria-hidden="true" />
        </Button>
      </div>
      <RecipientField id="reply-to" kind="to" label={text.replyTo} placeholder={text.replyToPlaceholder} error={toError} {...field} />
      {shown.cc && <RecipientField id="reply-cc" kind="cc" label={text.replyCcLabel} placeholder={text.replyCcPlaceholder} action={hideButton('cc', text.replyCcLabel)} {...field} />}
      {shown.bcc && <RecipientField id="reply-bcc" kind="bcc" label={text.replyBccLabel} placeholder={text.replyBccPlaceholder} action={hideButton('bcc', text.replyBccLabel)} {...field} />}
      {shown.files && (
        <div className="flex flex-col gap-1">
          <div className="flex items-center justify-between">
            <Label>{text.replyAttachments}</Label>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={text.hideField(text.replyAttachments)} onClick={() => hide('files')}>
              <IconX aria-hidden="true" />
            </Button>
          </div>
          <AttachmentsSection items={attachments} change={changeAttachments} accept={null} pickerAccept="*/*" uploadFailed={text.replyUploadFailed} />
        </div>
      )}
      <p className="text-sm font-medium">{text.replyBody}</p>
      <SimpleEditor key={editorKey} pictures={mailPictures} getContent={(read) => (reader.current = read)} />
      <EncryptionSection wording="reply" state={encryption} onChange={setEncryption} />
      <div className="flex justify-end gap-2">
        <Button type="button" variant="outline" onClick={close}>
          {text.cancel}
        </Button>
        <Button type="button" className="min-w-[150px]" disabled={sending} onClick={() => void send()}>
          {sending ? <IconLoader2 className="animate-spin" aria-hidden="true" /> : encryption.enabled && <IconLock aria-hidden="true" />}
          {sending ? text.sending : encryption.enabled ? text.sendEncrypted : text.send}
        </Button>
      </div>
    </section>
  );
}
