// Creating a group: choose its members, name it, then add the members as viewers.
import { ReadFailed } from '../api/read-failed';
import { IconCheck, IconSearch } from '@tabler/icons-react';
import { useState } from 'react';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { cn } from '../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { Textarea } from '../kit/textarea';
import { toast } from '../kit/toast/toaster';
import { Wizard } from '../kit/wizard/wizard-body';
import { useWizard } from '../kit/wizard/wizard-provider';
import type { WizardStep } from '../kit/wizard/wizard-steps';
import { useMemberPickerUsers } from '../people/people-directory';
import { useAddGroupMember, useCreateGroup } from './admin-mutations';
import { groupPathFor } from './group-path';
import { addAllMembers } from './member-additions';
import { adminMessages as text } from './messages';

type NewGroupData = { userIds: string[]; name: string; description: string };
const EMPTY_GROUP: NewGroupData = { userIds: [], name: '', description: '' };
export const GROUP_NAME_MIN = 2;

function MembersStep() {
  const { data, setData } = useWizard<NewGroupData>();
  const { users, loading, failed } = useMemberPickerUsers(true, true);
  const [search, setSearch] = useState('');
  const needle = search.trim().toLowerCase();
  const shown = users.filter((user) => user.name.toLowerCase().includes(needle));
  const toggle = (id: string) =>
    setData({ userIds: data.userIds.includes(id) ? data.userIds.filter((chosen) => chosen !== id) : [...data.userIds, id] });
  return (
    <div className="flex flex-col gap-3">
      <div>
        <h3 className="font-medium">{text.membersStepTitle}</h3>
        <p className="text-sm text-muted-foreground">{text.membersStepSubtitle}</p>
      </div>
      <div className="relative">
        <IconSearch className="pointer-events-none absolute inset-y-0 start-3 my-auto size-4 text-muted-foreground" aria-hidden />
        <Input type="search" value={search} onChange={(event) => setSearch(event.currentTarget.value)} placeholder={text.membersStepSearch} aria-label={text.membersStepSearch} className="ps-9" />
      </div>
      <p className="text-xs text-muted-foreground" aria-live="polite">{text.membersStepChosen(data.userIds.length)}</p>
      <ul role="listbox" aria-multiselectable="true" aria-label={text.membersStepTitle} className="flex max-h-64 flex-col gap-1 overflow-y-auto">
        {loading && shown.length === 0 && <li className="p-2 text-sm text-muted-foreground">{text.loading}</li>}
        {failed && (
          <li>
            <ReadFailed read={failed.read} title={failed.title} className="w-auto" />
          </li>
        )}
        {!loading && !failed && shown.length === 0 && <li className="p-2 text-sm text-muted-foreground">{text.membersStepEmpty}</li>}
        {shown.map((user) => {
          const chosen = data.userIds.includes(user.id);
          return (
            <li
              key={user.id}
              role="option"
              aria-selected={chosen}
              tabIndex={0}
              onClick={() => toggle(user.id)}
              onKeyDown={(event) => {
                if (event.key !== 'Enter' && event.key !== ' ') return;
                event.preventDefault();
                toggle(user.id);
              }}
              className={cn('flex cursor-pointer items-center gap-2 rounded-md p-2 hover:bg-accent focus-visible:bg-accent focus-visible:outline-none', chosen && 'bg-primary/10')}
            >
              <EntityAvatar seed={user.id} src={user.avatar ?? null} presenceMode="hidden" className="size-7" />
              <span className="flex-1 text-sm">{user.name}</span>
              {chosen && <IconCheck className="size-4 text-primary" aria-hidden />}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

function InformationStep() {
  const { data, setData } = useWizard<NewGroupData>();
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-2">
        <Label htmlFor="new-group-name">{text.groupNameLabel}</Label>
        <Input id="new-group-name" dir="auto" value={data.name} placeholder={text.groupNameLabel} onChange={(event) => setData({ name: event.currentTarget.value })} />
      </div>
      <div className="flex flex-col gap-2">
        <Label htmlFor="new-group-description">{text.fieldDescription}</Label>
        <Textarea id="new-group-description" dir="auto" rows={3} value={data.description} placeholder={text.descriptionPlaceholder} onChange={(event) => setData({ description: event.currentTarget.value })} />
      </div>
    </div>
  );
}

const STEPS: WizardStep<NewGroupData>[] = [
  { id: 'members', label: text.stepMembers, render: () => <MembersStep /> },
  { id: 'information', label: text.stepInformation, render: () => <InformationStep />, canAdvance: (data) => data.name.trim().length >= GROUP_NAME_MIN },
];

export function GroupCreateDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const create = useCreateGroup();
  const addMember = useAddGroupMember();
  const [sending, setSending] = useState(false);

  const submit = async ({ userIds, name, description }: NewGroupData) => {
    setSending(true);
    try {
      const trimmed = name.trim();
      const path = groupPathFor(trimmed);
      const group = await create.mutateAsync({ data: { name: trimmed, description: description.trim() || null, ...(path ? { path } : {}) } });
      const { succeeded, chosen } = await addAllMembers(userIds, (userId) => addMember.mutateAsync({ groupId: group.id, data: { userId, role: 'reader' } }));
      if (succeeded < chosen) toast.warning(text.groupCreatedPartly(succeeded, chosen));
      else toast.success(text.groupCreated);
      onOpenChange(false);
    } catch {
      // A failed creation is reported by its mutation and keeps the dialog open.
    } finally {
      setSending(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !sending && onOpenChange(next)}>
      <DialogContent dir="rtl" className="sm:max-w-[600px]">
        <DialogHeader>
          <DialogTitle>{text.createGroupTitle}</DialogTitle>
          <DialogDescription>{text.createGroupDescription}</DialogDescription>
        </DialogHeader>
        {/* The dialog's content unmounts when closed, so each opening starts the wizard afresh. */}
        <Wizard steps={STEPS} initialData={EMPTY_GROUP} onSubmit={submit} submitting={sending} submitLabel={text.createGroupSubmit} />
      </DialogContent>
    </Dialog>
  );
}
