// Attachment addresses expire: a message keeps those it was listed with, and a fresh record is
// asked for when a file is saved or opened in the viewer, or when its picture failed to load.
import { useQueries } from '@tanstack/react-query';
import { useCallback, useMemo, useRef, useState } from 'react';
import type { ChatAttachment, ChatAttachmentRecord } from '../../contracts/chat';
import { getChatAttachment } from '../audio/endpoints';
import { isUploading, localIdOf } from './attachment-rules';

const RECORD_FRESH_MS = 60_000;

// Only what the service holds has a record to ask for; a file still on its way has local addresses.
const isSent = (attachment: ChatAttachment) => localIdOf(attachment) === null && !isUploading(attachment);

const withAddressesOf = (attachment: ChatAttachment, record: ChatAttachmentRecord): ChatAttachment => ({
  ...attachment,
  url: record.url,
  previewUrl: record.previewUrl,
  thumbnailUrl: record.thumbnailUrl,
});

// The attachment with addresses made now; as it was when the record cannot be had.
export async function freshAttachment(attachment: ChatAttachment): Promise<ChatAttachment> {
  if (!isSent(attachment)) return attachment;
  try {
    return withAddressesOf(attachment, await getChatAttachment.request(attachment.id));
  } catch {
    return attachment;
  }
}

// The attachments with fresh addresses while `enabled`, each as it was until its record comes.
export function useFreshAttachments(attachments: readonly ChatAttachment[], enabled: boolean): readonly ChatAttachment[] {
  const records = useQueries({
    queries: attachments.map((attachment) =>
      getChatAttachment.queryOptions(attachment.id, { staleTime: RECORD_FRESH_MS, gcTime: RECORD_FRESH_MS, enabled: enabled && isSent(attachment) }),
    ),
  });
  const addresses = records.map((record) => record.data?.url ?? '').join('\n');
  const latest = useRef(records);
  latest.current = records;
  // Made again when an address changes, not for each new array of the same records.
  return useMemo(
    () =>
      attachments.map((attachment, index) => {
        const record = latest.current[index]?.data;
        return record ? withAddressesOf(attachment, record) : attachment;
      }),
    [attachments, addresses],
  );
}

// The attachment as shown, and a way to ask once for fresh addresses after they failed.
export function useRefreshableAttachment(attachment: ChatAttachment): [ChatAttachment, () => void] {
  const [fresh, setFresh] = useState<ChatAttachment | null>(null);
  const asked = useRef(false);
  const refresh = useCallback(() => {
    if (asked.current || !isSent(attachment)) return;
    asked.current = true;
    void freshAttachment(attachment).then(setFresh);
  }, [attachment]);
  return [fresh?.id === attachment.id ? fresh : attachment, refresh];
}
