// The browser's own notification settings, as stored in local storage. No screen writes them; a
// stored value is honoured, and anything unreadable reads as the defaults.
import { previewLevelSchema, type PreviewLevel } from '../../app/contracts/notifications/previews';
import { parseJson } from './tab-lease';

export const BROWSER_NOTIFICATION_SETTINGS_KEY = 'qiro-notification-browser-settings:v1';

export interface BrowserNotificationSettings {
  soundEnabled: boolean;
  previewByOrganization: Record<string, PreviewLevel>;
}

const defaults = (): BrowserNotificationSettings => ({ soundEnabled: true, previewByOrganization: {} });

function readText(storage: Pick<Storage, 'getItem'> | null): string | null {
  try {
    return storage?.getItem(BROWSER_NOTIFICATION_SETTINGS_KEY) ?? null;
  } catch {
    return null;
  }
}

export function readBrowserNotificationSettings(storage: Pick<Storage, 'getItem'> | null): BrowserNotificationSettings {
  const value = parseJson(readText(storage));
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return defaults();
  const { soundEnabled, previewByOrganization } = value as Record<string, unknown>;
  if (typeof soundEnabled !== 'boolean') return defaults();
  if (typeof previewByOrganization !== 'object' || previewByOrganization === null || Array.isArray(previewByOrganization)) {
    return defaults();
  }
  const levels: Record<string, PreviewLevel> = {};
  for (const [organizationId, level] of Object.entries(previewByOrganization)) {
    const parsed = previewLevelSchema.safeParse(level);
    if (!parsed.success) return defaults();
    levels[organizationId] = parsed.data;
  }
  return { soundEnabled, previewByOrganization: levels };
}
