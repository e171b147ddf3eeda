// What the picker offers: people by their display name, groups by their name.
import type { DirectoryUser, Group } from '../contracts/people';
import { peopleMessages } from './messages';

export interface PickerOption {
  id: string;
  name: string;
  avatar?: string;
  type: 'user' | 'group';
}

export function personDisplayName(fullName: string | null | undefined): string {
  return fullName?.trim() || peopleMessages.unnamedPerson;
}

export function userOption(user: Pick<DirectoryUser, 'id' | 'fullName' | 'avatarUrl'>): PickerOption {
  return { id: user.id, name: personDisplayName(user.fullName), ...(user.avatarUrl ? { avatar: user.avatarUrl } : {}), type: 'user' };
}

export function groupOption(group: Pick<Group, 'id' | 'name' | 'avatarUrl'>): PickerOption {
  return { id: group.id, name: group.name, ...(group.avatarUrl ? { avatar: group.avatarUrl } : {}), type: 'group' };
}
