// Where "@" finds people: the members of a group or channel, else the organisation's directory.
// Everyone seen is remembered for the mention cards.
import type { ChatMember } from '../../contracts/chat';
import { listDirectoryUsers } from '../../people/directory-endpoints';
import type { DirectoryPerson } from '../list/conversation-rules';

export const SUGGESTION_LIMIT = 20;

export const mentionUserCache = new Map<string, DirectoryPerson>();

let members: DirectoryPerson[] | null = null;

// Null outside groups and channels.
export function setMentionSource(list: readonly ChatMember[] | null): void {
  members = list ? list.map((member) => ({ id: member.userId, fullName: member.user.fullName, avatarUrl: member.user.avatarUrl })) : null;
}

function remember(people: DirectoryPerson[]): DirectoryPerson[] {
  for (const person of people) mentionUserCache.set(person.id, person);
  return people;
}

export async function mentionCandidates(query: string): Promise<DirectoryPerson[]> {
  const needle = query.toLowerCase();
  if (members) return remember(members.filter((person) => (person.fullName ?? '').toLowerCase().includes(needle)).slice(0, SUGGESTION_LIMIT));
  try {
    const page = await listDirectoryUsers.request({ page: 1, limit: SUGGESTION_LIMIT, ...(query ? { search: query } : {}) });
    return remember(page.items.slice(0, SUGGESTION_LIMIT).map(({ id, fullName, avatarUrl }) => ({ id, fullName, avatarUrl })));
  } catch {
    return [];
  }
}
