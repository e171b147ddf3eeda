// The directory's three list requests (core API).
import { defineEndpoint } from '../api/endpoints';
import { directoryQuerySchema, directoryUserPageSchema, groupMemberPageSchema, groupPageSchema } from '../contracts/people';

export const listDirectoryUsers = defineEndpoint({
  operation: 'listUsers',
  method: 'GET',
  path: '/v1/users',
  query: directoryQuerySchema,
  answer: directoryUserPageSchema,
});

export const listGroups = defineEndpoint({
  operation: 'listGroups',
  method: 'GET',
  path: '/v1/groups',
  query: directoryQuerySchema,
  answer: groupPageSchema,
});

export const listGroupMembers = defineEndpoint({
  operation: 'listGroupMembers',
  method: 'GET',
  path: '/v1/groups/{groupId}/members',
  query: directoryQuerySchema,
  answer: groupMemberPageSchema,
});
