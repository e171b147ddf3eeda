// Owns the window's one call: joins from intents, leaves (also when the page goes away), shows
// rings and exit notices, and runs the call session while a call is active.
import { useQueryClient } from '@tanstack/react-query';
import { useAtomValue, useSetAtom, useStore } from 'jotai';
import { lazy, Suspense, useCallback, useEffect, useMemo, useState } from 'react';
import { inCallPersonIdsAtom } from '../../avatars/presence';
import type { CallFrame } from '../../chat/socket/frame-effects';
import { activeServerId } from '../../organizations/organization-store';
import { useAuth } from '../../session/auth-context';
import {
  activeCallAtom,
  callExitNoticeAtom,
  callInCallPersonIdsAtom,
  callIntentAtom,
  clearLiveRoomPresenceAtom,
  currentChatUserIdAtom,
  publicCallStatusAtom,
  type ActiveCall,
} from '../atoms';
import '../call-stage.css';
import { createCallFrameHandler } from '../call-frames';
import { declineRing, joinLiveRoom, leaveLiveRoom } from '../endpoints';
import { JoinController } from '../join-controller';
import { liveRoomKeys } from '../keys';
import { leaveOnPageHide } from '../leave-beacon';
import { showJoinError } from '../live-room-queries';
import { publishCallStatus } from '../public-status';
import type { ExitReason } from '../room/disconnect-reason';
import { CallExitNoticeCard } from './CallExitNoticeCard';
import { CallJoiningOverlay } from './CallJoiningOverlay';
import { IncomingRingList, type RingActions } from './IncomingRingCard';

const CallSession = lazy(() => import('../session/CallSession'));

// The chat socket hands the frames of calls to this.
export function useCallFrameHandler(): (frame: CallFrame) => void {
  const client = useQueryClient();
  const store = useStore();
  const userId = useAuth().user?.id ?? '';
  return useMemo(() => createCallFrameHandler(client, store, () => userId), [client, store, userId]);
}

function useCallRequests() {
  const client = useQueryClient();
  return useMemo(() => {
    const settle = (conversationId: string) => void client.invalidateQueries({ queryKey: liveRoomKeys.conversation(conversationId) });
    return {
      leave: (call: Pick<ActiveCall, 'liveRoomId' | 'conversationId'>) => {
        const request = leaveLiveRoom.request(call.liveRoomId);
        void request.then(() => settle(call.conversationId), () => settle(call.conversationId));
        return request;
      },
      decline: (liveRoomId: string) => declineRing.request(liveRoomId),
    };
  }, [client]);
}

export function CallHost() {
  const store = useStore();
  const userId = useAuth().user?.id ?? '';
  const intent = useAtomValue(callIntentAtom);
  const activeCall = useAtomValue(activeCallAtom);
  const setActiveCall = useSetAtom(activeCallAtom);
  const setNotice = useSetAtom(callExitNoticeAtom);
  const publicStatus = useAtomValue(publicCallStatusAtom);
  const inCall = useAtomValue(callInCallPersonIdsAtom);
  const requests = useCallRequests();
  const organizationId = activeServerId();

  const [controller] = useState(
    () =>
      new JoinController({
        store,
        join: (conversationId) => joinLiveRoom.request(conversationId),
        leave: (call) => void requests.leave(call).catch(() => undefined),
        userId: () => store.get(currentChatUserIdAtom) ?? '',
        organizationId: () => activeServerId(),
        onJoinFailed: showJoinError,
      }),
  );

  useEffect(() => {
    store.set(currentChatUserIdAtom, userId || null);
    return () => {
      store.set(currentChatUserIdAtom, null);
      store.set(clearLiveRoomPresenceAtom);
    };
  }, [store, userId]);

  useEffect(() => controller.request(intent), [controller, intent, userId, organizationId]);
  useEffect(() => store.set(inCallPersonIdsAtom, inCall), [store, inCall]);
  useEffect(() => publishCallStatus(publicStatus), [publicStatus]);
  useEffect(() => (activeCall ? leaveOnPageHide(activeCall.liveRoomId) : undefined), [activeCall]);

  const leave = useCallback(() => {
    const call = store.get(activeCallAtom);
    if (!call) return;
    void requests.leave(call).catch(() => undefined);
    setActiveCall(null);
    setNotice(null);
  }, [store, requests, setActiveCall, setNotice]);

  const exit = useCallback(
    (reason: ExitReason, neverConnected?: boolean) => {
      if (reason === 'self') return;
      const call = store.get(activeCallAtom);
      // The service counts a person whose room never connected in the call until told.
      if (call && neverConnected) void requests.leave(call).catch(() => undefined);
      setActiveCall(null);
      setNotice({ reason, conversationId: call?.conversationId ?? null, conversationName: call?.conversationName ?? null });
    },
    [store, requests, setActiveCall, setNotice],
  );

  const ringActions = useMemo<RingActions>(
    () => ({
      leave: async () => {
        const call = store.get(activeCallAtom);
        if (call) await requests.leave(call);
      },
      decline: (liveRoomId) => void requests.decline(liveRoomId).catch(() => undefined),
    }),
    [store, requests],
  );

  return (
    <>
      {activeCall && (
        <Suspense fallback={null}>
          <CallSession call={activeCall} onLeave={leave} onExit={exit} />
        </Suspense>
      )}
      <CallJoiningOverlay onCancel={() => controller.cancel()} />
      <CallExitNoticeCard />
      <IncomingRingList actions={ringActions} />
    </>
  );
}
