// The page a person must pass before anything else when the service demands a new password.
import { zodResolver } from '@hookform/resolvers/zod';
import { useState } from 'react';
import { useForm } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { apiErrorMessage } from '../api/api-errors';
import { Button } from '../kit/button';
import { Form } from '../kit/form';
import { toast } from '../kit/toast/toaster';
import { useAuth } from '../session/auth-context';
import { changePassword } from '../session/auth-endpoints';
import { PANEL_PATH, SIGN_IN_PATH } from '../session/auth-guard';
import { AuthEntrance } from './AuthEntrance';
import { TextFormField } from './form-parts';
import { authMessages as text } from './messages';
import { markServiceFieldErrors, serviceFailureText } from './service-field-errors';
import { changePasswordSchema, type ChangePasswordValues } from './validation';

export default function ChangePasswordRequiredPage() {
  const { refreshProfile, logout } = useAuth();
  const navigate = useNavigate();
  const [action, setAction] = useState<'change' | 'sign-out' | null>(null);
  const form = useForm<ChangePasswordValues>({
    resolver: zodResolver(changePasswordSchema),
    defaultValues: { currentPassword: '', newPassword: '', repeatPassword: '' },
  });
  const busy = action !== null;

  const submit = form.handleSubmit(async ({ currentPassword, newPassword }) => {
    setAction('change');
    try {
      await changePassword.request({ currentPassword, newPassword });
      await refreshProfile();
      toast.success(text.changed);
      await navigate(PANEL_PATH, { replace: true });
    } catch (error) {
      const marked = markServiceFieldErrors(form.setError, error, {
        currentPassword: text.currentWrong,
        newPassword: text.newRejected,
      });
      toast.error(serviceFailureText(error, marked));
    } finally {
      setAction(null);
    }
  });

  const signOut = async () => {
    setAction('sign-out');
    try {
      await logout();
      await navigate(SIGN_IN_PATH, { replace: true });
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      setAction(null);
    }
  };

  return (
    <Form {...form}>
      <form dir="rtl" onSubmit={(event) => void submit(event)} className="flex flex-col gap-5" noValidate>
        <AuthEntrance delayMs={0} className="flex flex-col items-center gap-2 text-center">
          <h1 className="text-2xl font-bold">{text.changeTitle}</h1>
          <p className="text-sm text-muted-foreground">{text.changeLine}</p>
        </AuthEntrance>
        <AuthEntrance delayMs={100}>
          <TextFormField control={form.control} name="currentPassword" label={text.currentPassword} type="password" autoComplete="current-password" disabled={busy} />
        </AuthEntrance>
        <AuthEntrance delayMs={200}>
          <TextFormField control={form.control} name="newPassword" label={text.newPassword} type="password" autoComplete="new-password" disabled={busy} />
        </AuthEntrance>
        <AuthEntrance delayMs={300}>
          <TextFormField control={form.control} name="repeatPassword" label={text.repeatPassword} type="password" autoComplete="new-password" disabled={busy} />
        </AuthEntrance>
        <AuthEntrance delayMs={400}>
          <Button type="submit" className="w-full" disabled={busy}>
            {action === 'change' ? text.changing : text.changeSubmit}
          </Button>
        </AuthEntrance>
        <AuthEntrance delayMs={500}>
          <Button type="button" variant="outline" className="w-full" disabled={busy} onClick={() => void signOut()}>
            {action === 'sign-out' ? text.signingOut : text.signOut}
          </Button>
        </AuthEntrance>
      </form>
    </Form>
  );
}
