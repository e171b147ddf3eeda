// The desktop notification settings: one record in the storage every window shares. The service
// window reads it afresh at every use; the main window's settings page writes it. No copy is kept.
import { z } from 'zod';
import { previewLevelRank, previewLevelSchema, type PreviewLevel } from '../../app/contracts/notifications/previews';
import { isValidOrganizationId } from '../../app/contracts/notifications/text';
import { TOAST_CORNERS, type ToastCorner } from '../presenter/toast-corner';

export const DESKTOP_NOTIFICATION_SETTINGS_KEY = 'qiro-desktop-notification-settings:v1';
export const MAX_BACKGROUND_ORGANIZATIONS = 20;

export const settingsMessages = {
  invalidDnd: 'invalid Desktop DND window',
  relaxedPreview: 'local preview cannot relax server preview maximum',
  invalidOrganization: 'invalid organization id',
  tooManyBackground: 'at most 20 Organizations may be background-enabled',
  invalidBackground: 'invalid background Organization selection',
  invalidRecord: 'invalid desktop notification settings',
} as const;

export class DesktopNotificationSettingsError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'DesktopNotificationSettingsError';
  }
}

const UNTIL_FORM = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

const dndSchema = z.strictObject({
  enabled: z.boolean(),
  until: z
    .string()
    .refine((value) => UNTIL_FORM.test(value) && !Number.isNaN(Date.parse(value)))
    .nullable(),
});
export type DesktopDndWindow = z.output<typeof dndSchema>;

function isHttpOrganizationKey(value: string): boolean {
  if (value.length > 2048 || value.trim() !== value) return false;
  try {
    const url = new URL(value);
    return (
      (url.protocol === 'http:' || url.protocol === 'https:') &&
      url.hostname !== '' &&
      !url.username &&
      !url.password &&
      !url.search &&
      !url.hash &&
      !value.includes('?') &&
      !value.includes('#')
    );
  } catch {
    return false;
  }
}

export function isOrganizationKey(value: string): boolean {
  return isValidOrganizationId(value) || isHttpOrganizationKey(value);
}

const recordSchema = z.strictObject({
  version: z.literal(1),
  desktopDnd: dndSchema,
  popupPosition: z.enum(TOAST_CORNERS),
  soundEnabled: z.boolean(),
  previewByOrganization: z.record(z.string().refine(isOrganizationKey), previewLevelSchema),
  backgroundOrganizationIds: z
    .array(z.string().refine(isValidOrganizationId))
    .max(MAX_BACKGROUND_ORGANIZATIONS)
    .refine((ids) => new Set(ids).size === ids.length),
});
export type DesktopNotificationSettingsRecord = z.output<typeof recordSchema>;

type SettingsStorage = Pick<Storage, 'getItem' | 'setItem'>;

function windowStorage(): SettingsStorage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

export class DesktopNotificationSettings {
  readonly #storage: SettingsStorage | null;

  // `null` gives an object that always reads the defaults and drops every write.
  constructor(storage: SettingsStorage | null | undefined = windowStorage()) {
    this.#storage = storage ?? null;
  }

  defaults(): DesktopNotificationSettingsRecord {
    return {
      version: 1,
      desktopDnd: { enabled: false, until: null },
      popupPosition: 'bottom-right',
      soundEnabled: true,
      previewByOrganization: {},
      backgroundOrganizationIds: [],
    };
  }

  read(): DesktopNotificationSettingsRecord {
    let text: string | null = null;
    try {
      text = this.#storage?.getItem(DESKTOP_NOTIFICATION_SETTINGS_KEY) ?? null;
    } catch {
      return this.defaults();
    }
    if (text === null) return this.defaults();
    try {
      const parsed = recordSchema.safeParse(JSON.parse(text));
      return parsed.success ? parsed.data : this.defaults();
    } catch {
      return this.defaults();
    }
  }

  setDesktopDnd(window: DesktopDndWindow): DesktopNotificationSettingsRecord {
    const parsed = dndSchema.safeParse(window);
    if (!parsed.success) throw new DesktopNotificationSettingsError(settingsMessages.invalidDnd);
    return this.#write({ ...this.read(), desktopDnd: parsed.data });
  }

  isDesktopDndActive(now: string): boolean {
    const { enabled, until } = this.read().desktopDnd;
    return enabled && (until === null || Date.parse(now) < Date.parse(until));
  }

  setPopupPosition(position: ToastCorner): DesktopNotificationSettingsRecord {
    return this.#write({ ...this.read(), popupPosition: position });
  }

  setSoundEnabled(enabled: boolean): DesktopNotificationSettingsRecord {
    return this.#write({ ...this.read(), soundEnabled: enabled });
  }

  setPreview(organizationKey: string, level: PreviewLevel, serverMaximum: PreviewLevel): DesktopNotificationSettingsRecord {
    if (previewLevelRank(level) > previewLevelRank(serverMaximum)) throw new DesktopNotificationSettingsError(settingsMessages.relaxedPreview);
    if (typeof organizationKey !== 'string' || !isOrganizationKey(organizationKey)) {
      throw new DesktopNotificationSettingsError(settingsMessages.invalidOrganization);
    }
    const current = this.read();
    return this.#write({ ...current, previewByOrganization: { ...current.previewByOrganization, [organizationKey]: level } });
  }

  effectivePreview(organizationKey: string, serverLevel: PreviewLevel): PreviewLevel {
    const levels = this.read().previewByOrganization;
    const stored = Object.hasOwn(levels, organizationKey) ? levels[organizationKey] : undefined;
    return stored !== undefined && previewLevelRank(stored) <= previewLevelRank(serverLevel) ? stored : serverLevel;
  }

  setBackgroundOrganizations(organizationIds: readonly string[]): DesktopNotificationSettingsRecord {
    if (organizationIds.length > MAX_BACKGROUND_ORGANIZATIONS) throw new DesktopNotificationSettingsError(settingsMessages.tooManyBackground);
    const valid = organizationIds.every((id) => typeof id === 'string' && isValidOrganizationId(id));
    if (!valid || new Set(organizationIds).size !== organizationIds.length) {
      throw new DesktopNotificationSettingsError(settingsMessages.invalidBackground);
    }
    return this.#write({ ...this.read(), backgroundOrganizationIds: [...organizationIds] });
  }

  #write(record: DesktopNotificationSettingsRecord): DesktopNotificationSettingsRecord {
    const parsed = recordSchema.safeParse(record);
    if (!parsed.success) throw new DesktopNotificationSettingsError(settingsMessages.invalidRecord);
    try {
      this.#storage?.setItem(DESKTOP_NOTIFICATION_SETTINGS_KEY, JSON.stringify(parsed.data));
    } catch {
      // A full or disabled storage keeps the old record; the next read shows which one holds.
    }
    return parsed.data;
  }
}
