// After a version conflict: the service's latest version of the draft replaces the form, and the
// person's own edits wait aside until they are put back on top of it, so the next save is based
// on the latest version and goes through.
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { toast } from 'sonner';
import { loggableError } from '../../api/loggable-error';
import type { PeopleDirectory } from '../../people/people-directory';
import { mailKeys } from '../mail-cache';
import { isMailDetail } from '../mail-contracts';
import { readMailMessage } from '../mail-endpoints';
import { itemFromDraftAttachment, itemsFromStored } from './attachment-items';
import { directoryOption, draftRecordOfDetail } from './compose-rules';
import type { DraftContent, DraftCopyStore } from './draft-copy';
import { draftSession } from './draft-session-hooks';
import { composeMessages as text } from './messages';
import type { ComposeForm } from './use-compose-form';

export function useConflictReload(form: ComposeForm, copies: DraftCopyStore | null, directory: PeopleDirectory) {
  const client = useQueryClient();
  const [kept, setKept] = useState(false);
  const known = directory.pickerOptions();
  const option = (id: string, fullName?: string | null) => directoryOption(id, known, fullName);

  const fillKnown = (content: DraftContent, attachments = itemsFromStored(content.attachment_ids, content.attachments)) =>
    form.fill({
      subject: content.subject,
      tags: content.tags,
      body: content.content,
      recipients: { to: content.to.map((id) => option(id)), cc: content.cc.map((id) => option(id)), bcc: content.bcc.map((id) => option(id)) },
      attachments,
    });

  const reload = async () => {
    const { draftId } = draftSession.state;
    if (!draftId) return;
    try {
      const edits = await form.readContent();
      const detail = await readMailMessage.request(draftId);
      if (!isMailDetail(detail)) return;
      client.setQueryData(mailKeys.message(draftId), detail);
      const latest = draftRecordOfDetail(detail);
      draftSession.resolveConflict(latest, edits, copies);
      const names = new Map(detail.recipients.map((recipient) => [recipient.userId, recipient.user.fullName]));
      form.fill({
        subject: latest.subject,
        tags: latest.tags,
        body: latest.body,
        recipients: {
          to: latest.to.map((id) => option(id, names.get(id))),
          cc: latest.cc.map((id) => option(id, names.get(id))),
          bcc: latest.bcc.map((id) => option(id, names.get(id))),
        },
        attachments: detail.attachments.map(itemFromDraftAttachment),
      });
      setKept(true);
    } catch (error) {
      console.error('Failed to load draft:', loggableError(error));
      toast.error(text.draftLoadFailed);
    }
  };

  const restore = () => {
    const edits = copies?.readKept();
    setKept(false);
    if (!edits) return;
    fillKnown(edits);
    copies?.removeKept();
    draftSession.markChanged();
  };

  return { reload, kept, restore };
}
