// What the chat service answers for calls: the live room of a conversation and a join's credential.
import { z } from 'zod';
import { liveRoomSchema } from '../contracts/chat-socket';
import { uuidSchema } from '../contracts/identifiers';

export { liveRoomSchema };

export const liveRoomJoinSchema = z.object({
  liveRoom: liveRoomSchema,
  credential: z.string().min(1),
  mediaUrl: z.string().min(1),
});

// An empty answer means no running call.
export const liveRoomReadSchema = z.preprocess((value) => (value === '' || value === undefined ? null : value), liveRoomSchema.nullable());

export const lowerHandBodySchema = z.object({ userId: uuidSchema });

export type LiveRoomJoin = z.output<typeof liveRoomJoinSchema>;
