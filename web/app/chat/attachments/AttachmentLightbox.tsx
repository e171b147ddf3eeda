// The full-screen viewer of a message's images, videos and PDFs, with zoom, download and saving
// to the drive; PDFs are read in the drive's own PDF viewer.
import { FileTextIcon, FolderDownIcon, MinusIcon, PlusIcon, ScanIcon, type LucideIcon } from 'lucide-react';
import { lazy, Suspense, useEffect, useId, useMemo, useRef, useState, type ComponentProps, type SyntheticEvent } from 'react';
import Lightbox, { type Slide, type SlotStyles } from 'yet-another-react-lightbox';
import Download from 'yet-another-react-lightbox/plugins/download';
import Video from 'yet-another-react-lightbox/plugins/video';
import Zoom from 'yet-another-react-lightbox/plugins/zoom';
import 'yet-another-react-lightbox/styles.css';
import type { ChatAttachment } from '../../contracts/chat';
import type { SaveableFile } from '../../drive/transfers/file-transfer-service';
import { useSaveToMySpaceAction } from '../../drive/transfers/save-to-my-space-action';
import { stepZoom, ZOOM_DEFAULT, ZOOM_MAX, ZOOM_MIN } from '../../drive/preview/zoom';
import { downloadAttachment } from './AttachmentDownloadButton';
import { fileUrlOf, mimeTypeOf, saveableFileOf, thumbnailUrlOf, viewerIndexOf, viewerItems, type ViewerItem } from './attachment-rules';
import { freshAttachment, useFreshAttachments } from './fresh-attachment';
import { attachmentMessages as text } from './messages';

const PdfViewer = lazy(() => import('../../drive/preview/PdfViewer'));

declare module 'yet-another-react-lightbox' {
  interface SlideTypes {
    pdf: SlidePdf;
  }
  interface SlidePdf extends GenericSlide {
    type: 'pdf';
    src: string;
    fileName: string;
  }
}

export interface AttachmentLightboxProps {
  attachments: ChatAttachment[];
  // Position in `attachments` of the one to show first; the viewer is open while it is a number.
  index: number | null;
  onClose(): void;
}

function slideOf({ attachment, kind, url }: ViewerItem): Slide {
  const carried = { download: { url, filename: attachment.fileName || text.fallbackName } };
  if (kind === 'pdf') return { type: 'pdf', src: url, fileName: attachment.fileName, ...carried };
  if (kind === 'video') return { type: 'video', sources: [{ src: url, type: mimeTypeOf(attachment) }], poster: thumbnailUrlOf(attachment) ?? undefined, ...carried };
  return { type: 'image', src: url, alt: attachment.fileName, ...carried };
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

// The page stays put under the reader: wheel and pointer gestures belong to the document.
function PdfSlide({ attachment, zoom, onZoomChange }: { attachment: ChatAttachment; zoom: number; onZoomChange: (zoom: number) => void }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.stopPropagation();
      if (event.ctrlKey || event.metaKey) event.preventDefault();
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, []);
  return (
    <div
      ref={box}
      data-slot="viewer-pdf"
      onPointerDown={stop}
      onPointerMove={stop}
      onPointerUp={stop}
      onClick={stop}
      className="overflow-hidden rounded-md bg-background text-foreground"
      style={{ height: '92vh', width: 'min(96vw, 64rem)' }}
    >
      <Suspense fallback={null}>
        <PdfViewer
          fileName={attachment.fileName}
          resolveUrl={async () => fileUrlOf(await freshAttachment(attachment)) ?? ''}
          onDownload={() => void downloadAttachment(attachment)}
          showHeader={false}
          zoom={zoom}
          onZoomChange={onZoomChange}
          className="size-full"
        />
      </Suspense>
    </div>
  );
}

function ToolbarLead({ item }: { item: ViewerItem | undefined }) {
  if (item?.kind !== 'pdf') return <span className="flex-1" aria-hidden="true" />;
  return (
    <span className="flex min-w-0 flex-1 items-center gap-2 px-2 text-sm text-white">
      <FileTextIcon className="size-4 shrink-0" aria-hidden="true" />
      <span className="max-w-56 truncate sm:max-w-88">{item.attachment.fileName}</span>
    </span>
  );
}

// Drawn like the viewer's own buttons, with this app's labels.
function ToolButton({ label, icon: Icon, ...props }: { label: string; icon: LucideIcon } & Omit<ComponentProps<'button'>, 'children'>) {
  return (
    <button type="button" aria-label={label} title={label} className="yarl__button" {...props}>
      <Icon className="yarl__icon" aria-hidden="true" />
    </button>
  );
}

