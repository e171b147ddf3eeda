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

// The members that record who signed in last.
export type LastUser = Pick<ServerProfile, 'lastUserId' | 'lastUserName' | 'lastUserEmail' | 'lastUserAvatarUrl'>;

function isListEntry(value: unknown): value is ServerProfile {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.id === 'string' && typeof entry.domain === 'string';
}

// A stored list keeps the entries with a text id and a text domain; a value that does not
// parse, or is not a list, is an empty list.
export function parseServerProfiles(text: string | null): ServerProfile[] {
  if (text === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  return Array.isArray(parsed) ? parsed.filter(isListEntry) : [];
}
