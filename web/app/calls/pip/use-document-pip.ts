// The browser's picture-in-picture window for the call, opened on request or by the media
// session's "enterpictureinpicture" action, closed when the call leaves it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { mirrorStyles } from './mirror-styles';
import { documentPictureInPicture } from './surface-kind';

export const DOCUMENT_PIP_SIZE = { width: 320, height: 260 } as const;

export interface DocumentPip {
  pipWindow: Window | null;
  open(): Promise<boolean>;
  close(): void;
}

export function useDocumentPip(enabled: boolean): DocumentPip {
  const [pipWindow, setPipWindow] = useState<Window | null>(null);
  const current = useRef<{ window: Window; undo: () => void } | null>(null);
  const opening = useRef(false);

  const forget = useCallback(() => {
    current.current?.undo();
    current.current = null;
    setPipWindow(null);
  }, []);

  const open = useCallback(async () => {
    if (current.current) return true;
    const api = documentPictureInPicture();
    if (!enabled || !api || opening.current) return false;
    opening.current = true;
    try {
      const opened = await api.requestWindow({ ...DOCUMENT_PIP_SIZE, disallowReturnToOpener: false });
      const undo = mirrorStyles(document, opened.document);
      current.current = { window: opened, undo };
      opened.addEventListener('pagehide', () => {
        if (current.current?.window === opened) forget();
      });
      setPipWindow(opened);
      return true;
    } catch {
      return false;
    } finally {
      opening.current = false;
    }
  }, [enabled, forget]);

  const close = useCallback(() => {
    const opened = current.current?.window;
    forget();
    opened?.close();
  }, [forget]);

  useEffect(() => {
    const session = typeof navigator !== 'undefined' ? navigator.mediaSession : undefined;
    if (!enabled || !session?.setActionHandler) return;
    const previous = session.playbackState ?? 'none';
    try {
      session.setActionHandler('enterpictureinpicture' as MediaSessionAction, () => void open());
    } catch {
      return;
    }
    session.playbackState = 'playing';
    return () => {
      try {
        session.setActionHandler('enterpictureinpicture' as MediaSessionAction, null);
      } catch {
        // The browser no longer knows the action.
      }
      session.playbackState = previous;
    };
  }, [enabled, open]);

  useEffect(() => (enabled ? () => close() : close()), [enabled, close]);

  return { pipWindow, open, close };
}
