// The administration writes as mutations: each refreshes the lists it changes and reports its
// own failures (the global toast announces the retryable ones).
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import type { EndpointDefinition, WritingEndpoint } from '../api/endpoints';
import { showWriteFailure } from '../api/write-failure';
import { groupMembersKey } from '../people/people-directory';
import { adminFailureReport } from './admin-failures';
import {
  addGroupMember,
  createAdminUser,
  createGroup,
  deleteAdminUser,
  deleteGroup,
  removeGroupMember,
  setAdminUserPassword,
  updateAdminUser,
  updateGroup,
  updateGroupMember,
} from './admin-endpoints';
import type { AdminOperation } from './messages';

const refreshUsers = (client: QueryClient) =>
  Promise.all([client.invalidateQueries({ queryKey: ['/v1/admin/users'] }), client.invalidateQueries({ queryKey: ['/v1/users'] })]);
const refreshGroups = (client: QueryClient) => client.invalidateQueries({ queryKey: ['/v1/groups'] });
const refreshMembers = (client: QueryClient, groupId: string) =>
  Promise.all([client.invalidateQueries({ queryKey: groupMembersKey(groupId) }), refreshGroups(client)]);

function useAdminWrite<D extends EndpointDefinition>(
  endpoint: WritingEndpoint<D>,
  refresh: (client: QueryClient, variables: Record<string, unknown>) => unknown,
) {
  const client = useQueryClient();
  const operation = endpoint.definition.operation as AdminOperation;
  return endpoint.useMutation({
    meta: { errorToast: true },
    onSuccess: (_answer, variables) => void refresh(client, variables as Record<string, unknown>),
    onError: (error, variables) => showWriteFailure(adminFailureReport(operation, error), () => refresh(client, variables as Record<string, unknown>)),
  });
}

const groupOf = (variables: Record<string, unknown>) => String(variables.groupId);

export const useCreateAdminUser = () => useAdminWrite(createAdminUser, refreshUsers);
export const useUpdateAdminUser = () => useAdminWrite(updateAdminUser, refreshUsers);
export const useDeleteAdminUser = () => useAdminWrite(deleteAdminUser, refreshUsers);
export const useSetAdminUserPassword = () => useAdminWrite(setAdminUserPassword, refreshUsers);
export const useCreateGroup = () => useAdminWrite(createGroup, refreshGroups);
export const useUpdateGroup = () => useAdminWrite(updateGroup, refreshGroups);
export const useDeleteGroup = () => useAdminWrite(deleteGroup, refreshGroups);
export const useAddGroupMember = () => useAdminWrite(addGroupMember, (client, variables) => refreshMembers(client, groupOf(variables)));
export const useUpdateGroupMember = () => useAdminWrite(updateGroupMember, (client, variables) => refreshMembers(client, groupOf(variables)));
export const useRemoveGroupMember = () => useAdminWrite(removeGroupMember, (client, variables) => refreshMembers(client, groupOf(variables)));
