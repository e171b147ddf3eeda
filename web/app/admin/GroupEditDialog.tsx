// Editing a group's name, description and picture. A newly picked picture is uploaded first;
// the group then names the uploaded address, none when the picture was removed.
import { zodResolver } from '@hookform/resolvers/zod';
import { useEffect, useRef, useState } from 'react';
import { useForm } from 'react-hook-form';
import { z } from 'zod';
import { TextFormField } from '../auth-pages/form-parts';
import { EntityAvatar } from '../avatars/EntityAvatar';
import type { Group } from '../contracts/people';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Form, FormControl, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { Label } from '../kit/label';
import { Textarea } from '../kit/textarea';
import { toast } from '../kit/toast/toaster';
import { uploadGroupAvatar } from '../profile/avatar-storage';
import { useUpdateGroup } from './admin-mutations';
import { adminMessages as text } from './messages';

export const GROUP_AVATAR_MAX_BYTES = 5_242_880;

const groupFormSchema = z.object({ name: z.string().trim().min(2, text.groupNameTooShort), description: z.string() });
type GroupFormValues = z.input<typeof groupFormSchema>;

// Why a picked file cannot be the group's picture, or null when it can.
export function groupPictureRefusal(file: File): string | null {
  if (!file.type.startsWith('image/')) return text.notAnImage;
  if (file.size > GROUP_AVATAR_MAX_BYTES) return text.imageTooLarge;
  return null;
}

type Picture = { kind: 'current' } | { kind: 'removed' } | { kind: 'picked'; file: File; preview: string };

export function GroupEditDialog({ group, onClose }: { group: Group | null; onClose: () => void }) {
  const form = useForm<GroupFormValues>({ resolver: zodResolver(groupFormSchema), defaultValues: { name: '', description: '' } });
  const update = useUpdateGroup();
  const [picture, setPicture] = useState<Picture>({ kind: 'current' });
  const [uploading, setUploading] = useState(false);
  const fileInput = useRef<HTMLInputElement | null>(null);
  const sending = uploading || update.isPending;
  const { reset } = form;

  useEffect(() => {
    if (!group) return;
    reset({ name: group.name, description: group.description ?? '' });
    setPicture({ kind: 'current' });
  }, [group, reset]);
  useEffect(() => () => void (picture.kind === 'picked' && URL.revokeObjectURL(picture.preview)), [picture]);

  const shownPicture = picture.kind === 'picked' ? picture.preview : picture.kind === 'current' ? group?.avatarUrl ?? null : null;

  const pick = (file: File | undefined) => {
    if (!file) return;
    const refusal = groupPictureRefusal(file);
    if (refusal) {
      toast.error(refusal);
      return;
    }
    setPicture({ kind: 'picked', file, preview: URL.createObjectURL(file) });
  };

  const submit = form.handleSubmit(async ({ name, description }) => {
    if (!group) return;
    let avatarUrl = picture.kind === 'removed' ? null : group.avatarUrl;
    if (picture.kind === 'picked') {
      setUploading(true);
      const uploaded = await uploadGroupAvatar(picture.file, group.id);
      setUploading(false);
      if (!uploaded.ok) {
        toast.error(uploaded.message || text.avatarUploadFailed);
        return;
      }
      avatarUrl = uploaded.url;
    }
    try {
      await update.mutateAsync({ groupId: group.id, data: { name: name.trim(), description: description.trim() || null, avatarUrl } });
      toast.success(text.groupUpdated);
      onClose();
    } catch {
      // Reported by the mutation.
    }
  });

  return (
    <Dialog open={group !== null} onOpenChange={(open) => !open && !sending && onClose()}>
      <DialogContent dir="rtl" className="sm:max-w-[600px]">
        <DialogHeader>
          <DialogTitle>{text.editGroupTitle}</DialogTitle>
          <DialogDescription>{text.editGroupDescription}</DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4" noValidate>
            <TextFormField control={form.control} name="name" label={text.groupNameLabel} dir="auto" />
            <FormField
              control={form.control}
              name="description"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>{text.fieldDescription}</FormLabel>
                  <FormControl>
                    <Textarea rows={3} dir="auto" placeholder={text.descriptionPlaceholder} {...field} />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <div className="flex flex-col gap-2">
              <Label htmlFor="group-avatar-upload">{text.fieldGroupAvatar}</Label>
              <div className="flex items-center gap-3">
                {group && <EntityAvatar seed={group.id} variant="bauhaus" src={shownPicture} presenceMode="hidden" className="size-20" />}
                <div className="flex flex-col gap-2">
                  <div className="flex gap-2">
                    <Button type="button" variant="outline" size="sm" onClick={() => fileInput.current?.click()}>
                      {text.uploadAvatar}
                    </Button>
                    {shownPicture && (
                      <Button type="button" variant="ghost" size="sm" onClick={() => setPicture({ kind: 'removed' })}>
                        {text.removeAvatar}
                      </Button>
                    )}
                  </div>
                  <p className="text-xs text-muted-foreground">{text.groupAvatarHint}</p>
                </div>
                <input
                  ref={fileInput}
                  id="group-avatar-upload"
                  type="file"
                  accept="image/*"
                  className="sr-only"
                  onChange={(event) => {
                    pick(event.currentTarget.files?.[0]);
                    event.currentTarget.value = '';
                  }}
                />
              </div>
            </div>
            <DialogFooter>
              <Button type="button" variant="outline" disabled={sending} onClick={onClose}>
                {text.cancel}
              </Button>
              <Button type="submit" disabled={sending}>
                {uploading ? text.uploadingAvatar : sending ? text.saving : text.saveChanges}
              </Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
