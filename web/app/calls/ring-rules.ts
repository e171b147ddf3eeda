// The rules of incoming rings and of the progress of outgoing ones.
import type { ChatConversation, ChatSettings } from '../contracts/chat';

export interface IncomingRing {
  liveRoomId: string;
  conversationId: string;
  fromUserId: string;
  expiresAt: string;
}

export type RingState = 'ringing' | 'answered' | 'declined' | 'missed';

export interface RingProgress {
  liveRoomId: string;
  userId: string;
  state: RingState;
}

export const RING_TICK_MS = 1000;
const SCREEN_READER_STEP_SECONDS = 15;

export function addRing(rings: readonly IncomingRing[], ring: IncomingRing): readonly IncomingRing[] {
  return rings.some((listed) => listed.liveRoomId === ring.liveRoomId) ? rings : [...rings, ring];
}

export function withoutRingsOf(rings: readonly IncomingRing[], liveRoomId: string): readonly IncomingRing[] {
  return rings.some((ring) => ring.liveRoomId === liveRoomId) ? rings.filter((ring) => ring.liveRoomId !== liveRoomId) : rings;
}

export function withoutRingsOfConversation(rings: readonly IncomingRing[], conversationId: string): readonly IncomingRing[] {
  return rings.some((ring) => ring.conversationId === conversationId) ? rings.filter((ring) => ring.conversationId !== conversationId) : rings;
}

// The first answer, decline or miss is final.
export function applyRingProgress(entries: readonly RingProgress[], update: RingProgress): readonly RingProgress[] {
  const index = entries.findIndex((entry) => entry.liveRoomId === update.liveRoomId && entry.userId === update.userId);
  if (index < 0) return [...entries, update];
  if (entries[index]!.state !== 'ringing' || update.state === 'ringing') return entries;
  return entries.map((entry, at) => (at === index ? update : entry));
}

export function ringSecondsLeft(expiresAt: string, now: number): number {
  const end = Date.parse(expiresAt);
  if (Number.isNaN(end)) return 0;
  return Math.max(0, Math.ceil((end - now) / 1000));
}

// Screen readers hear the time in steps, not every second.
export function ringSecondsForScreenReader(secondsLeft: number): number {
  return Math.ceil(secondsLeft / SCREEN_READER_STEP_SECONDS) * SCREEN_READER_STEP_SECONDS;
}

const inFutureOrUnreadable = (value: string, now: number) => {
  const time = Date.parse(value);
  return Number.isNaN(time) || time > now;
};

export function isRingAudible(settings: ChatSettings | undefined, conversation: ChatConversation | undefined, now: number): boolean {
  if (settings?.dndEnabled && (!settings.dndUntil || inFutureOrUnreadable(settings.dndUntil, now))) return false;
  const membership = conversation?.membership;
  if (!membership) return true;
  if (membership.mutedUntil && inFutureOrUnreadable(membership.mutedUntil, now)) return false;
  return membership.notificationLevel === 'all';
}

export interface RingLabels {
  callerName: string;
  conversationLabel: string | null;
  showConversationBadge: boolean;
}

export function ringLabels(callerName: string, conversation: Pick<ChatConversation, 'type' | 'name'> | undefined): RingLabels {
  const name = conversation?.name?.trim();
  const label = name && name !== callerName ? name : null;
  return { callerName, conversationLabel: label, showConversationBadge: Boolean(label && conversation?.type !== 'direct') };
}

// A ring while the person is in another call is a small card that never plays a sound.
export function isBusyFor(ring: Pick<IncomingRing, 'liveRoomId'>, activeLiveRoomId: string | null): boolean {
  return activeLiveRoomId !== null && activeLiveRoomId !== ring.liveRoomId;
}

export function ringSoundWanted(facts: { handled: boolean; busy: boolean; audible: boolean; secondsLeft: number }): boolean {
  return !facts.handled && !facts.busy && facts.audible && facts.secondsLeft > 0;
}
