// The members table of a group, searched and paged on the client.
import type { GroupMember } from '../contracts/people';
import { paginate, type PageSlice } from '../kit/data-table/paginate';
import { personDisplayName } from '../people/picker-options';
import { ADMIN_PAGE_SIZE } from './table-search';

export function membersShown(members: readonly GroupMember[], search: string, page: number): PageSlice<GroupMember> & { matching: number } {
  const needle = search.trim().toLowerCase();
  const matching = needle ? members.filter((member) => personDisplayName(member.user.fullName).toLowerCase().includes(needle)) : members;
  return { ...paginate(matching, page, ADMIN_PAGE_SIZE), matching: matching.length };
}
