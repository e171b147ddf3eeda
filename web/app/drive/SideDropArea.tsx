// The page's side drop area: at most 50 files a drop, a larger drop queues nothing.
import { useDropzone } from 'react-dropzone';
import { UploadIcon } from 'lucide-react';
import { toast } from '../kit/toast/toaster';
import { driveMessages as text } from './messages';
import { queuedToast } from './UploadDialog';
import { enqueueUploads } from './upload-queue';

export const SIDE_DROP_MAX_FILES = 50;

export function SideDropArea({ folderId }: { folderId: string | null }) {
  const { getRootProps, getInputProps, isDragActive } = useDropzone({
    maxFiles: SIDE_DROP_MAX_FILES,
    onDrop: (accepted, rejected) => {
      if (rejected.length > 0) {
        toast.error(text.tooManyFiles(SIDE_DROP_MAX_FILES));
        return;
      }
      if (accepted.length === 0) return;
      enqueueUploads(accepted, folderId);
      queuedToast(accepted.length);
    },
  });
  return (
    <div
      {...getRootProps({
        className: `flex cursor-pointer flex-col items-center gap-1 rounded-lg border-2 border-dashed p-4 text-center text-sm ${isDragActive ? 'border-primary bg-primary/5' : ''}`,
      })}
    >
      <input {...getInputProps()} data-testid="drive-side-drop-input" />
      <UploadIcon className="size-6 text-muted-foreground" aria-hidden="true" />
      <p>{text.sideDropTitle}</p>
      <p className="text-xs text-muted-foreground">{text.sideDropNote}</p>
    </div>
  );
}
