// What both ends of the chat WebSocket (/v1/chat/ws) agree on: its limits, subprotocols and frames.
import { z } from 'zod';
import { chatMessageSchema, chatSettingsSchema, memberRoleSchema } from './chat';
import { timestampSchema, uuidSchema } from './identifiers';

export const CHAT_SOCKET_LIMITS = {
  maxPayloadBytes: 16 * 1024,
  maxFramesPerSecond: 20,
  maxSocketsPerUser: 8,
  heartbeatIntervalMs: 30_000,
  presenceExpiryMs: 75_000,
} as const;

export const CHAT_SOCKET_PROTOCOL = 'qiro.chat.v1';
export const SOCKET_TOKEN_PROTOCOL_PREFIX = 'qiro.token.';

// Browsers cannot set headers on a WebSocket, so the token rides in the subprotocol list.
export function chatSocketProtocols(accessToken: string): [string, string] {
  return [CHAT_SOCKET_PROTOCOL, `${SOCKET_TOKEN_PROTOCOL_PREFIX}${accessToken}`];
}

// --- frames ---------------------------------------------------------------------------------
// Every frame is {event, data}. Inbound frames are checked here at the edge; one that does not
// match is dropped whole, never applied in part.

export const presenceStatusSchema = z.enum(['online', 'away', 'offline']);

const conversationRef = { conversationId: uuidSchema };
const nullableConversationRef = { conversationId: uuidSchema.nullable() };

function frame<E extends string, D extends z.ZodType>(event: E, data: D) {
  return z.object({ event: z.literal(event), data });
}

export const liveRoomSchema = z.object({
  id: uuidSchema,
  conversationId: uuidSchema.nullable(),
  startedBy: uuidSchema,
  startedAt: timestampSchema,
  participantIds: z.array(uuidSchema),
});

// A message as the service sends it: without the fields only this client keeps.
const serviceMessageSchema = chatMessageSchema.omit({ _status: true, _unconfirmed: true, _edits: true });

export const chatServerFrameSchema = z.discriminatedUnion('event', [
  frame('newMessage', serviceMessageSchema),
  frame('messageUpdated', serviceMessageSchema.partial().extend({ id: z.string(), ...conversationRef })),
  frame('messageDeleted', z.object({ id: z.string(), ...conversationRef, deletedAt: timestampSchema })),
  frame('reactionChanged', z.object({ messageId: z.string(), ...conversationRef, userId: uuidSchema, emoji: z.string().min(1).max(64).nullable() })),
  frame('messagePinned', z.object({ ...conversationRef, messageId: z.string(), pinned: z.boolean() })),
  frame('chatSettingsUpdated', chatSettingsSchema),
  frame('messageRead', z.object({ ...conversationRef, userId: uuidSchema, lastReadMessageId: z.string() })),
  frame('memberAdded', z.object({ ...conversationRef, userId: uuidSchema, role: memberRoleSchema })),
  frame('memberRemoved', z.object({ ...conversationRef, userId: uuidSchema })),
  frame(
    'conversationUpdated',
    z.object({
      id: uuidSchema,
      name: z.string().nullable().optional(),
      description: z.string().nullable().optional(),
      avatarUrl: z.string().nullable().optional(),
      colorIndex: z.number().int().nullable().optional(),
    }),
  ),
  frame('conversationDeleted', z.object({ id: uuidSchema, deletedAt: timestampSchema })),
  frame('userTyping', z.object({ ...conversationRef, userId: uuidSchema })),
  frame('presenceUpdate', z.object({ userId: uuidSchema, status: presenceStatusSchema })),
  frame('liveRoomStarted', z.object({ ...conversationRef, liveRoom: liveRoomSchema })),
  frame('liveRoomEnded', z.object({ ...nullableConversationRef, liveRoomId: uuidSchema, endedAt: timestampSchema })),
  frame('liveRoomParticipantJoined', z.object({ liveRoomId: uuidSchema, ...nullableConversationRef, userId: uuidSchema })),
  frame('liveRoomParticipantLeft', z.object({ liveRoomId: uuidSchema, ...nullableConversationRef, userId: uuidSchema })),
  frame('liveRoomParticipantRemoved', z.object({ liveRoomId: uuidSchema, userId: uuidSchema, removedBy: uuidSchema })),
  frame('liveRoomParticipantMuted', z.object({ liveRoomId: uuidSchema, userId: uuidSchema, mutedBy: uuidSchema })),
  frame('liveRoomSuperseded', z.object({ liveRoomId: uuidSchema })),
  frame('ringStarted', z.object({ liveRoomId: uuidSchema, ...conversationRef, fromUserId: uuidSchema, expiresAt: timestampSchema })),
  frame('ringCancelled', z.object({ liveRoomId: uuidSchema, reason: z.enum(['answered', 'declined', 'expired', 'cancelled']) })),
  frame('ringProgress', z.object({ liveRoomId: uuidSchema, userId: uuidSchema, state: z.enum(['ringing', 'answered', 'declined', 'missed']) })),
  frame('pong', z.object({ serverTime: z.string() })),
  frame(
    'error',
    z.object({
      code: z.enum(['MALFORMED_FRAME', 'VALIDATION_FAILED', 'FORBIDDEN', 'RATE_LIMITED', 'NOT_FOUND']),
      detail: z.string(),
      frame: z.string().optional(),
    }),
  ),
]);

export const chatClientFrameSchema = z.discriminatedUnion('event', [
  frame('join', z.object(conversationRef)),
  frame('leave', z.object(conversationRef)),
  frame('typing', z.object(conversationRef)),
  z.object({ event: z.literal('ping') }),
  frame('presence', z.object({ status: presenceStatusSchema })),
]);

export type ChatServerFrame = z.output<typeof chatServerFrameSchema>;
export type ChatClientFrame = z.output<typeof chatClientFrameSchema>;
export type ChatServerEvent = ChatServerFrame['event'];
export type FrameData<E extends ChatServerEvent> = Extract<ChatServerFrame, { event: E }>['data'];
export type PresenceStatus = z.output<typeof presenceStatusSchema>;
export type LiveRoom = z.output<typeof liveRoomSchema>;
