// The leave that must still go out while the page is going away: a keep-alive request with the
// stored token, whose result nobody waits for.
import { chatInstance } from '../api/instances';
import { readAccessToken } from '../session/session-store';
import { leaveLiveRoom } from './endpoints';

export function sendLeaveBeacon(liveRoomId: string, fetcher: typeof fetch = fetch): void {
  const token = readAccessToken();
  if (!token) return;
  const base = (chatInstance.defaults.baseURL ?? '').replace(/\/+$/, '');
  try {
    void fetcher(`${base}${leaveLiveRoom.path(liveRoomId)}`, {
      method: 'DELETE',
      keepalive: true,
      headers: { Authorization: `Bearer ${token}` },
    }).catch(() => undefined);
  } catch {
    // ignored: the page is going away
  }
}

// Installed while a call is active; a page kept in the back-forward cache has not left.
export function leaveOnPageHide(liveRoomId: string, target: Pick<Window, 'addEventListener' | 'removeEventListener'> = window): () => void {
  const onPageHide = (event: PageTransitionEvent) => {
    if (!event.persisted) sendLeaveBeacon(liveRoomId);
  };
  target.addEventListener('pagehide', onPageHide as EventListener);
  return () => target.removeEventListener('pagehide', onPageHide as EventListener);
}
