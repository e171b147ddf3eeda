// Sign-in with user name and password: the page "/auth/login/psw" and, embedded, the sign-in
// step of the add-server wizard. The add-server wizard hands in the hooks that prepare the new
// organisation before the sign-in and roll it back when the sign-in fails.
import { zodResolver } from '@hookform/resolvers/zod';
import { IconBrandGoogle, IconHelpCircle, IconServer2, IconUserShield } from '@tabler/icons-react';
import { useState } from 'react';
import { useForm } from 'react-hook-form';
import { Link, useNavigate } from 'react-router';
import { Button } from '../kit/button';
import { FieldSeparator } from '../kit/field';
import { Form } from '../kit/form';
import { toast } from '../kit/toast/toaster';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { DeleteServerButton } from '../organization-screens/DeleteServerButton';
import { OrganizationAvatar } from '../organization-screens/OrganizationAvatar';
import { OrganizationChips } from '../organization-screens/OrganizationChips';
import { isDesktopHost } from '../runtime/environment';
import { useAuth } from '../session/auth-context';
import { PANEL_PATH } from '../session/auth-guard';
import { useAddServerRoad } from './add-server-road';
import { AuthEntrance } from './AuthEntrance';
import { RootError, TextFormField } from './form-parts';
import { authMessages as text } from './messages';
import { dismissSignInFailures, showSignInFailure } from './sign-in-toasts';
import { failureText, passwordLoginSchema, type PasswordLoginValues } from './validation';

export interface PasswordLoginFormProps {
  embedded?: boolean;
  onBeforeLogin?: () => Promise<void>;
  onLoginPrepareRollback?: () => Promise<void> | void;
  onSuccess?: () => Promise<void> | void;
  showSuccessToast?: boolean;
  serverTitle?: string;
  serverDomain?: string;
  serverLogoUrl?: string;
}

const STAGGER_MS = [0, 100, 200, 250, 400, 500, 600] as const;
const providerIcons = { google: IconBrandGoogle, ldap: IconUserShield, vandrel: IconServer2 } as const;

export function PasswordLoginForm({
  embedded = false,
  onBeforeLogin,
  onLoginPrepareRollback,
  onSuccess,
  showSuccessToast = !embedded,
  serverTitle,
  serverDomain,
  serverLogoUrl,
}: PasswordLoginFormProps) {
  const { login } = useAuth();
  const navigate = useNavigate();
  const addServer = useAddServerRoad();
  const [submitting, setSubmitting] = useState(false);
  const form = useForm<PasswordLoginValues>({
    resolver: zodResolver(passwordLoginSchema),
    defaultValues: { userName: '', password: '' },
  });
  const delay = (index: number) => (embedded ? 0 : STAGGER_MS[index]);
  const desktop = isDesktopHost();
  const busy = submitting || addServer.busy;

  const submit = form.handleSubmit(async ({ userName, password }) => {
    form.clearErrors('root');
    setSubmitting(true);
    let prepared = false;
    try {
      if (onBeforeLogin) {
        await onBeforeLogin();
        prepared = true;
      }
      await login(userName, password);
      dismissSignInFailures();
      if (showSuccessToast) toast.success(text.signedIn);
      if (onSuccess) await onSuccess();
      else await navigate(PANEL_PATH);
    } catch (error) {
      if (prepared && onLoginPrepareRollback) await onLoginPrepareRollback();
      const message = failureText(error, text.signInFailed);
      form.setError('root', { message });
      showSignInFailure(message);
    } finally {
      setSubmitting(false);
    }
  });

  return (
    <Form {...form}>
      <form dir="rtl" autoComplete="on" onSubmit={(event) => void submit(event)} className="flex flex-col gap-5" noValidate>
        <AuthEntrance delayMs={delay(0)} className="flex flex-col items-center gap-3 text-center">
          {embedded && serverTitle && serverDomain && (
            <div className="flex items-center gap-2 rounded-full border px-3 py-1" data-slot="server-pill">
              <OrganizationAvatar title={serverTitle} logoUrl={serverLogoUrl} className="size-6" />
              <span className="text-sm font-medium">{serverTitle}</span>
              <span dir="ltr" className="text-xs text-muted-foreground">
                {serverDomain}
              </span>
            </div>
          )}
          {desktop && !embedded && <OrganizationChips onAddServer={addServer.start} disabled={busy} />}
          {embedded ? <p className="text-sm text-muted-foreground">{text.embeddedLine}</p> : <h1 className="text-2xl font-bold">{text.signInTitle}</h1>}
        </AuthEntrance>
        <AuthEntrance delayMs={delay(1)}>
          <TextFormField
            control={form.control}
            name="userName"
            label={text.userName}
            type="text"
            inputMode="email"
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            autoComplete="username"
            placeholder={text.userNamePlaceholder}
            labelExtra={
              <Tooltip>
                <TooltipTrigger asChild>
                  <button type="button" aria-label={text.userNameHelp} className="text-muted-foreground">
                    <IconHelpCircle className="size-4" aria-hidden="true" />
                  </button>
                </TooltipTrigger>
                <TooltipContent>{text.userNameHelpText}</TooltipContent>
              </Tooltip>
            }
          />
        </AuthEntrance>
        <AuthEntrance delayMs={delay(2)}>
          <TextFormField control={form.control} name="password" label={text.password} type="password" autoComplete="current-password" />
        </AuthEntrance>
        <AuthEntrance delayMs={delay(3)} className="flex flex-col gap-2">
          <RootError message={form.formState.errors.root?.message} />
          <Button type="submit" className="w-full" loading={submitting} disabled={busy}>
            {text.submit}
          </Button>
        </AuthEntrance>
        <AuthEntrance delayMs={delay(4)} className="flex flex-col gap-3">
          <FieldSeparator>{text.orContinue}</FieldSeparator>
          <div className="flex justify-center gap-2">
            {text.providers.map((provider) => {
              const ProviderIcon = providerIcons[provider.key];
              return (
                <Tooltip key={provider.key}>
                  <TooltipTrigger asChild>
                    <Button type="button" variant="outline" size="icon" aria-label={provider.label} disabled={submitting} onClick={() => toast.info(provider.notice)}>
                      <ProviderIcon aria-hidden="true" />
                    </Button>
                  </TooltipTrigger>
                  <TooltipContent>{provider.label}</TooltipContent>
                </Tooltip>
              );
            })}
          </div>
        </AuthEntrance>
        {!embedded && (
          <AuthEntrance delayMs={delay(5)} className="flex flex-col items-center gap-2 text-sm">
            <Link to="/auth/login/otp" className="text-primary underline-offset-4 hover:underline">
              {text.otpLink}
            </Link>
            <DeleteServerButton disabled={busy} />
          </AuthEntrance>
        )}
      </form>
    </Form>
  );
}
