// The PDF viewer in a large dialog; the viewer (and with it the renderer) loads when first opened.
import { lazy, Suspense } from 'react';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '../../kit/dialog';
import { TextShimmer } from '../../kit/text-shimmer';
import { previewMessages as text } from './messages';

const PdfViewer = lazy(() => import('./PdfViewer'));

export interface PdfDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  fileName: string;
  resolveUrl: () => Promise<string>;
  onDownload: () => void;
  onCloseAutoFocus?: (event: Event) => void;
}

export function PdfDialog({ open, onOpenChange, fileName, resolveUrl, onDownload, onCloseAutoFocus }: PdfDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="flex h-[92vh] w-[min(96vw,64rem)] max-w-none flex-col gap-0 p-0 sm:max-w-none" onCloseAutoFocus={onCloseAutoFocus}>
        <DialogTitle className="sr-only">{fileName}</DialogTitle>
        <DialogDescription className="sr-only">{text.pdfDescription}</DialogDescription>
        {open && (
          <Suspense fallback={<TextShimmer className="p-8">{text.loading}</TextShimmer>}>
            <PdfViewer fileName={fileName} resolveUrl={resolveUrl} onDownload={onDownload} className="pe-10" />
          </Suspense>
        )}
      </DialogContent>
    </Dialog>
  );
}
