// A drive file's preview: PDFs in the PDF dialog, pictures, sound and video in a media dialog,
// and for anything else its size and a download button.
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { Button } from '../../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../../kit/dialog';
import { FileSizeText } from '../../kit/file-size-text';
import { toast } from '../../kit/toast/toaster';
import type { DriveNode } from '../contracts';
import { downloadDriveFile, driveFileAddress } from '../download';
import { isPdfFile } from './is-pdf-file';
import { previewMessages as text } from './messages';
import { PdfDialog } from './PdfDialog';

export interface DriveFilePreviewDialogProps {
  node: DriveNode | null;
  onOpenChange: (open: boolean) => void;
  onCloseAutoFocus?: (event: Event) => void;
}

const mediaKind = (mimeType: string | null) => {
  const major = (mimeType ?? '').split('/', 1)[0];
  return major === 'image' || major === 'audio' || major === 'video' ? major : null;
};

function download(node: DriveNode) {
  downloadDriveFile(node.id, node.name).catch(() => toast.error(text.downloadFailed));
}

function Media({ node, kind }: { node: DriveNode; kind: 'image' | 'audio' | 'video' }) {
  const [broken, setBroken] = useState(false);
  const address = useQuery({
    queryKey: ['my-space-file-viewer', { nodeId: node.id }],
    queryFn: () => driveFileAddress(node.id),
    gcTime: 0,
    staleTime: 0,
    retry: false,
    refetchOnWindowFocus: false,
  });
  if (address.isPending || address.isFetching) return <p className="p-6 text-center text-sm text-muted-foreground">{text.mediaLoading}</p>;
  if (address.isError || broken) {
    return (
      <div className="flex flex-col items-center gap-2 p-6">
        <p>{text.mediaFailed}</p>
        <Button variant="outline" onClick={() => (setBroken(false), void address.refetch())}>
          {text.retry}
        </Button>
      </div>
    );
  }
  const onError = () => setBroken(true);
  if (kind === 'image') return <img src={address.data} alt={node.name} className="mx-auto max-h-[65vh] object-contain" onError={onError} />;
  if (kind === 'audio') return <audio src={address.data} controls preload="metadata" className="w-full" onError={onError} />;
  return <video src={address.data} controls preload="metadata" className="max-h-[65vh] w-full" onError={onError} />;
}

export function DriveFilePreviewDialog({ node, onOpenChange, onCloseAutoFocus }: DriveFilePreviewDialogProps) {
  if (node && isPdfFile(node.mimeType, node.name)) {
    return (
      <PdfDialog open onOpenChange={onOpenChange} fileName={node.name} resolveUrl={() => driveFileAddress(node.id)} onDownload={() => download(node)} onCloseAutoFocus={onCloseAutoFocus} />
    );
  }
  const kind = node ? mediaKind(node.mimeType) : null;
  return (
    <Dialog open={node !== null} onOpenChange={onOpenChange}>
      <DialogContent onCloseAutoFocus={onCloseAutoFocus} className="sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>{node?.name}</DialogTitle>
          <DialogDescription>{text.driveFileDescription}</DialogDescription>
        </DialogHeader>
        {node && (kind ? <Media node={node} kind={kind} /> : <p className="text-sm text-muted-foreground">{text.otherType}</p>)}
        {node && (
          <div className="flex items-center justify-between gap-2">
            <FileSizeText bytes={node.sizeBytes} />
            <Button onClick={() => download(node)}>{text.receiveFile}</Button>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
