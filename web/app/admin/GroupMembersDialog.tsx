// A group's members: adding people at a chosen access level, changing a member's level, and
// removing members, with the list searched and paged on the client.
import { failedRead, ReadFailed, type ReadState } from '../api/read-failed';
import { IconPencil, IconTrash, IconX } from '@tabler/icons-react';
import { useEffect, useMemo, useState } from 'react';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { uuidSchema } from '../contracts/identifiers';
import type { Group, GroupMember, GroupRole } from '../contracts/people';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { DataTable } from '../kit/data-table/data-table';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../kit/select';
import { toast } from '../kit/toast/toaster';
import { listDirectoryUsers } from '../people/directory-endpoints';
import { useGroupMembers } from '../people/people-directory';
import { personDisplayName, userOption, type PickerOption } from '../people/picker-options';
import { UserGroupSelector } from '../people/UserGroupSelector';
import { wasAlreadyGone } from './admin-failures';
import { useAddGroupMember, useRemoveGroupMember, useUpdateGroupMember } from './admin-mutations';
import { AdminConfirmDialog } from './AdminConfirmDialog';
import { addAllMembers } from './member-additions';
import { membersShown } from './member-list';
import { ACCESS_LEVELS, adminMessages as text } from './messages';

export const MEMBER_CANDIDATES_LIMIT = 100;
const levelLabel = (role: GroupRole) => ACCESS_LEVELS.find((level) => level.value === role)?.label ?? role;

// Why the chosen people cannot be added, or null.
export function memberChoiceProblem(chosen: readonly PickerOption[]): string | null {
  if (chosen.length === 0) return text.atLeastOneUser;
  if (chosen.some((option) => !uuidSchema.safeParse(option.id).success)) return text.invalidUsers;
  return null;
}

