// How a person's overrides combine with the service's policies, and which channels the matrix
// shows them.
import type {
  MessengerLink,
  NotificationPolicy,
  NotificationPreferences,
  NotificationSettingsMetadata,
} from '../contracts/notification-settings';

const MESSENGER_CHANNELS = new Set(['bale', 'telegram']);

const sameCell = (policy: Pick<NotificationPolicy, 'eventKind' | 'channelId'>) => (other: { eventKind: string; channelId: string }) =>
  other.eventKind === policy.eventKind && other.channelId === policy.channelId;

export const isLocked = (policy: NotificationPolicy) => policy.mandatory || !policy.personOverrideAllowed;

export function effectiveValue(policy: NotificationPolicy, preferences: NotificationPreferences): boolean {
  if (policy.mandatory) return true;
  if (!policy.personOverrideAllowed) return policy.defaultEnabled;
  return preferences.overrides.find(sameCell(policy))?.enabled ?? policy.defaultEnabled;
}

// Messenger overrides survive: a messenger may be unlinked for a while and linked again.
export function prunedPreferences(preferences: NotificationPreferences, policies: readonly NotificationPolicy[]): NotificationPreferences {
  const offered = policies.filter((policy) => policy.available && !isLocked(policy));
  return {
    overrides: preferences.overrides.filter((override) => MESSENGER_CHANNELS.has(override.channelId) || offered.some(sameCell(override))),
  };
}

// The same object comes back when the policy is not the person's to change.
export function withValue(
  preferences: NotificationPreferences,
  policy: NotificationPolicy,
  value: boolean,
  policies?: readonly NotificationPolicy[],
): NotificationPreferences {
  if (isLocked(policy)) return preferences;
  const base = policies ? prunedPreferences(preferences, policies) : preferences;
  const others = base.overrides.filter((override) => !sameCell(policy)(override));
  if (value === policy.defaultEnabled) return { overrides: others };
  return { overrides: [...others, { eventKind: policy.eventKind, channelId: policy.channelId, enabled: value }] };
}

export function availablePolicy(metadata: NotificationSettingsMetadata, eventKind: string, channelId: string): NotificationPolicy | null {
  return metadata.policies.find((policy) => policy.available && policy.eventKind === eventKind && policy.channelId === channelId) ?? null;
}

// A messenger column appears once that messenger is linked and enabled; any other channel when
// it is offered and some available policy uses it.
export function shownChannels(metadata: NotificationSettingsMetadata, messengers: readonly MessengerLink[]) {
  return metadata.channels.filter((channel) => {
    if (MESSENGER_CHANNELS.has(channel.id)) return messengers.some((link) => link.messenger === channel.id && link.linked && link.isEnabled);
    return channel.available && metadata.policies.some((policy) => policy.available && policy.channelId === channel.id);
  });
}
