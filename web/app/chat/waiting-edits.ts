// How the edits a person makes here meet the copies of the message the service sends meanwhile.
// The service sends a copy for each edit it takes, so while a later edit is still on its way a
// copy with an earlier text is older than what the person sees, and the wait ends only when the
// last text lands.
import type { ChatMessage } from '../contracts/chat';

export function withQueuedEdit(message: ChatMessage, content: string): ChatMessage {
  const edits = message._edits ?? [];
  return { ...message, content, _status: 'pending', _edits: edits.at(-1) === content ? edits : [...edits, content] };
}

function landed(message: ChatMessage): ChatMessage {
  const { _status: _waited, _edits: _queued, _unconfirmed: _taken, ...rest } = message;
  return rest;
}

// The service's whole copy (the answer to the send, or the announcement of the message): its text
// is the one sent, older than any edit still on its way.
export function withServerCopy(cached: ChatMessage, copy: ChatMessage): ChatMessage {
  const edits = cached._edits ?? [];
  if (edits.length === 0 || copy.content === edits.at(-1)) return copy;
  return { ...copy, content: cached.content, _status: cached._status, _edits: edits };
}

// Fields the service changed. A text that is neither one of the edits made here nor the last
// comes from elsewhere (another tab) and shows; this page's own edits still wait after it.
export function withServerChanges(cached: ChatMessage, changes: Partial<ChatMessage>): ChatMessage {
  const text = changes.content;
  if (text === undefined) return { ...cached, ...changes };
  const edits = cached._edits ?? [];
  if (edits.length > 0) {
    if (text === edits.at(-1)) return landed({ ...cached, ...changes });
    return edits.includes(text) ? { ...cached, ...changes, content: cached.content } : { ...cached, ...changes };
  }
  // Another tab may have delivered this page's edit: the same text ends its wait.
  const waiting = cached._status !== undefined && cached._status !== 'failed';
  return waiting && text === cached.content ? landed({ ...cached, ...changes }) : { ...cached, ...changes };
}

// This page delivered a send or an edit carrying `content`.
export function afterDelivery(message: ChatMessage, kind: 'send' | 'edit', content: string): ChatMessage {
  const edits = message._edits ?? [];
  if (edits.length === 0 || content === edits.at(-1)) return landed(message);
  // The first text of the message, or an earlier edit: a later edit still waits.
  if (kind === 'send' || edits.includes(content)) {
    const { _unconfirmed: _taken, ...rest } = message;
    return rest;
  }
  // An edit from another tab made after this page's, which it took the place of.
  return landed({ ...message, content });
}
