// The web application's record of one organisation ("server" in the interface).
import { z } from 'zod';
import { runtimeConfigSchema } from '../contracts/runtime-config';

export const serverProfileSchema = z.object({
  // The organisation identifier; for one added through server setup, its tenant domain.
  id: z.string(),
  domain: z.string(),
  appEnvTitle: z.string(),
  // Absent counts as true in the desktop host.
  backgroundEnabled: z.boolean().optional(),
  runtimeConfig: runtimeConfigSchema,
  lastUserId: z.string().optional(),
  lastUserName: z.string().optional(),
  lastUserEmail: z.string().optional(),
  lastUserAvatarUrl: z.string().optional(),
});

export type ServerProfile = z.output<typeof serverProfileSchema>;
