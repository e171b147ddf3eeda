// The upload state of an optimistic attachment: a ring that cancels, or retry and remove after
// a failure. Both act through the operations the composer registered for the local id.
import { RotateCwIcon, XIcon } from 'lucide-react';
import type { ChatAttachment } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { ProgressRing } from '../../kit/progress-ring';
import { getUploadControl } from '../composer/upload-controls';
import { byteProgressLabel, isCancelable, isIndeterminate, phaseLabel, type UploadStatus } from '../composer/upload-phase';
import { fileSizeOf, localIdOf, uploadProgressOf, uploadStatusOf } from './attachment-rules';
import { attachmentMessages as text } from './messages';

// Removing a failed upload is its cancel: both drop the optimistic message.
const control = (localId: string) => ({
  retry: () => getUploadControl(localId)?.retry(),
  cancel: () => getUploadControl(localId)?.cancel(),
});

function RoundButton({ label, onClick, children, className }: { label: string; onClick: () => void; children: React.ReactNode; className?: string }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
      className={cn('grid size-9 place-items-center rounded-full bg-black/60 text-white hover:bg-black/75 [&_svg]:size-4', className)}
    >
      {children}
    </button>
  );
}

function FailedButtons({ localId }: { localId: string }) {
  const { retry, cancel } = control(localId);
  return (
    <div className="flex items-center gap-2">
      <RoundButton label={text.retry} onClick={retry}>
        <RotateCwIcon aria-hidden="true" />
      </RoundButton>
      <RoundButton label={text.remove} onClick={cancel}>
        <XIcon aria-hidden="true" />
      </RoundButton>
    </div>
  );
}

function CancelRing({ localId, status, progress, size, cancels }: { localId: string; status: UploadStatus; progress: number; size: number; cancels: boolean }) {
  const ring = <ProgressRing size={size} progress={progress} indeterminate={isIndeterminate(status)} label={phaseLabel(status, progress)} />;
  if (!cancels) return ring;
  return (
    <button
      type="button"
      aria-label={text.cancelUpload}
      title={text.cancelUpload}
      onClick={(event) => {
        event.stopPropagation();
        control(localId).cancel();
      }}
      className="relative grid place-items-center rounded-full"
    >
      {ring}
      <XIcon className="absolute size-3.5" aria-hidden="true" />
    </button>
  );
}

export function UploadOverlay({ attachment }: { attachment: ChatAttachment }) {
  const status = uploadStatusOf(attachment);
  const localId = localIdOf(attachment);
  if (!status || !localId) return null;
  const progress = uploadProgressOf(attachment);
  const size = fileSizeOf(attachment);
  if (status === 'error') {
    return (
      <div data-slot="upload-overlay" data-status={status} className="absolute inset-0 grid place-items-center bg-black/50">
        <FailedButtons localId={localId} />
      </div>
    );
  }
  return (
    <div data-slot="upload-overlay" data-status={status} className="absolute inset-0 flex flex-col items-center justify-center gap-1 bg-black/30 text-xs text-white">
      <CancelRing localId={localId} status={status} progress={progress} size={40} cancels={isCancelable(status)} />
      <span>{phaseLabel(status, progress)}</span>
      {status === 'uploading' && size > 0 && (
        <span dir="ltr" className="en-font tabular-nums">
          {byteProgressLabel(progress * size, size)}
        </span>
      )}
    </div>
  );
}

export function UploadControlButton({ attachment }: { attachment: ChatAttachment }) {
  const status = uploadStatusOf(attachment);
  const localId = localIdOf(attachment);
  if (!status || !localId) return null;
  if (status === 'error') return <FailedButtons localId={localId} />;
  // A file row cancels in every phase but a failure, the server's processing included.
  return <CancelRing localId={localId} status={status} progress={uploadProgressOf(attachment)} size={32} cancels />;
}
