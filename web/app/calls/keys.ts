// The live-room entries of the query cache; never saved (the chat cache's saved paths leave them out).
import { LIVE_ROOM_KEY_PREFIX } from '../chat/socket/ChatSocketProvider';

export const liveRoomKeys = {
  all: [LIVE_ROOM_KEY_PREFIX] as const,
  conversation: (conversationId: string) => [LIVE_ROOM_KEY_PREFIX, 'conversation', conversationId] as const,
};
