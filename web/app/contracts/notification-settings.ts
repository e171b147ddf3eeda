// The notification service's per-person settings: what it offers (channels, kinds, policies),
// the person's overrides and flags, the messenger links, and the in-app alert list.
import { z } from 'zod';
import { timestampSchema, uuidSchema } from './identifiers';
import { cursorPageInfoSchema } from './pagination';
import { notificationTargetSchema } from './notifications/targets';

export const MESSENGERS = ['bale', 'telegram'] as const;
export const messengerSchema = z.enum(MESSENGERS);
export type Messenger = z.output<typeof messengerSchema>;

export const notificationChannelSchema = z.object({ id: z.string().min(1), label: z.string(), available: z.boolean() });
export const notificationEventKindSchema = z.object({ id: z.string().min(1), label: z.string() });
export const notificationPolicySchema = z.object({
  eventKind: z.string().min(1),
  channelId: z.string().min(1),
  available: z.boolean(),
  mandatory: z.boolean(),
  personOverrideAllowed: z.boolean(),
  defaultEnabled: z.boolean(),
});

export const notificationSettingsMetadataSchema = z.object({
  channels: z.array(notificationChannelSchema),
  eventKinds: z.array(notificationEventKindSchema),
  policies: z.array(notificationPolicySchema),
});

export const notificationOverrideSchema = z.object({ eventKind: z.string().min(1), channelId: z.string().min(1), enabled: z.boolean() });
export const notificationPreferencesSchema = z.object({ overrides: z.array(notificationOverrideSchema) });

// The service may add flags of its own; they travel back untouched.
export const notificationSettingsSchema = z.looseObject({ dndEnabled: z.boolean() });

export const messengerLinkSchema = z.object({
  messenger: messengerSchema,
  configured: z.boolean(),
  linked: z.boolean(),
  isEnabled: z.boolean(),
  chatId: z.string().nullable(),
});
export const messengerLinkListSchema = z.object({ items: z.array(messengerLinkSchema) });
export const messengerLinkTokenSchema = z.object({ deepLink: z.string().min(1) });
export const messengerLinkUpdateSchema = z.strictObject({ isEnabled: z.boolean() });

export const alertItemSchema = z.object({
  id: uuidSchema,
  kind: z.string().min(1),
  target: notificationTargetSchema,
  presentation: z.object({
    title: z.string(),
    senderName: z.string().nullable().optional(),
    excerpt: z.string().nullable().optional(),
  }),
  readAt: timestampSchema.nullable(),
  createdAt: timestampSchema,
});
export const alertListSchema = z.object({ items: z.array(alertItemSchema), pageInfo: cursorPageInfoSchema });
export const alertListQuerySchema = z.object({ limit: z.int().min(1).max(100) });
export const alertReadSchema = z.strictObject({ read: z.literal(true) });
export const alertReadAnswerSchema = z.object({ id: uuidSchema, readAt: timestampSchema });

export type NotificationChannel = z.output<typeof notificationChannelSchema>;
export type NotificationEventKind = z.output<typeof notificationEventKindSchema>;
export type NotificationPolicy = z.output<typeof notificationPolicySchema>;
export type NotificationSettingsMetadata = z.output<typeof notificationSettingsMetadataSchema>;
export type NotificationOverride = z.output<typeof notificationOverrideSchema>;
export type NotificationPreferences = z.output<typeof notificationPreferencesSchema>;
export type NotificationSettings = z.output<typeof notificationSettingsSchema>;
export type MessengerLink = z.output<typeof messengerLinkSchema>;
export type AlertItem = z.output<typeof alertItemSchema>;
export type AlertList = z.output<typeof alertListSchema>;
