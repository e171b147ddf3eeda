// "پیوست‌ها" of a composer: the source picker, the drop area and the list. Each change of the
// list goes to `onChange`, so the page can mark its draft changed.
import { useCallback, useRef } from 'react';
import type { Accept } from 'react-dropzone';
import { toast } from 'sonner';
import { loggableError } from '../../api/loggable-error';
import { AttachmentSourcePicker } from '../../drive/transfers/AttachmentSourcePicker';
import { stageDriveFilesForMail } from '../../drive/transfers/file-transfer-service';
import type { DriveNode } from '../../drive/contracts';
import { itemFromRecord, MAX_ATTACHMENT_BYTES, MAX_ATTACHMENTS, uploadBatch, type AttachmentItem } from './attachment-items';
import { uploadMailAttachment } from './draft-endpoints';
import { Dropzone } from './Dropzone';
import { MailAttachmentList } from './MailAttachmentList';
import { composeMessages as text } from './messages';

export const COMPOSE_ACCEPT: Accept = {
  'image/*': ['.png', '.jpg', '.jpeg', '.gif'],
  'application/pdf': ['.pdf'],
  'application/msword': ['.doc', '.docx'],
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet': ['.xlsx'],
  'application/vnd.ms-excel': ['.xls'],
};
const COMPOSE_PICKER_ACCEPT = '.png,.jpg,.jpeg,.gif,.pdf,.doc,.docx,.xls,.xlsx';

export type AttachmentUpdate = (update: (items: AttachmentItem[]) => AttachmentItem[]) => void;

export function useAttachmentActions(items: readonly AttachmentItem[], change: AttachmentUpdate, uploadFailed: (name: string) => string) {
  const count = useRef(items.length);
  count.current = items.length;
  const upload = useCallback(
    (files: File[]) =>
      void uploadBatch(files, (file) => uploadMailAttachment(file), change, (file, error) => {
        console.error('Upload failed:', loggableError(error));
        toast.error(uploadFailed(file.name));
      }),
    [change, uploadFailed],
  );
  const fromMySpace = useCallback(
    async (nodes: DriveNode[]) => {
      const outcome = await stageDriveFilesForMail(nodes);
      if (outcome.attachments.length > 0) {
        change((current) => [...current, ...outcome.attachments.filter((record) => !current.some((item) => item.id === record.id)).map(itemFromRecord)]);
      }
      if (outcome.failed.length > 0) toast.error(text.mySpaceFailed(outcome.failed.length));
    },
    [change],
  );
  const remove = useCallback((id: string) => change((current) => current.filter((item) => item.id !== id)), [change]);
  return { upload, fromMySpace, remove, room: () => Math.max(0, MAX_ATTACHMENTS - count.current) };
}

interface AttachmentsSectionProps {
  items: readonly AttachmentItem[];
  change: AttachmentUpdate;
  // null: any type.
  accept?: Accept | null;
  pickerAccept?: string;
  uploadFailed?: (name: string) => string;
  disabled?: boolean;
}

export function AttachmentsSection({ items, change, accept = COMPOSE_ACCEPT, pickerAccept = COMPOSE_PICKER_ACCEPT, uploadFailed = text.uploadFailed, disabled }: AttachmentsSectionProps) {
  const actions = useAttachmentActions(items, change, uploadFailed);
  const room = MAX_ATTACHMENTS - items.length;
  return (
    <div className="flex flex-col gap-2">
      <AttachmentSourcePicker
        destination="mail"
        maxSelection={room}
        accept={pickerAccept}
        disabled={disabled || room <= 0}
        onUploadFiles={(files) => actions.upload(files.slice(0, actions.room()))}
        onMySpaceFiles={actions.fromMySpace}
      />
      <Dropzone accept={accept ?? undefined} maxFiles={MAX_ATTACHMENTS} maxSize={MAX_ATTACHMENT_BYTES} noClick multiple disabled={disabled} onDrop={actions.upload}>
        <p>{text.dropText}</p>
        <p className="text-xs">{text.dropLimit}</p>
      </Dropzone>
      <MailAttachmentList attachments={items} onRemove={actions.remove} />
    </div>
  );
}
