// Editing a group or channel: avatar (uploaded at once), name, description and the official flag.
import { useQueryClient } from '@tanstack/react-query';
import { CameraIcon, HashIcon, MegaphoneIcon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { apiErrorMessage } from '../../api/api-errors';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import type { ChatConversation } from '../../contracts/chat';
import { useAuth } from '../../session/auth-context';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { Switch } from '../../kit/switch';
import { Textarea } from '../../kit/textarea';
import { toast } from '../../kit/toast/toaster';
import { AvatarCropperDialog } from '../../profile/AvatarCropperDialog';
import { canCurateOfficialChannel, conversationTypeNoun } from '../list/conversation-rules';
import { DESCRIPTION_MAX, NAME_MAX } from '../list/NewConversationDialog';
import { useAvatarCrop } from '../list/use-avatar-crop';
import { removeConversationAvatar, uploadConversationAvatar, useUpdateConversation } from '../mutations';
import { changedFields, DESCRIPTION_FIELD_MAX, editErrors, NAME_FIELD_MAX, type EditForm } from './edit-rules';
import { infoPanelMessages as text } from './messages';

export interface EditConversationDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  conversation: ChatConversation;
}

const formOf = (conversation: ChatConversation): EditForm => ({
  name: conversation.name ?? '',
  description: conversation.description ?? '',
  isOfficial: conversation.isOfficial,
});

