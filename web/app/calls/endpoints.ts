// The chat service's call endpoints.
import { defineEndpoint } from '../api/endpoints';
import { liveRoomJoinSchema, liveRoomReadSchema, lowerHandBodySchema } from './contracts';

export const joinLiveRoom = defineEndpoint({
  operation: 'joinLiveRoom',
  method: 'POST',
  path: '/v1/chat/conversations/{conversationId}/live-room',
  answer: liveRoomJoinSchema,
});

export const readLiveRoom = defineEndpoint({
  operation: 'readLiveRoom',
  method: 'GET',
  path: '/v1/chat/conversations/{conversationId}/live-room',
  answer: liveRoomReadSchema,
});

export const leaveLiveRoom = defineEndpoint({
  operation: 'leaveLiveRoom',
  method: 'DELETE',
  path: '/v1/chat/live-rooms/{liveRoomId}/participants/me',
});

export const declineRing = defineEndpoint({
  operation: 'declineRing',
  method: 'DELETE',
  path: '/v1/chat/live-rooms/{liveRoomId}/rings/me',
});

export const lowerHand = defineEndpoint({
  operation: 'lowerHand',
  method: 'POST',
  path: '/v1/chat/live-rooms/{liveRoomId}/hands/lower',
  body: lowerHandBodySchema,
});
