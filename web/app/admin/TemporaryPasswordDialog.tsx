// Setting a temporary password for a person: their sessions end and they choose a new one at
// the next sign-in.
import { zodResolver } from '@hookform/resolvers/zod';
import { useEffect } from 'react';
import { useForm } from 'react-hook-form';
import type { AdministeredUser } from '../contracts/admin';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Form } from '../kit/form';
import { toast } from '../kit/toast/toaster';
import { personDisplayName } from '../people/picker-options';
import { useSetAdminUserPassword } from './admin-mutations';
import { adminMessages as text } from './messages';
import { GeneratedPasswordField } from './GeneratedPasswordField';
import { temporaryPasswordFormSchema } from './user-form';

export function TemporaryPasswordDialog({ user, onClose }: { user: AdministeredUser | null; onClose: () => void }) {
  const form = useForm<{ password: string }>({ resolver: zodResolver(temporaryPasswordFormSchema), defaultValues: { password: '' } });
  const setPassword = useSetAdminUserPassword();
  const sending = setPassword.isPending;
  const { reset } = form;
  useEffect(() => {
    if (user) reset({ password: '' });
  }, [user, reset]);

  const submit = form.handleSubmit(async ({ password }) => {
    if (!user) return;
    try {
      await setPassword.mutateAsync({ userId: user.id, data: { password } });
      toast.success(text.passwordChanged);
      onClose();
    } catch {
      // Reported by the mutation.
    }
  });


  return (
    <Dialog open={user !== null} onOpenChange={(open) => !open && !sending && onClose()}>
      <DialogContent dir="rtl" className="sm:max-w-[500px]">
        <DialogHeader>
          <DialogTitle>{text.passwordTitle}</DialogTitle>
          <DialogDescription>{text.passwordDescription(personDisplayName(user?.fullName))}</DialogDescription>
        </DialogHeader>
        <p role="note" className="rounded-md bg-amber-500/10 p-3 text-sm text-amber-700 dark:text-amber-400">
          {text.passwordNote}
        </p>
        <Form {...form}>
          <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4" noValidate>
            <GeneratedPasswordField control={form.control} name="password" label={text.fieldTemporaryPassword} setValue={form.setValue} email={() => user?.email ?? ''} missingEmailText={text.userHasNoEmail} />
            <DialogFooter>
              <Button type="button" variant="outline" disabled={sending} onClick={onClose}>
                {text.cancel}
              </Button>
              <Button type="submit" disabled={sending}>
                {sending ? text.saving : text.changePassword}
              </Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
