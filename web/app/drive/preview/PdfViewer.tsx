// The PDF viewer: fetches the bytes, shows loading, fetch-error, parse-error and password states,
// and over a ready document a header with zoom and download and a page navigator.
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { AlertCircleIcon, ChevronLeftIcon, ChevronRightIcon, DownloadIcon, LockIcon, MinusIcon, PlusIcon, ScanIcon } from 'lucide-react';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { Input } from '../../kit/input';
import { TextShimmer } from '../../kit/text-shimmer';
import { previewMessages as text } from './messages';
import { fetchPdfBytes, PdfFetchError } from './pdf-bytes';
import { NEED_PASSWORD_REASON, PdfDocumentView, type PdfDocumentViewHandle } from './PdfDocumentView';
import { clampZoom, stepZoom, WheelZoomAccumulator, zoomKeyOf, ZOOM_DEFAULT, ZOOM_MAX, ZOOM_MIN } from './zoom';

export interface PdfViewerProps {
  fileName: string;
  resolveUrl: () => Promise<string>;
  onDownload: () => void;
  className?: string;
  showHeader?: boolean;
  zoom?: number;
  onZoomChange?: (zoom: number) => void;
  onPageInfo?: (info: { pageCount: number; visiblePage: number }) => void;
}

type FetchState = { kind: 'idle' | 'loading' } | { kind: 'ready'; bytes: Uint8Array } | { kind: 'error'; error: PdfFetchError };

interface PasswordState {
  wrong: boolean;
  submit: (password: string) => void;
}

function isEditable(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'TEXTAREA'].includes(target.tagName));
}

function useBytes(resolveUrl: () => Promise<string>, attempt: number): FetchState {
  const [state, setState] = useState<FetchState>({ kind: 'idle' });
  const resolver = useRef(resolveUrl);
  resolver.current = resolveUrl;
  useEffect(() => {
    const controller = new AbortController();
    setState({ kind: 'loading' });
    fetchPdfBytes(() => resolver.current(), controller.signal).then(
      (bytes) => setState({ kind: 'ready', bytes }),
      (error: unknown) => {
        if (controller.signal.aborted) return;
        setState({ kind: 'error', error: error instanceof PdfFetchError ? error : new PdfFetchError(text.fetchFailed) });
      },
    );
    return () => controller.abort();
  }, [attempt]);
  return state;
}

function PageNavigator({ page, pageCount, onJump }: { page: number; pageCount: number; onJump: (page: number) => void }) {
  const [editing, setEditing] = useState(false);
  const [typed, setTyped] = useState('');
  const finish = () => {
    const number = Number(typed);
    if (Number.isInteger(number) && number >= 1 && number <= pageCount) onJump(number);
    setEditing(false);
  };
  return (
    <div dir="ltr" className="absolute bottom-4 left-1/2 z-10 flex -translate-x-1/2 items-center gap-1 rounded-full border bg-background/95 px-2 py-1 shadow">
      <Button variant="ghost" size="icon-sm" aria-label={text.previousPage} disabled={page <= 1} onClick={() => onJump(page - 1)}>
        <ChevronLeftIcon aria-hidden="true" />
      </Button>
      {editing ? (
        <input
          autoFocus
          aria-label={text.jumpToPage}
          inputMode="numeric"
          className="w-12 rounded border px-1 text-center text-sm"
          value={typed}
          onChange={(event) => setTyped(event.target.value.replace(/\D/g, ''))}
          onBlur={finish}
          onKeyDown={(event) => {
            if (event.key === 'Enter') finish();
            if (event.key === 'Escape') {
              event.stopPropagation();
              setEditing(false);
            }
          }}
        />
      ) : (
        <Button variant="ghost" size="sm" aria-label={text.jumpToPage} onClick={() => (setTyped(String(page)), setEditing(true))}>
          {page}
        </Button>
      )}
      <span className="text-sm">/ {pageCount}</span>
      <Button variant="ghost" size="icon-sm" aria-label={text.nextPage} disabled={page >= pageCount} onClick={() => onJump(page + 1)}>
        <ChevronRightIcon aria-hidden="true" />
      </Button>
    </div>
  );
}

