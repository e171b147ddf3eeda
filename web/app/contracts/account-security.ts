// The signed-in person's sessions (GET/DELETE /v1/me/sessions) and API keys (/v1/api-keys).
import { z } from 'zod';
import { timestampSchema } from './identifiers';

export const accountSessionSchema = z.object({
  id: z.string(),
  isCurrent: z.boolean(),
  deviceName: z.string().nullable(),
  deviceType: z.string().nullable(),
  browser: z.string().nullable(),
  os: z.string().nullable(),
  ipAddress: z.string().nullable(),
  lastActiveAt: timestampSchema.nullable(),
  createdAt: timestampSchema,
});

export const accountSessionListSchema = z.object({ items: z.array(accountSessionSchema) });
export const revokeOtherSessionsQuerySchema = z.object({ except: z.literal('current') });

export const API_KEY_PERMISSIONS = ['read', 'write', 'delete', 'changelog:write', 'admin'] as const;
export const ADMIN_ONLY_API_KEY_PERMISSIONS: readonly ApiKeyPermission[] = ['changelog:write', 'admin'];
export const apiKeyPermissionSchema = z.enum(API_KEY_PERMISSIONS);

export const apiKeySchema = z.object({
  id: z.string(),
  name: z.string(),
  description: z.string().nullable(),
  keyPrefix: z.string(),
  maskedKey: z.string(),
  permissions: z.array(apiKeyPermissionSchema),
  status: z.string(),
  createdAt: timestampSchema.nullable(),
  lastUsedAt: timestampSchema.nullable(),
  expiresAt: timestampSchema.nullable(),
});

export const apiKeyListSchema = z.object({ items: z.array(apiKeySchema) });

export const createApiKeyRequestSchema = z.object({
  name: z.string().trim().min(1),
  description: z.string().nullable(),
  permissions: z.array(apiKeyPermissionSchema).min(1),
});

export const createdApiKeySchema = apiKeySchema.extend({ plainKey: z.string() });

export type AccountSession = z.output<typeof accountSessionSchema>;
export type ApiKey = z.output<typeof apiKeySchema>;
export type ApiKeyPermission = z.output<typeof apiKeyPermissionSchema>;
