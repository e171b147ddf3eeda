// How the menu names the signed-in person.
import type { Profile } from '../contracts/auth';
import type { SessionUser } from '../session/session-store';
import { userMenuMessages } from './messages';

export interface MenuPerson {
  id: string;
  name: string;
  email: string;
  avatarUrl: string | null;
}

export function displayName(profile: Pick<Profile, 'fullName'> | null, user: Pick<SessionUser, 'email'> | null): string {
  const fullName = profile?.fullName?.trim();
  if (fullName) return fullName;
  const local = user?.email?.split('@')[0]?.trim();
  return local || userMenuMessages.fallbackName;
}

export function menuPerson(user: SessionUser, profile: Profile | null): MenuPerson {
  return {
    id: user.id,
    name: displayName(profile, user),
    email: user.email ?? '',
    avatarUrl: profile?.avatarUrl?.trim() || null,
  };
}
