// The channel between the main page and the pop-out window: the call's state and still frames
// one way, the person's actions the other. Both ends check what they read.
import { z } from 'zod';
import { emoteChoices } from '../emotes/emote-rules';

export const PIP_CHANNEL = 'qiro:call-pip';
export const PIP_READY_EVENT = 'qiro:call-pip-ready';

const focusSchema = z.object({
  identity: z.string(),
  isLocal: z.boolean(),
  microphoneMuted: z.boolean(),
  kind: z.enum(['screen', 'camera', 'avatar']),
});

const roomId = z.string().min(1);

export const pipStateSchema = z.object({
  kind: z.literal('state'),
  liveRoomId: roomId,
  title: z.string(),
  status: z.string().nullable(),
  focus: focusSchema.nullable(),
  focusName: z.string().nullable(),
  speaking: z.boolean(),
  participants: z.array(z.object({ focus: focusSchema, focusName: z.string(), speaking: z.boolean(), videoMuted: z.boolean() })),
  overflow: z.number().int().nonnegative(),
  presenting: z.boolean(),
  microphoneEnabled: z.boolean(),
  cameraEnabled: z.boolean(),
  isHandRaised: z.boolean(),
  emotes: z.array(z.object({ id: z.string(), emoji: z.enum(emoteChoices), identity: z.string() })),
  theme: z.enum(['light', 'dark']),
});

export const pipFrameSchema = z.object({
  kind: z.literal('frame'),
  liveRoomId: roomId,
  blob: z.instanceof(Blob),
  identity: z.string(),
  source: z.enum(['camera', 'screen']),
  fit: z.enum(['cover', 'contain']),
  mirrored: z.boolean(),
});

export const pipEndSchema = z.object({ kind: z.literal('end'), liveRoomId: roomId });

export const toPipWindowSchema = z.discriminatedUnion('kind', [pipStateSchema, pipFrameSchema, pipEndSchema]);

export const pipActions = ['expand', 'toggle-microphone', 'toggle-camera', 'toggle-hand', 'emote', 'leave'] as const;

export const pipActionSchema = z
  .object({ kind: z.literal('action'), liveRoomId: roomId, action: z.enum(pipActions), emoji: z.enum(emoteChoices).optional() })
  .refine((message) => (message.action === 'emote') === (message.emoji !== undefined), 'an emoji comes with the emote action only');

export type PipState = z.output<typeof pipStateSchema>;
export type PipFrame = z.output<typeof pipFrameSchema>;
export type PipAction = z.output<typeof pipActionSchema>;
export type ToPipWindow = z.output<typeof toPipWindowSchema>;
export type PipWindowState = Omit<PipState, 'kind' | 'liveRoomId' | 'theme'>;

export const frameKey = (identity: string, source: 'camera' | 'screen') => `${identity}:${source}`;

export function openPipChannel(): BroadcastChannel | null {
  return typeof BroadcastChannel === 'undefined' ? null : new BroadcastChannel(PIP_CHANNEL);
}
