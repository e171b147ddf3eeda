// Personal information and the avatar. A chosen picture is cropped, shown and uploaded at once,
// but the profile names it only once the form is saved; the picture it named before is removed
// from storage only after that save, so a profile never points at a removed picture.
import { zodResolver } from '@hookform/resolvers/zod';
import { IconCamera } from '@tabler/icons-react';
import { Loader2Icon } from 'lucide-react';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { useForm } from 'react-hook-form';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { Button } from '../kit/button';
import { Form } from '../kit/form';
import { toast } from '../kit/toast/toaster';
import { useAuth } from '../session/auth-context';
import type { Profile } from '../contracts/auth';
import { AvatarCropperDialog } from './AvatarCropperDialog';
import { deleteAvatar, uploadUserAvatar } from './avatar-storage';
import { profileMessages as text } from './messages';
import { TextFormField } from '../auth-pages/form-parts';
import { avatarFileProblem, profileFormSchema, type ProfileFormValues } from './validation';

const formValues = (profile: Profile | null): ProfileFormValues => ({
  fullName: profile?.fullName ?? '',
  email: profile?.email ?? '',
  phone: profile?.phone ?? '',
  unit: profile?.unit ?? '',
  avatarUrl: profile?.avatarUrl ?? '',
});

const orNull = (value: string | undefined) => (value?.trim() ? value.trim() : null);
const isStoredPicture = (address: string | null | undefined): address is string => Boolean(address?.startsWith('http'));

async function removeQuietly(address: string | null | undefined): Promise<void> {
  if (!isStoredPicture(address)) return;
  const removed = await deleteAvatar(address);
  if (!removed.ok) console.warn('Could not delete old avatar:', removed.message);
}

export function PersonalInfoTab() {
  const { profile, updateProfile } = useAuth();
  const form = useForm<ProfileFormValues>({ resolver: zodResolver(profileFormSchema), defaultValues: formValues(profile) });
  const [preview, setPreview] = useState<string | null>(profile?.avatarUrl ?? null);
  const [cropping, setCropping] = useState<{ src: string; file: File } | null>(null);
  const [uploading, setUploading] = useState(false);
  const [saving, setSaving] = useState(false);
  const busy = uploading || saving;
  const fileInput = useRef<HTMLInputElement>(null);
  // An uploaded picture the profile does not name yet.
  const unsaved = useRef<string | null>(null);

  const { id, fullName, email, avatarUrl, phone, unit } = profile ?? {};
  useEffect(() => {
    form.reset(formValues(profile));
    setPreview(profile?.avatarUrl ?? null);
    // The form follows these members of the profile, not the object's identity.
  }, [id, fullName, email, avatarUrl, phone, unit]);

  useEffect(() => () => void (cropping && URL.revokeObjectURL(cropping.src)), [cropping]);
  // Leaving the page without saving leaves no picture behind in storage.
  useEffect(() => () => void removeQuietly(unsaved.current), []);

  function choose(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const problem = avatarFileProblem(file);
    if (problem) {
      toast.error(problem);
      return;
    }
    setCropping({ src: URL.createObjectURL(file), file });
  }

  async function upload(file: File) {
    setCropping(null);
    const shown = URL.createObjectURL(file);
    setPreview(shown);
    if (!profile?.id) {
      toast.error(text.noProfile);
      return;
    }
    setUploading(true);
    const result = await uploadUserAvatar(file);
    setUploading(false);
    URL.revokeObjectURL(shown);
    if (!result.ok) {
      console.error('Avatar upload error:', result.message);
      toast.error(result.message || text.avatarUploadFailed);
      setPreview(form.getValues('avatarUrl') || profile.avatarUrl || null);
      return;
    }
    const replaced = unsaved.current;
    unsaved.current = result.url;
    form.setValue('avatarUrl', result.url, { shouldDirty: true });
    setPreview(result.url);
    toast.success(text.avatarUploaded);
    await removeQuietly(replaced);
  }

  const save = form.handleSubmit(async (values) => {
    const before = profile?.avatarUrl ?? null;
    const next = orNull(values.avatarUrl);
    setSaving(true);
    try {
      await updateProfile({ fullName: values.fullName.trim(), avatarUrl: next, phone: orNull(values.phone), unit: orNull(values.unit) });
      toast.success(text.profileSaved);
      unsaved.current = null;
      if (before !== next) await removeQuietly(before);
    } catch (error) {
      console.error(text.profileSaveFailed, error instanceof Error ? error.name : 'unknown');
      toast.error(text.profileSaveFailed);
    } finally {
      setSaving(false);
    }
  });

  async function reset() {
    const dropped = unsaved.current;
    unsaved.current = null;
    form.reset(formValues(profile));
    setPreview(profile?.avatarUrl ?? null);
    toast.info(text.resetDone);
    await removeQuietly(dropped);
  }

  const name = form.watch('fullName');
  return (
    <Form {...form}>
      <form onSubmit={(event) => void save(event)} className="flex max-w-2xl flex-col gap-6 p-4 md:p-6" noValidate>
        <section className="flex flex-col gap-3">
          <h2 className="font-semibold">{text.avatarHeading}</h2>
          <p className="text-sm text-muted-foreground">{text.avatarLine}</p>
          <div className="flex items-center gap-4">
            <div className="relative">
              <EntityAvatar seed={profile?.id || name || text.unnamed} src={preview} alt={name || text.unnamed} presenceMode="hidden" className="size-24" />
              <Button
                type="button"
                size="icon-sm"
                variant="secondary"
                className="absolute -bottom-1 -start-1 rounded-full"
                aria-label={text.avatarCamera}
                disabled={busy}
                onClick={() => fileInput.current?.click()}
              >
                <IconCamera aria-hidden />
              </Button>
            </div>
            <div className="flex flex-col gap-1">
              <Button type="button" variant="outline" disabled={busy} onClick={() => fileInput.current?.click()}>
                {text.avatarChange}
              </Button>
              <span className="text-xs text-muted-foreground">{text.avatarHint}</span>
            </div>
            <input ref={fileInput} type="file" accept="image/*" className="hidden" data-testid="avatar-file" onChange={choose} />
          </div>
        </section>
        <fieldset disabled={busy} className="flex flex-col gap-4">
          <TextFormField dir="rtl" control={form.control} name="fullName" label={text.fullNameLabel} placeholder={text.fullNamePlaceholder} description={text.fullNameDescription} />
          <TextFormField dir="rtl" control={form.control} name="unit" label={text.unitLabel} placeholder={text.unitPlaceholder} description={text.unitDescription} />
          <TextFormField control={form.control} name="email" label={text.emailLabel} placeholder={text.emailPlaceholder} description={text.emailDescription} dir="ltr" disabled />
          <TextFormField control={form.control} name="phone" label={text.phoneLabel} placeholder={text.phonePlaceholder} description={text.phoneDescription} dir="ltr" disabled />
        </fieldset>
        <div className="flex gap-2">
          <Button type="submit" disabled={busy}>
            {saving && <Loader2Icon className="animate-spin" aria-hidden />}
            {saving ? text.saving : text.save}
          </Button>
          <Button type="button" variant="outline" disabled={busy} onClick={() => void reset()}>
            {text.reset}
          </Button>
        </div>
      </form>
      <AvatarCropperDialog
        src={cropping?.src ?? null}
        file={cropping?.file ?? null}
        onCancel={() => setCropping(null)}
        onCropped={(file) => void upload(file)}
      />
    </Form>
  );
}
