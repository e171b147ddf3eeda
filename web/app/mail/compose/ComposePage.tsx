// The compose page (/panel/compose): a new message, or the one this browser kept for the person
// when the window went away unsaved, or one that another screen seeded with an attachment.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { toast } from 'sonner';
import { usePeopleDirectory } from '../../people/people-directory';
import { sessionStorageKey } from '../../session/session-store';
import { mailKeys } from '../mail-cache';
import { itemFromRecord } from './attachment-items';
import { isMailComposeSeed } from './compose-seed';
import { ComposeFields } from './ComposeFields';
import { ComposeShell } from './ComposeShell';
import type { DraftContent } from './draft-copy';
import { draftSession, useDraftCopies, useDraftCopyWriter, useSignedInUserId } from './draft-session-hooks';
import { composeMessages as text } from './messages';
import { useConflictReload } from './use-conflict-reload';
import { fillFromContent, sendForm } from './compose-send';
import { useComposeForm } from './use-compose-form';

export const COMPOSE_SIZES_KEY = 'compose-panel-sizes';
const COMPOSE_PATH = '/panel/compose';
const EMPTY: DraftContent = { subject: '', content: '', to: [], cc: [], bcc: [], tags: [], attachment_ids: [], attachments: [] };

export default function ComposePage() {
  const form = useComposeForm();
  const copies = useDraftCopies();
  const userId = useSignedInUserId();
  const location = useLocation();
  const navigate = useNavigate();
  const client = useQueryClient();
  const directory = usePeopleDirectory();
  const [sending, setSending] = useState(false);
  const started = useRef(false);
  const [seededId, setSeededId] = useState<string | null>(null);
  const conflict = useConflictReload(form, copies, directory);

  useEffect(() => {
    draftSession.setReader(form.readContent);
  }, [form.readContent]);
  useEffect(() => () => draftSession.setReader(null), []);
  useDraftCopyWriter(copies, form.readContent);

  // Once per visit. A page that stays on screen while the next one loads may be reused by the
  // next visit here, which starts it again.
  useEffect(() => {
    if (started.current || !copies || location.pathname !== COMPOSE_PATH) return;
    started.current = true;
    draftSession.reset();
    const copy = copies.read();
    if (copy) {
      draftSession.restoreFromCopy(copy);
      fillFromContent(form, copy);
    }
    const seed: unknown = location.state;
    if (isMailComposeSeed(seed, { userId, scope: sessionStorageKey() })) {
      const base: DraftContent = copy ?? EMPTY;
      const item = itemFromRecord(seed.attachment);
      const present = base.attachment_ids.includes(item.id);
      const merged: DraftContent = present
        ? base
        : { ...base, attachment_ids: [...base.attachment_ids, item.id], attachments: [...base.attachments, { id: item.id, name: item.name, sizeBytes: item.sizeBytes, mimeType: item.mimeType, url: item.url }] };
      copies.write(merged, copy?.draftId ?? draftSession.state.draftId, copy?.version ?? 1);
      form.changeAttachments((items) => (items.some((existing) => existing.id === item.id) ? items : [...items, item]));
      setSeededId(item.id);
      void navigate(location.pathname, { replace: true, state: null });
    }
    void directory.fetchUsersAndGroups();
  }, [copies, form, location, navigate, userId, directory]);

  // The seeded file is saved as a draft as soon as the list holds it.
  useEffect(() => {
    if (!seededId || !form.attachments.some((item) => item.id === seededId)) return;
    setSeededId(null);
    draftSession.performSave(copies).catch(() => toast.error(text.saveFailed));
  }, [seededId, form.attachments, copies]);

  const send = useCallback(async () => {
    if (sending) return;
    const encrypted = form.encryption.enabled;
    const { draftId } = draftSession.state;
    await sendForm(form, { ...(draftId ? { draftId } : {}), isEncrypted: encrypted }, {
      setSending,
      onSent: () => {
        toast.success(encrypted ? text.sentEncrypted : text.sent);
        draftSession.markSent();
        copies?.remove();
        // The sent mail leaves the form, so that nothing of it is there on the next visit.
        fillFromContent(form, EMPTY);
        started.current = false;
        void client.invalidateQueries({ queryKey: mailKeys.lists });
        void navigate('/panel/messages');
      },
    });
  }, [sending, form, copies, client, navigate]);

  const options = directory.pickerOptions();
  return (
    <ComposeShell
      title={text.composeTitle}
      form={form}
      copies={copies}
      sizesKey={COMPOSE_SIZES_KEY}
      sending={sending}
      encrypted={form.encryption.enabled}
      onLeave={() => void navigate('/panel/messages')}
      onReloadAfterConflict={conflict.reload}
      keptEdits={conflict.kept}
      onRestoreEdits={conflict.restore}
      fields={<ComposeFields form={form} options={options} onSubmit={() => void send()} withEncryption />}
    />
  );
}