export function EditConversationDialog({ open, onOpenChange, conversation }: EditConversationDialogProps) {
  const client = useQueryClient();
  const systemRole = useAuth().profile?.role ?? null;
  const curator = canCurateOfficialChannel(conversation, systemRole);
  const update = useUpdateConversation();
  const [form, setForm] = useState<EditForm>(() => formOf(conversation));
  const [avatar, setAvatar] = useState<string | null>(conversation.avatarUrl);
  const [avatarBusy, setAvatarBusy] = useState(false);
  const { cropping, choose, endCrop } = useAvatarCrop();
  const preview = useRef<string | null>(null);

  const [wasOpen, setWasOpen] = useState(open);
  // The fields start from the conversation each time the dialog opens.
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) {
      setForm(formOf(conversation));
      setAvatar(conversation.avatarUrl);
    }
  }
  useEffect(() => () => void (preview.current && URL.revokeObjectURL(preview.current)), []);

  const errors = editErrors(form);
  const changes = changedFields(conversation, form, curator);
  const busy = avatarBusy || update.isPending;
  const canSave = Object.keys(changes).length > 0 && !errors.name && !errors.description && !busy;
  const isChannel = conversation.type === 'channel';

  const upload = (file: File) => {
    const before = avatar;
    if (preview.current) URL.revokeObjectURL(preview.current);
    preview.current = URL.createObjectURL(file);
    setAvatar(preview.current);
    setAvatarBusy(true);
    uploadConversationAvatar(client, conversation.id, file)
      .then(() => toast.success(text.avatarUpdated))
      .catch(() => {
        setAvatar(before);
        toast.error(text.avatarUploadFailed);
      })
      .finally(() => setAvatarBusy(false));
  };
  const removeAvatar = () => {
    setAvatarBusy(true);
    removeConversationAvatar(client, conversation.id)
      .then(() => {
        setAvatar(null);
        toast.success(text.avatarRemoved);
      })
      .catch(() => toast.error(text.avatarRemoveFailed))
      .finally(() => setAvatarBusy(false));
  };
  const save = () =>
    update.mutate(
      { id: conversation.id, ...changes },
      {
        onSuccess: () => {
          toast.success(text.updated);
          onOpenChange(false);
        },
        onError: (error) => toast.error(apiErrorMessage(error)),
      },
    );

  const nameLength = form.name.trim().length;
  const descriptionLength = form.description.trim().length;
  return (
    <Dialog open={open} onOpenChange={(next) => !avatarBusy && onOpenChange(next)}>
      <DialogContent dir="rtl" data-slot="edit-conversation-dialog">
        <DialogHeader>
          <p className="flex items-center gap-1 text-sm text-muted-foreground">
            {isChannel ? <MegaphoneIcon className="size-4" aria-hidden /> : <HashIcon className="size-4" aria-hidden />}
            {conversationTypeNoun(conversation.type)}
          </p>
          <DialogTitle>{text.editInfo}</DialogTitle>
          <DialogDescription>{text.editNote}</DialogDescription>
        </DialogHeader>
        <div className="flex items-center gap-3">
          <EntityAvatar
            seed={conversation.id}
            src={avatar}
            alt={form.name.trim() || text.name}
            variant="bauhaus"
            className={cn('size-20', isChannel && form.isOfficial && '[&>span]:rounded-lg')}
          />
          <div className="flex flex-col items-start gap-1">
            <Button asChild variant="outline" size="sm" aria-disabled={avatarBusy || undefined}>
              <label className={cn('cursor-pointer', avatarBusy && 'pointer-events-none opacity-50')}>
                <CameraIcon aria-hidden />
                {text.chooseAvatar}
                <input
                  type="file"
                  accept="image/*"
                  hidden
                  disabled={avatarBusy}
                  data-testid="edit-avatar-file"
                  onChange={(event) => {
                    choose(event.target.files?.[0]);
                    event.target.value = '';
                  }}
                />
              </label>
            </Button>
            {avatar && (
              <Button type="button" variant="ghost" size="sm" disabled={avatarBusy} onClick={removeAvatar}>
                {text.removeAvatar}
              </Button>
            )}
          </div>
        </div>
        <label className="flex flex-col gap-1 text-sm">
          <span className="flex justify-between">
            {text.name}
            <span dir="ltr" className={cn('text-xs text-muted-foreground', nameLength > NAME_MAX && 'text-destructive')}>{`${nameLength}/${NAME_MAX}`}</span>
          </span>
          <Input
            value={form.name}
            maxLength={NAME_FIELD_MAX}
            aria-invalid={errors.name ? true : undefined}
            onChange={(event) => setForm({ ...form, name: event.target.value })}
          />
          {errors.name && <span className="text-xs text-destructive">{errors.name}</span>}
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span className="flex justify-between">
            <span>
              {text.description} <span className="text-muted-foreground">{text.optional}</span>
            </span>
            <span dir="ltr" className={cn('text-xs text-muted-foreground', descriptionLength > DESCRIPTION_MAX && 'text-destructive')}>
              {`${descriptionLength}/${DESCRIPTION_MAX}`}
            </span>
          </span>
          <Textarea
            rows={4}
            value={form.description}
            maxLength={DESCRIPTION_FIELD_MAX}
            placeholder={text.descriptionPlaceholder}
            aria-invalid={errors.description ? true : undefined}
            onChange={(event) => setForm({ ...form, description: event.target.value })}
          />
          {errors.description && <span className="text-xs text-destructive">{errors.description}</span>}
        </label>
        {isChannel && curator && (
          <label className="flex items-start gap-3 text-sm">
            <Switch checked={form.isOfficial} onCheckedChange={(checked) => setForm({ ...form, isOfficial: checked })} />
            <span className="flex flex-col">
              <span>{text.official}</span>
              <span className="text-xs text-muted-foreground">{text.officialHint}</span>
            </span>
          </label>
        )}
        <DialogFooter className="gap-2">
          <Button variant="outline" disabled={avatarBusy} onClick={() => onOpenChange(false)}>
            {text.cancel}
          </Button>
          <Button disabled={!canSave} onClick={save}>
            {update.isPending ? text.saving : text.save}
          </Button>
        </DialogFooter>
        <AvatarCropperDialog
          src={cropping?.src ?? null}
          file={cropping?.file ?? null}
          onCancel={endCrop}
          onCropped={(file) => {
            endCrop();
            upload(file);
          }}
        />
      </DialogContent>
    </Dialog>
  );
}
