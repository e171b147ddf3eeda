// The account profile's service records: avatar upload tickets and deletion, and the settings of
// the outside task service (GET/PUT /v1/me/integrations). Mirrors the test service's profile area.
import { z } from 'zod';

export const AVATAR_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/gif', 'image/avif'] as const;
export const AVATAR_MAX_BYTES = 5 * 1024 * 1024;

export const avatarUploadRequestSchema = z.object({
  contentType: z.enum(AVATAR_TYPES),
  contentLength: z.number().int().positive().max(AVATAR_MAX_BYTES),
});

// The file goes straight to `uploadUrl` with `method` and `headers`; `publicUrl` is its address.
export const avatarUploadTicketSchema = z.object({
  uploadUrl: z.string().min(1),
  method: z.string().min(1),
  headers: z.record(z.string(), z.string()),
  publicUrl: z.string().min(1),
});

export const avatarDeleteQuerySchema = z.object({ url: z.string().min(1) });

export const integrationSettingsSchema = z.object({
  quendorEnabled: z.boolean().default(false),
  quendorApiKey: z.string().nullable(),
  quendorCollectionId: z.string().nullable(),
});

export type AvatarUploadRequest = z.input<typeof avatarUploadRequestSchema>;
export type AvatarUploadTicket = z.output<typeof avatarUploadTicketSchema>;
export type IntegrationSettings = z.output<typeof integrationSettingsSchema>;
