// The live-room query and the call mutations the chat views and the call host use.
import { skipToken, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useSetAtom } from 'jotai';
import { useEffect } from 'react';
import { apiErrorCode, apiErrorMessage } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { updateLiveRoomPresenceAtom } from './atoms';
import type { CachedLiveRoom } from './call-frames';
import { declineRing, joinLiveRoom, leaveLiveRoom, readLiveRoom } from './endpoints';
import { liveRoomKeys } from './keys';
import { callMessages } from './messages';

export function joinErrorText(error: unknown): string {
  switch (apiErrorCode(error)) {
    case 'QUOTA_EXCEEDED':
      return callMessages.joinFull;
    case 'GONE':
      return callMessages.joinGone;
    case 'FORBIDDEN':
      return callMessages.joinForbidden;
    default:
      return apiErrorMessage(error);
  }
}

export function showJoinError(error: unknown): void {
  toast.error(joinErrorText(error));
}

export function useLiveRoom(conversationId: string | null | undefined, options: { enabled?: boolean } = {}) {
  const id = conversationId ?? '';
  const query = useQuery({
    queryKey: liveRoomKeys.conversation(id),
    queryFn: ({ signal }) => readLiveRoom.request(id, undefined, signal),
    enabled: options.enabled !== false && id !== '',
  });
  const update = useSetAtom(updateLiveRoomPresenceAtom);
  const room = query.data;
  useEffect(() => {
    if (room === undefined || !id) return;
    if (room === null) update({ type: 'clearConversation', conversationId: id });
    else update({ type: 'replace', liveRoomId: room.id, conversationId: id, participantIds: room.participantIds });
  }, [room, id, update]);
  return query;
}

// The number of people in the conversation's call as far as the cache knows it, without asking.
export function useCachedLiveRoomCount(conversationId: string): number {
  const { data: room } = useQuery<CachedLiveRoom | null>({ queryKey: liveRoomKeys.conversation(conversationId), queryFn: skipToken });
  return room && !room.endedAt ? room.participantIds.length : 0;
}

export function useStartLiveRoom() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (conversationId: string) => joinLiveRoom.request(conversationId),
    onSuccess: (_reply, conversationId) => void client.invalidateQueries({ queryKey: liveRoomKeys.conversation(conversationId) }),
    onError: showJoinError,
  });
}

export function useLeaveLiveRoom() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ liveRoomId }: { liveRoomId: string; conversationId: string }) => leaveLiveRoom.request(liveRoomId),
    onSettled: (_data, _error, { conversationId }) => void client.invalidateQueries({ queryKey: liveRoomKeys.conversation(conversationId) }),
  });
}

export function useDeclineRing() {
  return useMutation({ mutationFn: (liveRoomId: string) => declineRing.request(liveRoomId) });
}
