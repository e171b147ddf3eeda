// Setting a temporary password for a person: their sessions end and they choose a new one at
// the next sign-in.
import { zodResolver } from '@hookform/resolvers/zod';
import { useEffect } from 'react';
import { useForm } from 'react-hook-form';
import type { AdministeredUser } from '../contracts/admin';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { Input } from '../kit/input';
import { toast } from '../kit/toast/toaster';
import { personDisplayName } from '../people/picker-options';
import { useSetAdminUserPassword } from './admin-mutations';
import { adminMessages as text } from './messages';
import { generateAndCopyPassword } from './password-generation';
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

  const generate = () =>
    generateAndCopyPassword(user?.email ?? '', (password) => form.setValue('password', password, { shouldValidate: true }), text.userHasNoEmail);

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
            <FormField
              control={form.control}
              name="password"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>{text.fieldTemporaryPassword}</FormLabel>
                  <div className="flex gap-2">
                    <FormControl>
                      <Input dir="ltr" className="font-mono" autoComplete="off" placeholder={text.passwordPlaceholder} {...field} />
                    </FormControl>
                    <Button type="button" variant="outline" onClick={() => void generate()}>
                      {text.generatePassword}
                    </Button>
                  </div>
                  <FormDescription>{text.generateHint}</FormDescription>
                  <FormMessage />
                </FormItem>
              )}
            />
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
