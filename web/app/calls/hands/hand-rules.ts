// Raised hands travel as the participant attribute `hand`: the raise time in milliseconds as
// decimal text while raised, the empty text once lowered.
import { toPersianDigits } from '../../format/digits';
import { callMessages } from '../messages';

export const HAND_ATTRIBUTE = 'hand';

export function handRaisedAt(attributes: Readonly<Record<string, string>> | undefined): number | null {
  const text = attributes?.[HAND_ATTRIBUTE];
  if (!text) return null;
  const at = Number(text);
  return Number.isFinite(at) ? at : null;
}

export function raisedHands(participants: readonly { identity: string; attributes: Readonly<Record<string, string>> }[]): ReadonlyMap<string, number> {
  const raised = new Map<string, number>();
  for (const participant of participants) {
    const at = handRaisedAt(participant.attributes);
    if (at !== null) raised.set(participant.identity, at);
  }
  return raised;
}

// Raised hands first, earliest raise first; the rest keep their order.
export function orderByHand<P extends { identity: string }>(participants: readonly P[], raised: ReadonlyMap<string, number>): P[] {
  const up = participants.filter((participant) => raised.has(participant.identity));
  up.sort((a, b) => raised.get(a.identity)! - raised.get(b.identity)!);
  return [...up, ...participants.filter((participant) => !raised.has(participant.identity))];
}

export function newlyRaised(previous: ReadonlySet<string>, next: ReadonlySet<string>, localIdentity: string | null): string[] {
  return [...next].filter((identity) => !previous.has(identity) && identity !== localIdentity);
}

export function handAnnouncement(identities: readonly string[], nameFor: (identity: string) => string): string | null {
  if (identities.length === 0) return null;
  if (identities.length === 1) return callMessages.handRaisedBy(nameFor(identities[0]!));
  return callMessages.handsRaisedBy(toPersianDigits(identities.length));
}
