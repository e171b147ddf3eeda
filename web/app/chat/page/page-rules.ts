// Pure rules of the chat page: which views stay mounted, which message is the read position,
// who has read what, and the names behind a conversation's messages.
import type { ChatMember, ChatMessage } from '../../contracts/chat';
import { TEMPORARY_ID_PREFIX } from '../message-rules';
import { isUuid } from '../messages/bubble-rules';

export const DEFAULT_CONVERSATION_CACHE_CAPACITY = 10;

export function promoteConversation(kept: readonly string[], id: string, capacity = DEFAULT_CONVERSATION_CACHE_CAPACITY): string[] {
  return [id, ...kept.filter((entry) => entry !== id)].slice(0, capacity);
}

// An id from the address reaches request paths and socket frames only in the service's form.
export function routeConversationId(value: string | undefined): string | null {
  return isUuid(value) ? value : null;
}

// The newest message the service already holds.
export function readPositionCandidate(messages: readonly ChatMessage[]): string | null {
  for (let index = messages.length - 1; index >= 0; index -= 1) {
    const message = messages[index]!;
    if (!message.id.startsWith(TEMPORARY_ID_PREFIX) && !message._status) return message.id;
  }
  return null;
}

// Every message up to the furthest one another member has read.
export function readBySet(messages: readonly ChatMessage[], members: readonly ChatMember[] | undefined, userId: string): Set<string> {
  const read = new Set<string>();
  if (!members || messages.length === 0) return read;
  const readIds = new Set<string>();
  for (const member of members) {
    if (member.userId !== userId && member.lastReadMessageId) readIds.add(member.lastReadMessageId);
  }
  // Read positions lie near the newest messages: looked for from there, not indexed over the
  // whole history for every page loaded.
  let furthest = messages.length - 1;
  while (furthest >= 0 && !readIds.has(messages[furthest]!.id)) furthest -= 1;
  for (let index = 0; index <= furthest; index += 1) read.add(messages[index]!.id);
  return read;
}

const FALLBACK_NAME = 'کاربر';

export function memberNameMap(
  directory: Iterable<{ id: string; fullName: string | null }>,
  members: readonly ChatMember[] | undefined,
  messages: readonly ChatMessage[],
): Map<string, string> {
  const names = new Map<string, string>();
  for (const person of directory) {
    const name = person.fullName?.trim();
    if (name) names.set(person.id, name);
  }
  for (const member of members ?? []) {
    const name = member.user.fullName?.trim();
    if (name) names.set(member.userId, name);
    else if (!names.has(member.userId)) names.set(member.userId, FALLBACK_NAME);
  }
  for (const message of messages) {
    const name = message.sender?.fullName?.trim();
    if (name) names.set(message.senderId, name);
  }
  return names;
}

// The same map when nothing in it changed, so that what draws from it is not drawn again.
export function sameEntries(previous: ReadonlyMap<string, string>, next: ReadonlyMap<string, string>): boolean {
  if (previous.size !== next.size) return false;
  for (const [key, value] of next) if (previous.get(key) !== value) return false;
  return true;
}
