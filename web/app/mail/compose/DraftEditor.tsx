// The mailbox's view of a selected draft: the compose form filled from the service's draft,
// saved on leaving and sent from here.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { loggableError } from '../../api/loggable-error';
import { Skeleton } from '../../kit/skeleton';
import { usePeopleDirectory } from '../../people/people-directory';
import { mailKeys } from '../mail-cache';
import type { MailDetail } from '../mail-contracts';
import { itemFromDraftAttachment } from './attachment-items';
import { directoryOption, draftRecordOfDetail } from './compose-rules';
import { sendForm } from './compose-send';
import { ComposeFields } from './ComposeFields';
import { ComposeShell } from './ComposeShell';
import { draftSession, useDraftCopies, useDraftCopyWriter } from './draft-session-hooks';
import { composeMessages as text } from './messages';
import { useConflictReload } from './use-conflict-reload';
import { useComposeForm } from './use-compose-form';

export const DRAFT_EDITOR_SIZES_KEY = 'draft-editor-panel-sizes';

export function DraftEditor({ draft, onClose }: { draft: MailDetail; onClose: () => void }) {
  const form = useComposeForm();
  const copies = useDraftCopies();
  const client = useQueryClient();
  const directory = usePeopleDirectory();
  const [loaded, setLoaded] = useState(false);
  const [sending, setSending] = useState(false);
  const conflict = useConflictReload(form, copies, directory);
  const loadedId = useRef<string | null>(null);
  const directoryReady = !directory.loading || directory.users.length > 0 || directory.groups.length > 0;

  useEffect(() => {
    draftSession.setReader(form.readContent);
  }, [form.readContent]);
  useEffect(() => () => draftSession.setReader(null), []);
  useDraftCopyWriter(copies, form.readContent);

  useEffect(() => {
    if (!directoryReady || loadedId.current === draft.id) return;
    loadedId.current = draft.id;
    try {
      draftSession.loadServerDraft(draftRecordOfDetail(draft));
      const known = directory.pickerOptions();
      const of = (kind: 'to' | 'cc' | 'bcc') =>
        draft.recipients.filter((recipient) => recipient.recipientType === kind).map((recipient) => directoryOption(recipient.userId, known, recipient.user.fullName));
      form.fill({ subject: draft.subject ?? '', tags: [], body: draft.body, recipients: { to: of('to'), cc: of('cc'), bcc: of('bcc') }, attachments: draft.attachments.map(itemFromDraftAttachment) });
      setLoaded(true);
    } catch (error) {
      console.error('Failed to load draft:', loggableError(error));
      toast.error(text.draftLoadFailed);
    }
  }, [directoryReady, draft, directory, form]);

  const refreshList = useCallback(() => void client.invalidateQueries({ queryKey: mailKeys.lists }), [client]);
  // Every save that went through shows in the list.
  useEffect(() => {
    let seen = draftSession.state.lastSavedAt;
    return draftSession.subscribe(() => {
      const { lastSavedAt, saving } = draftSession.state;
      if (saving || lastSavedAt === seen) return;
      seen = lastSavedAt;
      if (loadedId.current !== null) refreshList();
    });
  }, [refreshList]);

  const send = async () => {
    if (sending) return;
    await sendForm(form, { draftId: draft.id }, {
      setSending,
      onSent: () => {
        toast.success(text.sent);
        draftSession.markSent();
        copies?.remove();
        onClose();
        refreshList();
      },
    });
  };

  if (!loaded) {
    return (
      <div className="flex flex-col gap-3 p-4" aria-busy="true">
        <Skeleton className="h-10" />
        <Skeleton className="h-24" />
        <Skeleton className="h-40" />
      </div>
    );
  }
  return (
    <ComposeShell
      title={text.draftTitle}
      form={form}
      copies={copies}
      sizesKey={DRAFT_EDITOR_SIZES_KEY}
      sending={sending}
      encrypted={false}
      onLeave={onClose}
      onReloadAfterConflict={conflict.reload}
      keptEdits={conflict.kept}
      onRestoreEdits={conflict.restore}
      fields={<ComposeFields form={form} options={directory.pickerOptions()} onSubmit={() => void send()} withEncryption={false} />}
    />
  );
}