function AccessLevelSelect({ value, onChange, label }: { value: GroupRole; onChange: (role: GroupRole) => void; label: string }) {
  return (
    <Select value={value} onValueChange={(next) => onChange(next as GroupRole)}>
      <SelectTrigger className="w-full" aria-label={label}>
        <SelectValue />
      </SelectTrigger>
      {/* A click inside the open list must not close the dialog around it. */}
      <SelectContent onPointerDownOutside={(event) => event.preventDefault()}>
        {ACCESS_LEVELS.map((level) => (
          <SelectItem key={level.value} value={level.value}>
            <span className="flex flex-col items-start">
              <span>{level.label}</span>
              <span className="text-xs text-muted-foreground">{level.description}</span>
            </span>
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

// Mounted each time the dialog opens, so every opening starts with an empty form.
function AddMembersSection({ group, members }: { group: Group; members: readonly GroupMember[] }) {
  const candidates = listDirectoryUsers.useQuery({ page: 1, limit: MEMBER_CANDIDATES_LIMIT });
  const addMember = useAddGroupMember();
  const [chosen, setChosen] = useState<PickerOption[]>([]);
  const [level, setLevel] = useState<GroupRole>('reader');
  const [adding, setAdding] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  const memberIds = useMemo(() => new Set(members.map((member) => member.userId)), [members]);
  const offered = useMemo(() => (candidates.data?.items ?? []).filter((user) => !memberIds.has(user.id)).map(userOption), [candidates.data, memberIds]);
  const loading = candidates.isFetching;

  const add = async () => {
    const refusal = memberChoiceProblem(chosen);
    setProblem(refusal);
    if (refusal) return;
    setAdding(true);
    const { succeeded, chosen: count } = await addAllMembers(
      chosen.map((option) => option.id),
      (userId) => addMember.mutateAsync({ groupId: group.id, data: { userId, role: level } }),
    );
    setAdding(false);
    if (succeeded === count) toast.success(text.membersAdded(count));
    else if (succeeded > 0) toast.warning(text.membersAddedPartly(succeeded, count));
    setChosen([]);
  };

  return (
    <section className="flex flex-col gap-3" aria-labelledby="add-member-heading">
      <h3 id="add-member-heading" className="font-medium">{text.addMemberSection}</h3>
      <div className="flex flex-col gap-2">
        <Label>{text.usersLabel}</Label>
        <UserGroupSelector
          multiple
          users={offered}
          groups={[]}
          value={chosen}
          onChange={setChosen}
          placeholder={text.usersPlaceholder}
          searchPlaceholder={text.usersSearchPlaceholder}
          emptyMessage={loading ? text.loading : text.noUserFound}
          failed={failedRead(candidates) && { read: candidates, title: text.usersLoadFailed }}
          disabled={loading}
        />
        {problem && <p role="alert" className="text-sm text-destructive">{problem}</p>}
      </div>
      <div className="flex flex-col gap-2">
        <Label>{text.accessLevel}</Label>
        <AccessLevelSelect value={level} onChange={setLevel} label={text.accessLevel} />
        <p className="text-xs text-muted-foreground">{text.accessLevelHint}</p>
      </div>
      <Button type="button" disabled={adding || chosen.length === 0} onClick={() => void add()} className="self-start">
        {adding ? text.adding : chosen.length > 0 ? text.addMembers(chosen.length) : text.addMember}
      </Button>
    </section>
  );
}

function MemberRow({ group, member, onRemove }: { group: Group; member: GroupMember; onRemove: () => void }) {
  const update = useUpdateGroupMember();
  const [changing, setChanging] = useState(false);
  const name = personDisplayName(member.user.fullName);
  const choose = async (role: GroupRole) => {
    try {
      await update.mutateAsync({ groupId: group.id, memberId: member.id, data: { role } });
      toast.success(text.accessUpdated);
      setChanging(false);
    } catch {
      // Reported by the mutation.
    }
  };
  return (
    <DataTable.Row data-member-id={member.userId}>
      <DataTable.Cell>
        <EntityAvatar seed={member.userId} src={member.user.avatarUrl} presenceMode="hidden" />
      </DataTable.Cell>
      <DataTable.Cell>{name}</DataTable.Cell>
      <DataTable.Cell>
        {changing ? (
          <AccessLevelSelect value={member.role} onChange={(role) => void choose(role)} label={text.changeAccess(name)} />
        ) : (
          <span className="flex items-center gap-1">
            <Badge variant={member.role === 'reader' ? 'secondary' : 'default'}>{levelLabel(member.role)}</Badge>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={text.changeAccess(name)} onClick={() => setChanging(true)}>
              <IconPencil aria-hidden />
            </Button>
          </span>
        )}
      </DataTable.Cell>
      <DataTable.Cell>
        <Button type="button" variant="ghost" size="icon-sm" aria-label={text.removeMember(name)} onClick={onRemove}>
          <IconTrash aria-hidden className="text-destructive" />
        </Button>
      </DataTable.Cell>
    </DataTable.Row>
  );
}

function MembersSection({ group, members, loading, failed }: { group: Group; members: readonly GroupMember[]; loading: boolean; failed: ReadState | null }) {
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [removing, setRemoving] = useState<GroupMember | null>(null);
  const remove = useRemoveGroupMember();
  useEffect(() => setPage(1), [search]);
  const slice = membersShown(members, search, page);
  const line = `${text.shownMembers(slice.items.length, slice.matching)}${search.trim() ? text.ofAllMembers(members.length) : ''}`;

  const confirmRemoval = async () => {
    if (!removing) return;
    try {
      await remove.mutateAsync({ groupId: group.id, memberId: removing.id });
      toast.success(text.memberRemoved);
    } catch (error) {
      if (!wasAlreadyGone('removeGroupMember', error)) return;
    }
    setRemoving(null);
  };

  return (
    <section className="flex flex-col gap-3" aria-labelledby="members-heading">
      <h3 id="members-heading" className="font-medium">{text.membersSection}</h3>
      <div className="relative">
        <Input type="search" value={search} onChange={(event) => setSearch(event.currentTarget.value)} placeholder={text.membersSearch} aria-label={text.membersSearch} className="pe-9" />
        {search && (
          <Button type="button" variant="ghost" size="icon-sm" aria-label={text.clearSearch} className="absolute inset-y-0 end-1 my-auto" onClick={() => setSearch('')}>
            <IconX aria-hidden />
          </Button>
        )}
      </div>
      <DataTable>
        <DataTable.Header>
          <DataTable.Head>{text.columnAvatar}</DataTable.Head>
          <DataTable.Head>{text.columnName}</DataTable.Head>
          <DataTable.Head>{text.columnAccess}</DataTable.Head>
          <DataTable.Head>{text.columnActions}</DataTable.Head>
        </DataTable.Header>
        <DataTable.Body>
          {failed ? (
            <DataTable.Empty>
              <ReadFailed read={failed} title={text.membersLoadFailed} className="w-full text-start" />
            </DataTable.Empty>
          ) : loading && members.length === 0 ? (
            <DataTable.Empty>{text.loading}</DataTable.Empty>
          ) : slice.items.length === 0 ? (
            <DataTable.Empty>{search.trim() ? text.noMatchingMember : text.groupHasNoMembers}</DataTable.Empty>
          ) : (
            slice.items.map((member) => <MemberRow key={member.id} group={group} member={member} onRemove={() => setRemoving(member)} />)
          )}
        </DataTable.Body>
        {slice.totalPages > 1 && (
          <DataTable.Pagination page={slice.page} totalPages={slice.totalPages} total={slice.matching} itemLabel="" caption={line} onPageChange={setPage} />
        )}
      </DataTable>
      {slice.totalPages <= 1 && <p className="text-sm text-muted-foreground">{line}</p>}
      <AdminConfirmDialog
        open={removing !== null}
        title={text.removeMemberTitle}
        description={text.removeMemberQuestion}
        confirmLabel={text.removeMemberConfirm}
        busy={remove.isPending}
        onConfirm={() => void confirmRemoval()}
        onClose={() => setRemoving(null)}
      />
    </section>
  );
}

export function GroupMembersDialog({ group, onClose }: { group: Group | null; onClose: () => void }) {
  const open = group !== null;
  const members = useGroupMembers(group?.id, open);
  const list = members.data ?? [];
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent dir="rtl" className="max-h-[90vh] min-h-[90vh] w-[80vw] max-w-[700px] overflow-y-auto sm:max-w-[700px]">
        <DialogHeader>
          <DialogTitle>{text.membersTitle(group?.name ?? '')}</DialogTitle>
          <DialogDescription>{text.membersDescription}</DialogDescription>
        </DialogHeader>
        {group && (
          <div className="flex flex-col gap-6">
            <AddMembersSection group={group} members={list} />
            <MembersSection group={group} members={list} loading={members.isFetching} failed={failedRead(members)} />
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
