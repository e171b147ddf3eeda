// The composer's draft of each conversation in browser storage. Storage that is missing, full or
// refused loses the draft quietly; the person is told only when a draft is too long to keep.
export const COMPOSER_DRAFT_KEY_PREFIX = 'qiro-desk.chat.composer-draft';
export const MAX_DRAFT_CHARS = 50 * 1024;
export const DRAFT_SAVE_DEBOUNCE_MS = 400;

export function draftKey(userId: string, conversationId: string, threadRootId?: string): string {
  const base = `${COMPOSER_DRAFT_KEY_PREFIX}.${userId}.${conversationId}`;
  return threadRootId ? `${base}.${threadRootId}` : base;
}

const storage = (): Storage | null => {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
};

export function readDraft(userId: string, conversationId: string): string | null {
  const store = storage();
  try {
    const value: unknown = store?.getItem(draftKey(userId, conversationId)) ?? null;
    if (value === null) return null;
    if (typeof value !== 'string') {
      store?.removeItem(draftKey(userId, conversationId));
      return null;
    }
    return value;
  } catch {
    return null;
  }
}

export type DraftWrite = 'saved' | 'removed' | 'too-long';

// An empty text removes the draft; one over the limit leaves the earlier draft in place.
export function writeDraft(userId: string, conversationId: string, html: string, plainText: string): DraftWrite {
  if (!plainText.trim()) {
    removeDraft(userId, conversationId);
    return 'removed';
  }
  if (html.length > MAX_DRAFT_CHARS) return 'too-long';
  try {
    storage()?.setItem(draftKey(userId, conversationId), html);
  } catch {
    // Quota or private mode: the draft lives only in the editor.
  }
  return 'saved';
}

export function removeDraft(userId: string, conversationId: string, threadRootId?: string): void {
  try {
    storage()?.removeItem(draftKey(userId, conversationId, threadRootId));
  } catch {
    // As above.
  }
}
