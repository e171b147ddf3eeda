// What avatars read of other people's state besides the chat socket's presence map: who is in a
// live call, written by the call host (every live room it knows, and the signed-in person while
// in a call).
import { atom } from 'jotai';
import type { PresenceStatus } from '../contracts/chat-socket';

export type AvatarPresenceState = 'busy' | 'online' | null;

export const inCallPersonIdsAtom = atom<ReadonlySet<string>>(new Set<string>());

export interface PresenceFacts {
  variant: string;
  presenceMode: 'default' | 'hidden';
  seed: string;
  selfId: string | null;
  presence: PresenceStatus | undefined;
  inCall: boolean;
}

// A busy person shows busy even while offline; the signed-in person never shows online.
// Only a person's avatar (the beam kind) shows a dot, and only where the dot is not hidden.
export function mayShowPresence(facts: Pick<PresenceFacts, 'variant' | 'presenceMode'>): boolean {
  return facts.presenceMode !== 'hidden' && facts.variant === 'beam';
}

export function avatarPresence(facts: PresenceFacts): AvatarPresenceState {
  if (!mayShowPresence(facts)) return null;
  if (facts.inCall) return 'busy';
  if (facts.seed !== facts.selfId && (facts.presence === 'online' || facts.presence === 'away')) return 'online';
  return null;
}