function PdfZoomButtons({ zoom, onZoom }: { zoom: number; onZoom: (zoom: number) => void }) {
  return (
    <>
      <ToolButton label={text.zoomOut} icon={MinusIcon} disabled={zoom <= ZOOM_MIN} onClick={() => onZoom(stepZoom(zoom, -1))} />
      <ToolButton label={text.fitPage} icon={ScanIcon} onClick={() => onZoom(ZOOM_DEFAULT)} />
      <ToolButton label={text.zoomIn} icon={PlusIcon} disabled={zoom >= ZOOM_MAX} onClick={() => onZoom(stepZoom(zoom, 1))} />
    </>
  );
}

function SaveButton({ file }: { file: SaveableFile }) {
  const action = useSaveToMySpaceAction([file]);
  const reasonId = useId();
  return (
    <>
      <ToolButton label={action.label} icon={FolderDownIcon} disabled={action.disabled} aria-describedby={action.reason ? reasonId : undefined} onClick={action.onSelect} />
      {action.reason && (
        <span id={reasonId} hidden>
          {action.reason}
        </span>
      )}
    </>
  );
}

const STYLES: SlotStyles = {
  root: { '--yarl__icon_size': '16px', '--yarl__button_padding': '6px', '--yarl__toolbar_padding': '8px 12px', '--yarl__navigation_button_padding': '12px 8px' },
  toolbar: { left: 0, right: 0, alignItems: 'center' },
};
const hide = () => null;

export function AttachmentLightbox({ attachments, index, onClose }: AttachmentLightboxProps) {
  // What the viewer shows it asks fresh addresses for; the message's may have expired.
  const shown = useFreshAttachments(attachments, index !== null);
  const items = useMemo(() => viewerItems(shown), [shown]);
  const slides = useMemo(() => items.map(slideOf), [items]);
  const [current, setCurrent] = useState(0);
  const [pdfZoom, setPdfZoom] = useState(ZOOM_DEFAULT);
  // Each opening starts at its own slide; a re-render with fresh records keeps the one shown.
  const [openedAt, setOpenedAt] = useState<number | null>(null);
  if (index !== openedAt) {
    setOpenedAt(index);
    if (index !== null) {
      setCurrent(viewerIndexOf(attachments, index));
      setPdfZoom(ZOOM_DEFAULT);
    }
  }
  if (index === null || slides.length === 0) return null;
  const item = items[current];
  const onPdf = item?.kind === 'pdf';
  const file = item ? saveableFileOf(item.attachment) : null;
  const single = slides.length === 1;
  const attachmentOf = (slide: Slide) => items[slides.indexOf(slide)]?.attachment;
  return (
    <Lightbox
      open
      close={onClose}
      index={current}
      slides={slides}
      plugins={[Zoom, Video, Download]}
      on={{
        view: ({ index: shown }) => {
          setCurrent(shown);
          setPdfZoom(ZOOM_DEFAULT);
        },
      }}
      carousel={{ finite: single, preload: 1 }}
      controller={{ closeOnBackdropClick: true }}
      zoom={{ maxZoomPixelRatio: 3, zoomInMultiplier: 2, wheelZoomDistanceFactor: 100, scrollToZoom: !onPdf }}
      video={{ controls: true, playsInline: true, preload: 'metadata' }}
      download={{
        download: ({ slide }) => {
          const attachment = attachmentOf(slide);
          if (attachment) void downloadAttachment(attachment);
        },
      }}
      labels={{ Previous: text.previous, Next: text.next, Close: text.close, Download: text.download, 'Zoom in': text.zoomImageIn, 'Zoom out': text.zoomImageOut, Carousel: text.viewer }}
      toolbar={{
        buttons: [
          <ToolbarLead key="lead" item={item} />,
          onPdf && <PdfZoomButtons key="pdf-zoom" zoom={pdfZoom} onZoom={setPdfZoom} />,
          file && <SaveButton key="save" file={file} />,
          'zoom',
          'download',
          'close',
        ].filter(Boolean),
      }}
      render={{
        slide: ({ slide }) => {
          const attachment = attachmentOf(slide);
          return slide.type === 'pdf' && attachment ? <PdfSlide attachment={attachment} zoom={pdfZoom} onZoomChange={setPdfZoom} /> : undefined;
        },
        buttonZoom: onPdf ? hide : undefined,
        buttonPrev: single ? hide : undefined,
        buttonNext: single ? hide : undefined,
      }}
      styles={STYLES}
    />
  );
}
