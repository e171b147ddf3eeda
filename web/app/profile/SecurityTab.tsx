// Security: the two-factor section and the password change. The service has no two-factor
// enrolment, so the section keeps its place and says it is not available rather than pretending
// that a method is on.
import { zodResolver } from '@hookform/resolvers/zod';
import { IconLock, IconShieldLock } from '@tabler/icons-react';
import { useEffect, useState } from 'react';
import { useForm } from 'react-hook-form';
import { apiErrorCode, apiErrorMessage, apiErrorStatus } from '../api/api-errors';
import { Button } from '../kit/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '../kit/card';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Form } from '../kit/form';
import { Switch } from '../kit/switch';
import { toast } from '../kit/toast/toaster';
import { changePassword } from '../session/auth-endpoints';
import { profileMessages as text } from './messages';
import { TextFormField } from '../auth-pages/form-parts';
import { passwordFormSchema, type PasswordFormValues } from './validation';

function TwoFactorMethod({ id, label, line }: { id: string; label: string; line: string }) {
  return (
    <div className="flex items-start justify-between gap-4 rounded-lg border p-3">
      <label htmlFor={id} className="flex flex-col gap-1">
        <span className="text-sm font-medium">{label}</span>
        <span className="text-xs text-muted-foreground">{line}</span>
      </label>
      <Switch id={id} checked={false} disabled />
    </div>
  );
}

function TwoFactorSection() {
  return (
    <Card>
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <IconShieldLock className="size-5" aria-hidden />
          {text.twoFactorTitle}
        </CardTitle>
        <CardDescription>{text.twoFactorDescription}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        <TwoFactorMethod id="two-factor-mobile" label={text.twoFactorMobile} line={text.twoFactorMobileLine} />
        <TwoFactorMethod id="two-factor-email" label={text.twoFactorEmail} line={text.twoFactorEmailLine} />
        <p className="text-sm text-muted-foreground" role="note">
          {text.twoFactorUnavailable}
        </p>
      </CardContent>
    </Card>
  );
}

const EMPTY_PASSWORDS: PasswordFormValues = { currentPassword: '', newPassword: '', confirmPassword: '' };

function PasswordChangeDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const form = useForm<PasswordFormValues>({ resolver: zodResolver(passwordFormSchema), defaultValues: EMPTY_PASSWORDS });
  const [sending, setSending] = useState(false);
  const { reset } = form;
  useEffect(() => {
    if (open) reset(EMPTY_PASSWORDS);
  }, [open, reset]);

  const submit = form.handleSubmit(async ({ currentPassword, newPassword }) => {
    setSending(true);
    try {
      await changePassword.request({ currentPassword, newPassword });
      toast.success(text.passwordChanged);
      form.reset(EMPTY_PASSWORDS);
      onOpenChange(false);
    } catch (error) {
      // The request holds both passwords: only its outcome is logged.
      console.error('Password change failed:', { status: apiErrorStatus(error), code: apiErrorCode(error) });
      toast.error(apiErrorMessage(error));
    } finally {
      setSending(false);
    }
  });

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !sending && onOpenChange(next)}
    >
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{text.passwordTitle}</DialogTitle>
          <DialogDescription>{text.passwordDialogLine}</DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4" noValidate>
            <TextFormField control={form.control} name="currentPassword" label={text.currentPassword} type="password" autoComplete="current-password" dir="ltr" />
            <TextFormField control={form.control} name="newPassword" label={text.newPassword} description={text.newPasswordHint} type="password" autoComplete="new-password" dir="ltr" />
            <TextFormField control={form.control} name="confirmPassword" label={text.confirmPassword} description={text.confirmPasswordHint} type="password" autoComplete="new-password" dir="ltr" />
            <DialogFooter>
              <Button type="button" variant="outline" disabled={sending} onClick={() => onOpenChange(false)}>
                {text.passwordCancel}
              </Button>
              <Button type="submit" disabled={sending}>
                {sending ? text.passwordSubmitting : text.passwordSubmit}
              </Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}

export function SecurityTab() {
  const [open, setOpen] = useState(false);
  return (
    <div className="flex max-w-2xl flex-col gap-6 p-4 md:p-6">
      <TwoFactorSection />
      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <IconLock className="size-5" aria-hidden />
            {text.passwordTitle}
          </CardTitle>
          <CardDescription>{text.passwordCardLine}</CardDescription>
        </CardHeader>
        <CardContent>
          <Button variant="outline" onClick={() => setOpen(true)}>
            {text.passwordTitle}
          </Button>
        </CardContent>
      </Card>
      <PasswordChangeDialog open={open} onOpenChange={setOpen} />
    </div>
  );
}
