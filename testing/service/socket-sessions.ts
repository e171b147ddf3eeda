// What a socket of the service lives on: the sign-in session and the access token it was opened
// with. A socket ends with its session (sign-out, deactivation, a spent token presented again)
// and when its token expires, closed with the codes the clients re-authenticate on.
import { WebSocket } from 'ws';
import { ProblemReply } from './replies.ts';
import type { SessionBook } from './sessions.ts';

export const CLOSE_TOKEN_EXPIRED = 4001;
export const CLOSE_TOKEN_REFUSED = 4003;

export type SocketSessionState = 'live' | 'expired' | 'ended';
export type TokenCheck =
  | { ok: true; personId: string; expiresAt: number; state: () => SocketSessionState }
  | { ok: false; reason: 'expired' | 'refused' };
export type AuthenticateToken = (token: string | undefined) => TokenCheck;

// The one place a socket's token is judged: by the service's sign-in sessions, as a bearer token.
export function sessionTokenCheck(sessions: SessionBook): AuthenticateToken {
  return (token) => {
    if (token === undefined) return { ok: false, reason: 'refused' };
    try {
      const session = sessions.authenticate(`Bearer ${token}`);
      const expiresAt = session.accessExpiresAt;
      return { ok: true, personId: session.userId, expiresAt, state: () => sessions.tokenState(session, token, expiresAt) };
    } catch (error) {
      if (!(error instanceof ProblemReply)) throw error;
      return { ok: false, reason: error.message === 'TOKEN_EXPIRED' ? 'expired' : 'refused' };
    }
  };
}

export function closeForToken(socket: WebSocket, reason: 'expired' | 'refused' | 'ended'): void {
  if (socket.readyState === WebSocket.CLOSING || socket.readyState === WebSocket.CLOSED) return;
  if (reason === 'expired') socket.close(CLOSE_TOKEN_EXPIRED, 'token expired');
  else socket.close(CLOSE_TOKEN_REFUSED, reason === 'ended' ? 'session ended' : 'token refused');
}

// Closes the socket when what it lives on is over; answers whether it was.
export function endedWithSession(socket: WebSocket, state: () => SocketSessionState): boolean {
  const now = state();
  if (now === 'live') return false;
  closeForToken(socket, now);
  return true;
}

// Closes the socket when its token runs out, without anything else happening first.
export function closeAtExpiry(socket: WebSocket, check: Extract<TokenCheck, { ok: true }>): void {
  const timer = setTimeout(() => endedWithSession(socket, check.state), Math.max(0, check.expiresAt - Date.now()) + 1);
  timer.unref();
  socket.once('close', () => clearTimeout(timer));
}
