// The administration requests (core API): people of the organisation, and writes on groups and
// their members.
import { defineEndpoint } from '../api/endpoints';
import {
  addGroupMemberRequestSchema,
  administeredUserPageSchema,
  administeredUserSchema,
  createAdminUserRequestSchema,
  createdGroupMemberSchema,
  createdGroupSchema,
  createGroupRequestSchema,
  setAdminUserPasswordRequestSchema,
  updateAdminUserRequestSchema,
  updateGroupMemberRequestSchema,
  updateGroupRequestSchema,
} from '../contracts/admin';
import { directoryQuerySchema } from '../contracts/people';

export const listAdminUsers = defineEndpoint({
  operation: 'listAdminUsers',
  method: 'GET',
  path: '/v1/admin/users',
  query: directoryQuerySchema,
  answer: administeredUserPageSchema,
});

export const createAdminUser = defineEndpoint({
  operation: 'createAdminUser',
  method: 'POST',
  path: '/v1/admin/users',
  body: createAdminUserRequestSchema,
  answer: administeredUserSchema,
});

export const updateAdminUser = defineEndpoint({
  operation: 'updateAdminUser',
  method: 'PATCH',
  path: '/v1/admin/users/{userId}',
  body: updateAdminUserRequestSchema,
  answer: administeredUserSchema,
});

export const deleteAdminUser = defineEndpoint({
  operation: 'deleteAdminUser',
  method: 'DELETE',
  path: '/v1/admin/users/{userId}',
});

export const setAdminUserPassword = defineEndpoint({
  operation: 'setAdminUserPassword',
  method: 'POST',
  path: '/v1/admin/users/{userId}/password',
  body: setAdminUserPasswordRequestSchema,
});

export const createGroup = defineEndpoint({
  operation: 'createGroup',
  method: 'POST',
  path: '/v1/groups',
  body: createGroupRequestSchema,
  answer: createdGroupSchema,
});

export const updateGroup = defineEndpoint({
  operation: 'updateGroup',
  method: 'PATCH',
  path: '/v1/groups/{groupId}',
  body: updateGroupRequestSchema,
  answer: createdGroupSchema,
});

export const deleteGroup = defineEndpoint({
  operation: 'deleteGroup',
  method: 'DELETE',
  path: '/v1/groups/{groupId}',
});

export const addGroupMember = defineEndpoint({
  operation: 'addGroupMember',
  method: 'POST',
  path: '/v1/groups/{groupId}/members',
  body: addGroupMemberRequestSchema,
  answer: createdGroupMemberSchema,
});

export const updateGroupMember = defineEndpoint({
  operation: 'updateGroupMember',
  method: 'PATCH',
  path: '/v1/groups/{groupId}/members/{memberId}',
  body: updateGroupMemberRequestSchema,
  answer: createdGroupMemberSchema,
});

export const removeGroupMember = defineEndpoint({
  operation: 'removeGroupMember',
  method: 'DELETE',
  path: '/v1/groups/{groupId}/members/{memberId}',
});
