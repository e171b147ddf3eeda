// One organisation's service addresses as the discovery service answers them at
// /api/runtime-config?domain=<tenant>. The client's own rules for which addresses it accepts
// live with the runtime configuration (app/runtime); this is the record's shape.
import { z } from 'zod';

export const runtimeConfigSchema = z.object({
  apiBaseUrl: z.string(),
  chatApiUrl: z.string(),
  chatWsUrl: z.string(),
  // Absent or blank: apiBaseUrl serves notifications too.
  notificationApiUrl: z.string().optional(),
  appEnvTitle: z.string(),
  desktopDownloadUrl: z.string(),
  appEnvLogoUrl: z.string().optional(),
});

export type RuntimeConfig = z.output<typeof runtimeConfigSchema>;