export function PdfViewer({ fileName, resolveUrl, onDownload, className, showHeader = true, zoom: controlledZoom, onZoomChange, onPageInfo }: PdfViewerProps) {
  const [attempt, setAttempt] = useState(0);
  const fetched = useBytes(resolveUrl, attempt);
  const [parseError, setParseError] = useState(false);
  const [password, setPassword] = useState<PasswordState | null>(null);
  const [typedPassword, setTypedPassword] = useState('');
  const [pageCount, setPageCount] = useState(0);
  const [page, setPage] = useState(1);
  const [ownZoom, setOwnZoom] = useState(ZOOM_DEFAULT);
  const zoom = controlledZoom ?? ownZoom;
  const documentView = useRef<PdfDocumentViewHandle>(null);
  const surface = useRef<HTMLDivElement>(null);
  const wheel = useRef(new WheelZoomAccumulator());

  const ready = fetched.kind === 'ready' && pageCount > 0 && !parseError && !password;
  const setZoom = useCallback(
    (value: number) => {
      const next = clampZoom(value);
      if (controlledZoom === undefined) setOwnZoom(next);
      onZoomChange?.(next);
    },
    [controlledZoom, onZoomChange],
  );

  const jump = (target: number) => {
    const clamped = Math.min(Math.max(1, target), Math.max(1, pageCount));
    documentView.current?.scrollToPage(clamped);
    setPage(clamped);
    onPageInfo?.({ pageCount, visiblePage: clamped });
  };

  useEffect(() => {
    if (!ready) return;
    const onKey = (event: KeyboardEvent) => {
      if (isEditable(event.target)) return;
      const key = zoomKeyOf(event);
      if (!key) return;
      event.preventDefault();
      event.stopPropagation();
      setZoom(key === 'reset' ? ZOOM_DEFAULT : stepZoom(zoom, key === 'in' ? 1 : -1));
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [ready, zoom, setZoom]);

  useEffect(() => {
    const element = surface.current;
    if (!ready || !element) return;
    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      const steps = wheel.current.push(event.deltaY, event.timeStamp);
      if (steps !== 0) setZoom(stepZoom(zoom, steps));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [ready, zoom, setZoom]);

  const submitPassword = (event: FormEvent) => {
    event.preventDefault();
    if (!password) return;
    const { submit } = password;
    setPassword(null);
    setTypedPassword('');
    submit(typedPassword);
  };

  let overlay = null;
  if (parseError) {
    overlay = (
      <div className="flex flex-col items-center gap-3 p-8 text-center">
        <AlertCircleIcon className="size-8 text-muted-foreground" aria-hidden="true" />
        <p className="font-medium">{text.unreadable}</p>
        <p className="text-sm text-muted-foreground">{text.unreadableHint}</p>
        <Button onClick={onDownload}>{text.downloadFile}</Button>
      </div>
    );
  } else if (password) {
    overlay = (
      <form onSubmit={submitPassword} className="mx-auto flex w-72 flex-col items-center gap-3 p-8 text-center">
        <LockIcon className="size-8 text-muted-foreground" aria-hidden="true" />
        <p className="font-medium">{text.protected}</p>
        {password.wrong && <p className="text-sm text-destructive">{text.wrongPassword}</p>}
        <Input
          autoFocus
          type="password"
          autoComplete="off"
          aria-label={text.passwordLabel}
          placeholder={text.passwordPlaceholder}
          value={typedPassword}
          onChange={(event) => setTypedPassword(event.target.value)}
        />
        <Button type="submit">{text.openWithPassword}</Button>
      </form>
    );
  } else if (fetched.kind === 'error') {
    overlay = (
      <div className="flex flex-col items-center gap-3 p-8 text-center">
        <AlertCircleIcon className="size-8 text-muted-foreground" aria-hidden="true" />
        <p>{fetched.error.message}</p>
        <Button variant="outline" onClick={() => setAttempt((value) => value + 1)}>
          {text.retry}
        </Button>
      </div>
    );
  } else if (fetched.kind !== 'ready') {
    overlay = (
      <div role="status" aria-label={text.loadingLabel} className="p-8 text-center">
        <TextShimmer>{text.loading}</TextShimmer>
      </div>
    );
  }

  return (
    <div className={cn('flex h-full min-h-0 flex-col', className)} data-slot="pdf-viewer">
      {showHeader && (
        <header className="flex items-center gap-1 border-b px-3 py-2">
          <span className="min-w-0 flex-1 truncate font-medium" title={fileName}>
            {fileName}
          </span>
          <Button variant="ghost" size="icon-sm" aria-label={text.zoomOut} disabled={!ready || zoom <= ZOOM_MIN} onClick={() => setZoom(stepZoom(zoom, -1))}>
            <MinusIcon aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label={text.zoomReset} onClick={() => setZoom(ZOOM_DEFAULT)}>
            <ScanIcon aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label={text.zoomIn} disabled={!ready || zoom >= ZOOM_MAX} onClick={() => setZoom(stepZoom(zoom, 1))}>
            <PlusIcon aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label={text.download} onClick={onDownload}>
            <DownloadIcon aria-hidden="true" />
          </Button>
        </header>
      )}
      <div ref={surface} className="relative min-h-0 flex-1">
        {overlay}
        {fetched.kind === 'ready' && !parseError && (
          <div className={cn('h-full', !ready && 'invisible absolute inset-0')}>
            <PdfDocumentView
              ref={documentView}
              bytes={fetched.bytes}
              zoom={zoom}
              onLoadSuccess={(count) => {
                setPageCount(count);
                setParseError(false);
                setPassword(null);
                setPage(1);
                onPageInfo?.({ pageCount: count, visiblePage: 1 });
              }}
              onLoadError={() => setParseError(true)}
              onPassword={(submit, reason) => setPassword({ submit, wrong: reason !== NEED_PASSWORD_REASON })}
              onVisiblePageChange={(visible) => {
                setPage(visible);
                onPageInfo?.({ pageCount, visiblePage: visible });
              }}
            />
          </div>
        )}
        {ready && pageCount > 1 && <PageNavigator page={page} pageCount={pageCount} onJump={jump} />}
      </div>
    </div>
  );
}

export default PdfViewer;
