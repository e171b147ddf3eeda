// One prepared attachment handed from another feature to a conversation's composer: kept in this
// window only, for its owner and organisation, for five minutes, and taken once.
import type { ChatAttachment } from '../../contracts/chat';
import { readStoredSession, sessionStorageKey } from '../../session/session-store';
import { composerMessages as text } from '../messages';

export const HANDOFF_TTL_MS = 5 * 60_000;

interface Entry {
  attachment: ChatAttachment;
  conversationId: string;
  userId: string;
  scope: string;
  expiresAt: number;
}

const entries = new Map<string, Entry>();

function currentOwner(): { userId: string; scope: string } | null {
  const userId = readStoredSession()?.user?.id;
  return userId ? { userId, scope: sessionStorageKey() } : null;
}

function dropExpired(now: number): void {
  for (const [token, entry] of entries) if (entry.expiresAt <= now) entries.delete(token);
}

export function stashChatComposeAttachment(attachment: ChatAttachment, conversationId: string, now = Date.now()): string {
  const owner = currentOwner();
  if (!owner) throw new Error(text.sessionEnded);
  dropExpired(now);
  const token = crypto.randomUUID();
  entries.set(token, { attachment, conversationId, ...owner, expiresAt: now + HANDOFF_TTL_MS });
  return token;
}

export function takeChatComposeAttachment(token: string, userId: string, conversationId: string, now = Date.now()): ChatAttachment | null {
  const entry = entries.get(token);
  if (!entry) return null;
  if (entry.expiresAt <= now) {
    entries.delete(token);
    return null;
  }
  const owner = currentOwner();
  if (entry.userId !== userId || entry.conversationId !== conversationId || owner?.userId !== entry.userId || owner.scope !== entry.scope) return null;
  entries.delete(token);
  return entry.attachment;
}
