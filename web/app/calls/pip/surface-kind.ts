// Where a call goes when it leaves the page: the desktop's own window, the browser's
// picture-in-picture window, or a card inside the page.
import { isDesktopHost } from '../../runtime/environment';

export type PipSurfaceKind = 'relay-window' | 'document-pip' | 'none';

export interface DocumentPictureInPicture {
  window: Window | null;
  requestWindow(options: { width: number; height: number; disallowReturnToOpener?: boolean }): Promise<Window>;
}

export function documentPictureInPicture(): DocumentPictureInPicture | undefined {
  return typeof window === 'undefined' ? undefined : (window as unknown as { documentPictureInPicture?: DocumentPictureInPicture }).documentPictureInPicture;
}

export function pipSurfaceKind(inDesktop = isDesktopHost(), documentPip = documentPictureInPicture()): PipSurfaceKind {
  if (inDesktop) return 'relay-window';
  return documentPip ? 'document-pip' : 'none';
}
