// The administration of an organisation: its people (/v1/admin/users) and the writes on its
// groups and their members. Only the organisation's administrators may call any of it; people
// and groups of another organisation are not found.
import { randomUUID } from 'node:crypto';
import {
  addGroupMemberRequestSchema,
  GROUP_PATH_PATTERN,
  createAdminUserRequestSchema,
  createGroupRequestSchema,
  setAdminUserPasswordRequestSchema,
  updateAdminUserRequestSchema,
  updateGroupMemberRequestSchema,
  updateGroupRequestSchema,
  type AdministeredUser,
} from '../../../web/app/contracts/admin.ts';
import { slugOfGroupName } from '../../../web/app/admin/group-path.ts';
import type { GroupMember } from '../../../web/app/contracts/people.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { Session } from '../sessions.ts';
import { readBody, unrestricted } from './auth.ts';
import { bookOf, callerDomain, directoryPeople, domainOf, groupAnswer, groupIn, page } from './people.ts';

interface AdminCall {
  session: Session;
  domain: string;
}

function administrator(context: RouteContext): AdminCall {
  const session = unrestricted(context);
  if (context.state.sessions.user(session.userId)?.role !== 'admin') throw new ProblemReply('FORBIDDEN');
  return { session, domain: callerDomain(context) };
}

function administered(context: RouteContext, userId: string): AdministeredUser {
  const user = context.state.sessions.user(userId);
  if (!user) throw new ProblemReply('NOT_FOUND');
  return {
    id: user.id,
    fullName: user.fullName,
    email: user.email,
    phone: user.phone,
    unit: user.unit,
    role: user.role === 'admin' ? 'admin' : 'user',
    isActive: user.isActive,
    avatarUrl: user.avatarUrl,
  };
}

function personIn(context: RouteContext, domain: string): string {
  const userId = context.params.userId ?? '';
  const user = context.state.sessions.user(userId);
  if (!user || domainOf(user.email) !== domain) throw new ProblemReply('NOT_FOUND');
  return userId;
}

// A person is created in the administrator's own organisation and no other.
function checkAddress(email: string, domain: string, context: RouteContext, exceptUserId?: string): void {
  if (domainOf(email) !== domain) {
    throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/email', detail: `The address must be in ${domain}.` }] });
  }
  const holder = context.state.sessions.userByEmail(email);
  if (holder && holder.id !== exceptUserId) throw new ProblemReply('CONFLICT', { detail: 'The e-mail address is taken.' });
}

function membershipIn(members: GroupMember[], memberId: string | undefined): GroupMember {
  const member = members.find((candidate) => candidate.id === memberId);
  if (!member) throw new ProblemReply('NOT_FOUND');
  return member;
}

export const adminArea: ServiceArea = {
  name: 'admin',
  routes: {
    'GET /v1/admin/users': (context) => {
      const { domain } = administrator(context);
      const people = context.state.sessions
        .users()
        .filter((user) => domainOf(user.email) === domain)
        .map((user) => administered(context, user.id));
      return page(context, people, (user) => [user.fullName, user.email, user.phone]);
    },
    'POST /v1/admin/users': (context) => {
      const { domain } = administrator(context);
      const body = readBody(createAdminUserRequestSchema, context.body);
      checkAddress(body.email, domain, context);
      const user = context.state.sessions.addUser({ ...body, avatarUrl: null, theme: null, mustChangePassword: true });
      if (!user) throw new ProblemReply('CONFLICT');
      return json(administered(context, user.id), 201);
    },
    'PATCH /v1/admin/users/{userId}': (context) => {
      const { domain } = administrator(context);
      const userId = personIn(context, domain);
      const { isActive, ...changes } = readBody(updateAdminUserRequestSchema, context.body);
      if (changes.email !== undefined) checkAddress(changes.email, domain, context, userId);
      context.state.sessions.updateUser(userId, changes);
      if (isActive !== undefined) context.state.sessions.setActive(userId, isActive);
      return json(administered(context, userId));
    },
    'DELETE /v1/admin/users/{userId}': (context) => {
      const { domain } = administrator(context);
      const userId = personIn(context, domain);
      for (const group of bookOf(context.state).groups) group.members = group.members.filter((member) => member.userId !== userId);
      context.state.sessions.removeUser(userId);
      return noContent;
    },
    'POST /v1/admin/users/{userId}/password': (context) => {
      const { domain, session } = administrator(context);
      const userId = personIn(context, domain);
      // The administrator's own password is changed with the current one, in the profile.
      if (userId === session.userId) throw new ProblemReply('FORBIDDEN');
      const { password } = readBody(setAdminUserPasswordRequestSchema, context.body);
      context.state.sessions.setTemporaryPassword(userId, password);
      return noContent;
    },

    'POST /v1/groups': (context) => {
      const { domain } = administrator(context);
      const { name, description, path } = readBody(createGroupRequestSchema, context.body);
      const derived = path ?? slugOfGroupName(name);
      if (!GROUP_PATH_PATTERN.test(derived)) throw new ProblemReply('UNPROCESSABLE', { detail: 'A name without Latin letters needs a path.' });
      const book = bookOf(context.state);
      if (book.groups.some((group) => group.domain === domain && group.path === derived)) throw new ProblemReply('CONFLICT');
      const group = { id: randomUUID(), domain, path: derived, name: name.trim(), description, avatarUrl: null, members: [] };
      book.groups.push(group);
      return json(groupAnswer(group), 201);
    },
    'PATCH /v1/groups/{groupId}': (context) => {
      const { domain } = administrator(context);
      const group = groupIn(context, domain);
      const { name, description, avatarUrl } = readBody(updateGroupRequestSchema, context.body);
      Object.assign(group, { name: name.trim(), description, avatarUrl });
      return json(groupAnswer(group));
    },
    'DELETE /v1/groups/{groupId}': (context) => {
      const { domain } = administrator(context);
      const group = groupIn(context, domain);
      const book = bookOf(context.state);
      book.groups = book.groups.filter((candidate) => candidate !== group);
      return noContent;
    },
    'POST /v1/groups/{groupId}/members': (context) => {
      const { domain } = administrator(context);
      const group = groupIn(context, domain);
      const { userId, role } = readBody(addGroupMemberRequestSchema, context.body);
      const person = directoryPeople(context.state, domain).find((candidate) => candidate.id === userId);
      if (!person) throw new ProblemReply('NOT_FOUND', { detail: 'No such person in this organisation.' });
      if (group.members.some((member) => member.userId === userId)) throw new ProblemReply('CONFLICT', { detail: 'Already a member.' });
      const member: GroupMember = { id: randomUUID(), userId, role, user: { id: person.id, fullName: person.fullName, avatarUrl: person.avatarUrl } };
      group.members.push(member);
      return json(member, 201);
    },
    'PATCH /v1/groups/{groupId}/members/{memberId}': (context) => {
      const { domain } = administrator(context);
      const member = membershipIn(groupIn(context, domain).members, context.params.memberId);
      member.role = readBody(updateGroupMemberRequestSchema, context.body).role;
      return json(member);
    },
    'DELETE /v1/groups/{groupId}/members/{memberId}': (context) => {
      const { domain } = administrator(context);
      const group = groupIn(context, domain);
      const member = membershipIn(group.members, context.params.memberId);
      group.members = group.members.filter((candidate) => candidate !== member);
      return noContent;
    },
  },
};
