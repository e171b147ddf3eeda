// The new-conversation wizard: the type, the members, then (for groups and channels) the name,
// description, avatar and the official mark.
import { useQueryClient } from '@tanstack/react-query';
import { HashIcon, MegaphoneIcon, UserIcon } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { apiErrorCode, apiErrorMessage } from '../../api/api-errors';
import { AvatarCropperDialog } from '../../profile/AvatarCropperDialog';
import { Badge } from '../../kit/badge';
import { Button } from '../../kit/button';
import { Dialog, DialogContent, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { Switch } from '../../kit/switch';
import { Textarea } from '../../kit/textarea';
import { toast } from '../../kit/toast/toaster';
import { Wizard } from '../../kit/wizard/wizard-body';
import { useWizard } from '../../kit/wizard/wizard-provider';
import type { WizardStep } from '../../kit/wizard/wizard-steps';
import { chatListMessages as text } from '../messages';
import { uploadConversationAvatar, useCreateConversation, useCreateDm } from '../mutations';
import { MemberPicker } from './MemberPicker';
import { useAvatarCrop } from './use-avatar-crop';

export const NAME_MAX = 80;
export const DESCRIPTION_MAX = 280;
export const NAME_MIN = 2;

type Kind = 'group' | 'channel' | 'direct';

interface NewConversationData extends Record<string, unknown> {
  type: Kind | null;
  selectedUserIds: string[];
  dmUserId: string | null;
  name: string;
  description: string;
  avatarFile: File | null;
  isOfficial: boolean;
}

const INITIAL: NewConversationData = { type: null, selectedUserIds: [], dmUserId: null, name: '', description: '', avatarFile: null, isOfficial: false };

export const nameIsEnough = (name: string) => name.trim().length >= NAME_MIN;

const KIND_LABEL: Record<Kind, string> = { group: text.group, channel: text.channel, direct: text.direct };

function TypeCard({ kind, icon, hint }: { kind: Kind; icon: ReactNode; hint: string }) {
  const { setData, next } = useWizard<NewConversationData>();
  return (
    <button
      type="button"
      onClick={() => {
        setData({ type: kind });
        next();
      }}
      className="flex w-full items-center gap-3 rounded-lg border p-4 text-start hover:bg-accent"
    >
      {icon}
      <span className="flex flex-col">
        <span className="font-medium">{KIND_LABEL[kind]}</span>
        <span className="text-sm text-muted-foreground">{hint}</span>
      </span>
    </button>
  );
}

function TypeStep({ mayOpenChannel }: { mayOpenChannel: boolean }) {
  return (
    <div className="flex flex-col gap-3">
      <h3 className="font-medium">{text.stepTypeTitle}</h3>
      <TypeCard kind="group" icon={<HashIcon />} hint={text.groupHint} />
      {mayOpenChannel && <TypeCard kind="channel" icon={<MegaphoneIcon />} hint={text.channelHint} />}
      <TypeCard kind="direct" icon={<UserIcon />} hint={text.directHint} />
    </div>
  );
}

function MembersStep() {
  const { data, setData } = useWizard<NewConversationData>();
  if (data.type === 'direct') {
    return (
      <div className="flex flex-col gap-2">
        <h3 className="font-medium">{text.pickUser}</h3>
        <MemberPicker mode="single" selected={data.dmUserId ? [data.dmUserId] : []} onChange={(ids) => setData({ dmUserId: ids[0] ?? null })} />
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <h3 className="font-medium">{text.addMembers}</h3>
      <p className="text-sm text-muted-foreground">{text.addMembersHint}</p>
      <MemberPicker mode="multiple" selected={data.selectedUserIds} onChange={(ids) => setData({ selectedUserIds: ids })} />
    </div>
  );
}

function InfoStep() {
  const { data, setData } = useWizard<NewConversationData>();
  const { cropping, choose, endCrop } = useAvatarCrop();
  const preview = useMemo(() => (data.avatarFile ? URL.createObjectURL(data.avatarFile) : null), [data.avatarFile]);
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-3">
        {preview ? (
          <img src={preview} alt={text.avatar} className="size-16 rounded-full object-cover" />
        ) : (
          <EntityAvatar seed={data.name.trim() || 'ن'} variant="bauhaus" className="size-16" />
        )}
        <div className="flex flex-col gap-1">
          <label className="cursor-pointer text-sm text-primary">
            {text.chooseAvatar}
            <input type="file" accept="image/*" hidden onChange={(event) => choose(event.target.files?.[0])} data-testid="conversation-avatar-file" />
          </label>
          {data.avatarFile && (
            <Button type="button" variant="ghost" size="sm" onClick={() => setData({ avatarFile: null })}>
              {text.removeAvatar}
            </Button>
          )}
          <p className="text-xs text-muted-foreground">{text.avatarHint}</p>
        </div>
      </div>
      <label className="flex flex-col gap-1 text-sm">
        {text.name}
        <Input value={data.name} maxLength={NAME_MAX} placeholder={text.namePlaceholder} onChange={(event) => setData({ name: event.target.value })} />
      </label>
      <label className="flex flex-col gap-1 text-sm">
        {text.description}
        <Textarea
          rows={3}
          value={data.description}
          maxLength={DESCRIPTION_MAX}
          placeholder={text.descriptionPlaceholder}
          onChange={(event) => setData({ description: event.target.value })}
        />
      </label>
      {data.type === 'channel' && (
        <label className="flex items-start gap-3 text-sm">
          <Switch checked={data.isOfficial} onCheckedChange={(checked) => setData({ isOfficial: checked })} />
          <span className="flex flex-col">
            <span>{text.official}</span>
            <span className="text-xs text-muted-foreground">{text.officialHint}</span>
          </span>
        </label>
      )}
      <AvatarCropperDialog
        src={cropping?.src ?? null}
        file={cropping?.file ?? null}
        onCancel={endCrop}
        onCropped={(file) => {
          setData({ avatarFile: file });
          endCrop();
        }}
      />
    </div>
  );
}

function ChosenType() {
  const { data, step } = useWizard<NewConversationData>();
  if (step === 0 || !data.type) return null;
  return <Badge variant="secondary">{KIND_LABEL[data.type]}</Badge>;
}

export function NewConversationDialog({ open, onOpenChange, systemRole }: { open: boolean; onOpenChange: (open: boolean) => void; systemRole: string | null }) {
  const client = useQueryClient();
  const navigate = useNavigate();
  const create = useCreateConversation();
  const createDm = useCreateDm();
  const [submitting, setSubmitting] = useState(false);

  const steps = useMemo<WizardStep<NewConversationData>[]>(
    () => [
      { id: 'type', label: text.stepType, render: () => <TypeStep mayOpenChannel={systemRole === 'admin'} />, hideFooter: true, canAdvance: (data) => data.type !== null },
      {
        id: 'members',
        label: text.stepMembers,
        render: () => <MembersStep />,
        canAdvance: (data) => data.type !== 'direct' || data.dmUserId !== null,
        isFinal: (data) => data.type === 'direct',
      },
      { id: 'info', label: text.stepInfo, render: () => <InfoStep />, hidden: (data) => data.type === 'direct', canAdvance: (data) => nameIsEnough(data.name) },
    ],
    [systemRole],
  );

  const finish = (id: string) => {
    onOpenChange(false);
    navigate(`/panel/chat/${id}`);
  };

  const submit = async (data: NewConversationData) => {
    setSubmitting(true);
    try {
      if (data.type === 'direct') {
        if (!data.dmUserId) return;
        const conversation = await createDm.mutateAsync(data.dmUserId);
        return finish(conversation.id);
      }
      if (!data.type || !nameIsEnough(data.name)) return;
      const conversation = await create.mutateAsync({
        type: data.type,
        name: data.name,
        description: data.description,
        memberIds: data.selectedUserIds,
        isOfficial: data.isOfficial,
      });
      toast.success(text.created);
      if (data.avatarFile) await uploadConversationAvatar(client, conversation.id, data.avatarFile).catch(() => toast.error(text.avatarUploadFailed));
      finish(conversation.id);
    } catch (error) {
      toast.error(apiErrorCode(error) === 'CONFLICT' ? text.nameTaken : apiErrorMessage(error));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent dir="rtl" className="max-w-md" data-slot="new-conversation-dialog">
        <DialogHeader>
          <DialogTitle>{text.newConversation}</DialogTitle>
        </DialogHeader>
        {/* Closing resets: the wizard is made anew on every opening. */}
        {open && <Wizard steps={steps} initialData={INITIAL} onSubmit={submit} submitting={submitting} submitLabel={text.create} hideStepper header={<ChosenType />} />}
      </DialogContent>
    </Dialog>
  );
}
