// The organisation's complete lists of people and groups, loaded once into the shared query
// cache and handed out as picker options. Administration changes mark every "/v1/users" and
// "/v1/groups" entry stale, so the next reader loads the lists again.
import { failedRead, type ReadFailure, type ReadState } from '../api/read-failed';
import { useQuery, type QueryKey } from '@tanstack/react-query';
import { useCallback, useContext, useEffect, useMemo, useRef } from 'react';
import { apiErrorMessage } from '../api/api-errors';
import type { DirectoryUser, Group, GroupMember } from '../contracts/people';
import { AuthContext } from '../session/auth-context';
import { listDirectoryUsers, listGroupMembers, listGroups } from './directory-endpoints';
import { loadCompleteList } from './load-complete-list';
import { peopleMessages } from './messages';
import { groupOption, userOption, type PickerOption } from './picker-options';

export const DIRECTORY_USERS_KEY: QueryKey = ['/v1/users', 'directory'];
export const DIRECTORY_GROUPS_KEY: QueryKey = ['/v1/groups', 'directory'];
export const groupMembersKey = (groupId: string): QueryKey => [listGroupMembers.path(groupId)];

const EMPTY: never[] = [];

function useDirectoryUsers(enabled = true) {
  return useQuery({
    queryKey: DIRECTORY_USERS_KEY,
    queryFn: ({ signal }) => loadCompleteList<DirectoryUser>((page, limit) => listDirectoryUsers.request({ page, limit }, undefined, signal)),
    enabled,
    meta: { errorToast: true, errorToastMessage: peopleMessages.usersLoadFailed },
  });
}

function useDirectoryGroups(enabled = true) {
  return useQuery({
    queryKey: DIRECTORY_GROUPS_KEY,
    queryFn: ({ signal }) => loadCompleteList<Group>((page, limit) => listGroups.request({ page, limit }, undefined, signal)),
    enabled,
    meta: { errorToast: true, errorToastMessage: peopleMessages.groupsLoadFailed },
  });
}

function directoryFailure(users: ReadState, groups: ReadState): ReadFailure | null {
  if (failedRead(users)) return { read: users, title: peopleMessages.usersLoadFailed };
  if (failedRead(groups)) return { read: groups, title: peopleMessages.groupsLoadFailed };
  return null;
}

export interface PeopleDirectory {
  users: DirectoryUser[];
  groups: Group[];
  usersLoading: boolean;
  groupsLoading: boolean;
  loading: boolean;
  usersError: string | null;
  groupsError: string | null;
  // The first of the two lists whose read failed with nothing to show.
  failed: ReadFailure | null;
  fetchUsers(): Promise<void>;
  fetchGroups(): Promise<void>;
  fetchUsersAndGroups(): Promise<void>;
  refreshUsers(): Promise<void>;
  refreshGroups(): Promise<void>;
  refreshUsersAndGroups(): Promise<void>;
  pickerOptions(): { users: PickerOption[]; groups: PickerOption[]; loading: boolean; failed: ReadFailure | null; fetchUsersAndGroups(): Promise<void> };
}

export function usePeopleDirectory(): PeopleDirectory {
  const users = useDirectoryUsers();
  const groups = useDirectoryGroups();
  const refetchUsers = users.refetch;
  const refetchGroups = groups.refetch;
  const fetchUsers = useCallback(async () => void (await refetchUsers()), [refetchUsers]);
  const fetchGroups = useCallback(async () => void (await refetchGroups()), [refetchGroups]);
  const fetchUsersAndGroups = useCallback(async () => void (await Promise.all([fetchUsers(), fetchGroups()])), [fetchUsers, fetchGroups]);
  const userList = users.data ?? EMPTY;
  const groupList = groups.data ?? EMPTY;
  const loading = users.isFetching || groups.isFetching;
  const failed = directoryFailure(users, groups);
  const pickerOptions = useCallback(
    () => ({ users: userList.map(userOption), groups: groupList.map(groupOption), loading, failed, fetchUsersAndGroups }),
    [userList, groupList, loading, failed, fetchUsersAndGroups],
  );
  return {
    users: userList,
    groups: groupList,
    usersLoading: users.isFetching,
    groupsLoading: groups.isFetching,
    loading,
    usersError: users.error ? apiErrorMessage(users.error) : null,
    groupsError: groups.error ? apiErrorMessage(groups.error) : null,
    failed,
    fetchUsers,
    fetchGroups,
    fetchUsersAndGroups,
    refreshUsers: fetchUsers,
    refreshGroups: fetchGroups,
    refreshUsersAndGroups: fetchUsersAndGroups,
    pickerOptions,
  };
}

// The people as picker options, without the signed-in person unless asked for.
export function useMemberPickerUsers(enabled = true, includeSelf = false): { users: PickerOption[]; loading: boolean; failed: ReadFailure | null } {
  const query = useDirectoryUsers(enabled);
  const selfId = useContext(AuthContext)?.profile?.id ?? null;
  const { data, isFetching, refetch } = query;
  // A list that was cached empty is asked for again, once per reader.
  const reloaded = useRef(false);
  useEffect(() => {
    if (!enabled || reloaded.current || isFetching || data === undefined || data.length > 0) return;
    reloaded.current = true;
    void refetch();
  }, [enabled, isFetching, data, refetch]);
  const users = useMemo(
    () => (data ?? EMPTY).filter((user) => includeSelf || user.id !== selfId).map(userOption),
    [data, includeSelf, selfId],
  );
  return { users, loading: isFetching, failed: failedRead(query) && { read: query, title: peopleMessages.usersLoadFailed } };
}

export function useGroupMembers(groupId: string | null | undefined, enabled = true) {
  return useQuery({
    queryKey: groupMembersKey(groupId ?? ''),
    queryFn: ({ signal }) =>
      loadCompleteList<GroupMember>((page, limit) => listGroupMembers.request(groupId ?? '', { page, limit }, undefined, signal)),
    enabled: enabled && Boolean(groupId),
    meta: { errorToast: true, errorToastMessage: peopleMessages.membersLoadFailed },
  });
}
