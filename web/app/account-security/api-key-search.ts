// Which keys a search finds, and which permissions a person may grant a new key.
import { ADMIN_ONLY_API_KEY_PERMISSIONS, API_KEY_PERMISSIONS, type ApiKey, type ApiKeyPermission } from '../contracts/account-security';

export function keysMatching(keys: readonly ApiKey[], search: string): ApiKey[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...keys];
  return keys.filter((key) => [key.name, key.description ?? '', key.keyPrefix, key.maskedKey].join(' ').toLowerCase().includes(needle));
}

export function grantablePermissions(isAdministrator: boolean): ApiKeyPermission[] {
  return API_KEY_PERMISSIONS.filter((permission) => isAdministrator || !ADMIN_ONLY_API_KEY_PERMISSIONS.includes(permission));
}
