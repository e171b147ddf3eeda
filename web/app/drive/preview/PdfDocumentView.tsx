// The pages of a PDF as a virtualised list of canvases (no text or annotation layer), loaded
// from bytes with the bundled worker and code evaluation switched off.
import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { Document, Page, pdfjs } from 'react-pdf';
import { Virtuoso, type VirtuosoHandle } from 'react-virtuoso';
import { previewMessages as text } from './messages';
import { pageLayout } from './zoom';

pdfjs.GlobalWorkerOptions.workerSrc = '/pdfjs/pdf.worker.min.js';
const DOCUMENT_OPTIONS = { isEvalSupported: false, wasmUrl: '/pdfjs/wasm/' };

// pdf.js tells "the password is needed" apart from "the password was wrong".
export const NEED_PASSWORD_REASON = 1;

export interface PdfDocumentViewHandle {
  scrollToPage(page: number): void;
}

export interface PdfDocumentViewProps {
  bytes: Uint8Array;
  zoom: number;
  onLoadSuccess: (pageCount: number) => void;
  onLoadError: (error: unknown) => void;
  onPassword: (submit: (password: string) => void, reason: number) => void;
  onVisiblePageChange: (page: number) => void;
}

function useContainerWidth() {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    setWidth(element.clientWidth);
    const observer = new ResizeObserver(([entry]) => setWidth(entry?.contentRect.width ?? 0));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, width };
}

export const PdfDocumentView = forwardRef<PdfDocumentViewHandle, PdfDocumentViewProps>(function PdfDocumentView(
  { bytes, zoom, onLoadSuccess, onLoadError, onPassword, onVisiblePageChange },
  handle,
) {
  const list = useRef<VirtuosoHandle>(null);
  const { ref, width } = useContainerWidth();
  const [pageCount, setPageCount] = useState(0);
  // The worker takes the buffer it is given, so it gets its own copy.
  const file = useMemo(() => ({ data: bytes.slice() }), [bytes]);
  const layout = pageLayout(width, zoom, typeof window === 'undefined' ? undefined : window.devicePixelRatio);

  useImperativeHandle(handle, () => ({
    scrollToPage: (page) => list.current?.scrollToIndex({ index: Math.max(0, page - 1), align: 'start', behavior: 'auto' }),
  }));

  return (
    <div ref={ref} dir="ltr" className="h-full w-full" data-slot="pdf-document">
      <Document
        file={file}
        options={DOCUMENT_OPTIONS}
        loading={<p className="p-6 text-center text-sm text-muted-foreground">{text.loading}</p>}
        error={null}
        noData={null}
        onLoadSuccess={(document) => {
          setPageCount(document.numPages);
          onLoadSuccess(document.numPages);
        }}
        onLoadError={onLoadError}
        onPassword={onPassword}
        className="h-full"
      >
        {pageCount > 0 && width > 0 && (
          <Virtuoso
            ref={list}
            className="h-full"
            totalCount={pageCount}
            rangeChanged={(range) => onVisiblePageChange(range.startIndex + 1)}
            itemContent={(index) => (
              <div className="flex justify-center py-2" data-page={index + 1}>
                <Page
                  pageNumber={index + 1}
                  width={layout.width}
                  devicePixelRatio={layout.pixelRatio}
                  renderTextLayer={false}
                  renderAnnotationLayer={false}
                  loading={<div className="animate-pulse bg-muted" style={{ width: layout.width, height: layout.width * 1.414 }} />}
                />
              </div>
            )}
          />
        )}
      </Document>
    </div>
  );
});
