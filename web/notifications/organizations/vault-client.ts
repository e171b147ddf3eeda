// The main window's validating wrapper over the host's organisation-profile commands. A command's
// own failure passes the host's error text on unchanged; a reply of the wrong shape fails with
// an OrganizationStorageError.
import type { HostBridge } from '../../desktop/host-bridge';
import { checkNotificationProfile, isValidOrganizationId, type NotificationProfile } from './notification-profile';

export class OrganizationStorageError extends Error {
  override name = 'OrganizationStorageError';
}

function fail(message: string): never {
  throw new OrganizationStorageError(message);
}

export class NotificationCredentialVaultClient {
  readonly #bridge: HostBridge;

  constructor(bridge: HostBridge) {
    this.#bridge = bridge;
  }

  async listProfiles(): Promise<NotificationProfile[]> {
    const reply = await this.#bridge.invoke('list_notification_profiles');
    if (!Array.isArray(reply)) fail('invalid profile response');
    return reply.map((entry: unknown) => checkNotificationProfile(entry) ?? fail('invalid profile response'));
  }

  async upsertProfile(profile: unknown): Promise<void> {
    const checked = checkNotificationProfile(profile) ?? fail('invalid profile input');
    const reply = await this.#bridge.invoke('upsert_notification_profile', { profile: checked });
    if (reply !== null) fail('invalid profile write response');
  }

  async deleteProfile(organizationId: unknown): Promise<void> {
    if (!isValidOrganizationId(organizationId)) fail('invalid organization id');
    const reply = await this.#bridge.invoke('delete_notification_profile_for_logout', { organizationId });
    if (reply !== null) fail('invalid profile delete response');
  }

  async getActiveOrganization(): Promise<string | null> {
    const reply = await this.#bridge.invoke('read_active_notification_organization');
    if (reply === null) return null;
    if (!isValidOrganizationId(reply)) fail('invalid active organization response');
    return reply;
  }

  async setActiveOrganization(organizationId: string | null): Promise<void> {
    if (organizationId !== null && !isValidOrganizationId(organizationId)) fail('invalid organization id');
    const reply = await this.#bridge.invoke('set_active_notification_organization', { organizationId });
    if (reply !== null) fail('invalid active organization write response');
  }

  async clearActiveSession(): Promise<void> {
    const organizationId = await this.getActiveOrganization();
    if (organizationId === null) return;
    const reply = await this.#bridge.invoke('delete_notification_session_for_logout', { organizationId });
    if (reply !== null) fail('invalid session delete response');
  }
}
