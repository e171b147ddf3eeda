// The organisation's directory: its people (GET /v1/users), groups (GET /v1/groups) and a group's
// members, paged by offset. Besides the people who can sign in, each organisation has colleagues
// who only appear in the directory, enough to need several pages.
import { randomUUID } from 'node:crypto';
import { directoryQuerySchema, type DirectoryUser, type Group, type GroupMember } from '../../../web/app/contracts/people.ts';
import { json, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { perService } from '../area-state.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';

export const DIRECTORY_COLLEAGUES = 240;

interface DirectoryPerson extends DirectoryUser {
  email: string;
}

export interface StoredGroup extends Omit<Group, 'memberCount'> {
  domain: string;
  // The group's unique address part; null for the seeded groups.
  path: string | null;
  members: GroupMember[];
}

export interface PeopleBook {
  colleagues: DirectoryPerson[];
  groups: StoredGroup[];
}

export const domainOf = (email: string) => email.slice(email.lastIndexOf('@') + 1).toLowerCase();

function seed(state: ServiceState): PeopleBook {
  const colleagues: DirectoryPerson[] = Array.from({ length: DIRECTORY_COLLEAGUES }, (_, index) => ({
    id: randomUUID(),
    email: `colleague-${index + 1}@demo.qiro.test`,
    fullName: `همکار ${(index + 1).toLocaleString('fa-IR', { useGrouping: false })}`,
    avatarUrl: null,
  }));
  const signIns = state.sessions.users();
  const member = (user: { id: string; fullName: string | null; avatarUrl: string | null }, role: GroupMember['role']): GroupMember => ({
    id: randomUUID(),
    userId: user.id,
    role,
    user: { id: user.id, fullName: user.fullName, avatarUrl: user.avatarUrl },
  });
  const demoPeople = [...signIns.filter((user) => domainOf(user.email) === 'demo.qiro.test'), ...colleagues];
  const groups: StoredGroup[] = [
    {
      id: randomUUID(),
      domain: 'demo.qiro.test',
      name: 'واحد فناوری',
      description: 'همه همکاران فنی',
      avatarUrl: null,
      path: null,
      members: demoPeople.slice(0, 120).map((user, index) => member(user, index === 0 ? 'admin' : 'sender')),
    },
    { id: randomUUID(), domain: 'demo.qiro.test', name: 'مدیران', description: null, avatarUrl: null, path: null, members: demoPeople.slice(0, 3).map((user) => member(user, 'admin')) },
  ];
  return { colleagues, groups };
}

export const bookOf = perService(seed);

// The caller's organisation is the domain of the caller's address.
export function callerDomain(context: RouteContext): string {
  const user = context.state.sessions.user(unrestricted(context).userId);
  if (!user) throw new ProblemReply('UNAUTHENTICATED');
  return domainOf(user.email);
}

// One page of the items the query's `search` finds in the texts each item is searched by.
export function page<Item>(context: RouteContext, all: Item[], searchedTexts: (item: Item) => (string | null)[] = () => []) {
  const { page: number, limit, search } = readBody(directoryQuerySchema, Object.fromEntries(context.url.searchParams));
  const needle = search?.trim().toLowerCase();
  const items = needle ? all.filter((item) => searchedTexts(item).some((text) => text?.toLowerCase().includes(needle))) : all;
  return json({ items: items.slice((number - 1) * limit, number * limit), pageInfo: { page: number, limit, total: items.length } });
}

export function groupIn(context: RouteContext, domain: string): StoredGroup {
  const group = bookOf(context.state).groups.find((candidate) => candidate.id === context.params.groupId && candidate.domain === domain);
  if (!group) throw new ProblemReply('NOT_FOUND');
  return group;
}

export function directoryPeople(state: ServiceState, domain: string): DirectoryUser[] {
  const signIns = state.sessions.users().filter((user) => domainOf(user.email) === domain);
  const colleagues = bookOf(state).colleagues.filter((person) => domainOf(person.email) === domain);
  return [...signIns, ...colleagues].map(({ id, fullName, avatarUrl }) => ({ id, fullName, avatarUrl }));
}

// Everyone the person may address: the directory of their own organisation.
export function colleagueIdsOf(state: ServiceState, userId: string): Set<string> {
  const email = state.sessions.user(userId)?.email;
  return new Set(email === undefined ? [] : directoryPeople(state, domainOf(email)).map((person) => person.id));
}

export const peopleArea: ServiceArea = {
  name: 'people',
  routes: {
    'GET /v1/users': (context) => page(context, directoryPeople(context.state, callerDomain(context)), (user) => [user.fullName]),
    'GET /v1/users/{userId}': (context) => {
      const person = directoryPeople(context.state, callerDomain(context)).find((user) => user.id === context.params.userId);
      if (!person) throw new ProblemReply('NOT_FOUND');
      return json(person);
    },
    'GET /v1/groups': (context) => {
      const domain = callerDomain(context);
      const groups = bookOf(context.state).groups.filter((group) => group.domain === domain);
      return page(context, groups.map(groupAnswer), (group) => [group.name, group.description]);
    },
    'GET /v1/groups/{groupId}/members': (context) => page(context, groupIn(context, callerDomain(context)).members),
  },
};

export function groupAnswer({ domain: _domain, path: _path, members, ...group }: StoredGroup): Group {
  return { ...group, memberCount: members.length };
}

export function isGroupOfCaller(context: RouteContext, groupId: string): boolean {
  const domain = callerDomain(context);
  return bookOf(context.state).groups.some((group) => group.id === groupId && group.domain === domain);
}

/** The ids of the groups a person belongs to. */
export function groupIdsOf(state: ServiceState, userId: string): string[] {
  return bookOf(state)
    .groups.filter((group) => group.members.some((member) => member.userId === userId))
    .map((group) => group.id);
}
