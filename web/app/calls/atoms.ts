// The call host's shared state: the handles through which other parts start or inspect a call.
import { atom } from 'jotai';
import type { ExitNoticeReason } from './messages';
import { personIdsInRooms, updatePresence, type PresenceAction, type PresenceMap } from './presence-map';
import type { IncomingRing, RingProgress } from './ring-rules';

export interface CallIntent {
  conversationId: string;
  conversationName: string | null;
  answering?: boolean;
}

export interface DeviceChoices {
  microphoneEnabled: boolean;
  cameraEnabled: boolean;
  audioDeviceId?: string;
  videoDeviceId?: string;
  audioOutputDeviceId?: string;
}

export interface ActiveCall {
  organizationId?: string;
  liveRoomId: string;
  conversationId: string;
  conversationName: string | null;
  credential: string;
  mediaUrl: string;
  devices: DeviceChoices;
  outgoing: boolean;
}

export interface PublicCallStatus {
  active: boolean;
  organizationId: string | null;
  callId: string | null;
}

export interface CallExitNotice {
  reason: ExitNoticeReason;
  conversationId: string | null;
  conversationName: string | null;
}

export const callIntentAtom = atom<CallIntent | null>(null);

const activeCallValueAtom = atom<ActiveCall | null>(null);
export const ringProgressAtom = atom<readonly RingProgress[]>([]);

export const activeCallAtom = atom(
  (get) => get(activeCallValueAtom),
  (get, set, next: ActiveCall | null) => {
    set(activeCallValueAtom, next);
    set(ringProgressAtom, next ? get(ringProgressAtom).filter((entry) => entry.liveRoomId === next.liveRoomId) : []);
  },
);

const INACTIVE: PublicCallStatus = { active: false, organizationId: null, callId: null };

export const publicCallStatusAtom = atom<PublicCallStatus>((get) => {
  const call = get(activeCallValueAtom);
  if (!call?.organizationId) return INACTIVE;
  return { active: true, organizationId: call.organizationId, callId: call.liveRoomId };
});

export const callExitNoticeAtom = atom<CallExitNotice | null>(null);
export const incomingRingsAtom = atom<readonly IncomingRing[]>([]);
export const currentChatUserIdAtom = atom<string | null>(null);

const liveRoomPresenceValueAtom = atom<PresenceMap>(new Map());
export const liveRoomPresenceAtom = atom((get) => get(liveRoomPresenceValueAtom));
export const updateLiveRoomPresenceAtom = atom(null, (get, set, action: PresenceAction) => {
  const current = get(liveRoomPresenceValueAtom);
  const next = updatePresence(current, action);
  if (next !== current) set(liveRoomPresenceValueAtom, next);
});
export const clearLiveRoomPresenceAtom = atom(null, (_get, set) => set(liveRoomPresenceValueAtom, new Map()));

export const callInCallPersonIdsAtom = atom((get) => {
  const ids = personIdsInRooms(get(liveRoomPresenceValueAtom));
  const self = get(currentChatUserIdAtom);
  if (self && get(activeCallValueAtom)) ids.add(self);
  return ids;
});
