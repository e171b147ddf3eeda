// The two-step server wizard: find an organisation by its host name, then sign in to it. The
// server setup page and the add-server dialog both use it.
import { useSetAtom } from 'jotai';
import { useMemo, useRef, type KeyboardEvent } from 'react';
import { PasswordLoginForm } from '../auth-pages/PasswordLoginForm';
import type { RuntimeConfig } from '../contracts/runtime-config';
import { Button } from '../kit/button';
import { DialogDescription, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { useWizard, WizardProvider } from '../kit/wizard/wizard-provider';
import { WizardBody } from '../kit/wizard/wizard-body';
import type { WizardStep } from '../kit/wizard/wizard-steps';
import { serverLoginPreparedAtom } from '../organizations/state';
import { NETWORK_ERROR_MESSAGE, TIMEOUT_ERROR_MESSAGE } from '../contracts/messages';
import { discoverRuntimeConfigResult, type DiscoveryFailure } from '../runtime/discovery';
import { organizationLogoUrl } from '../runtime/runtime-config';
import { normalizeTenantDomain } from '../runtime/tenant-domain';
import { useAuth } from '../session/auth-context';
import { orgScreenMessages as text, SERVER_CONFIG_MISSING } from './messages';
import { finishServerLogin, prepareServerLogin, rollbackServerLogin, type ServerLoginSnapshot } from './server-login';

export type ServerWizardData = {
  host: string;
  domain: string | null;
  config: RuntimeConfig | null;
  error: string | null;
  lookingUp: boolean;
};

const INITIAL_DATA: ServerWizardData = { host: '', domain: null, config: null, error: null, lookingUp: false };

export type LookupResult = { domain: string; config: RuntimeConfig } | { error: string };

const DISCOVERY_FAILURE_TEXT: Record<DiscoveryFailure, string> = {
  'not-found': text.noConfiguration,
  unreachable: NETWORK_ERROR_MESSAGE,
  timeout: TIMEOUT_ERROR_MESSAGE,
};

// Normalise, then discover; every failure is a text for the host field.
export async function lookUpServer(input: string, discover = discoverRuntimeConfigResult): Promise<LookupResult> {
  const domain = normalizeTenantDomain(input);
  if (domain === null) return { error: text.invalidHost };
  try {
    const result = await discover(domain);
    return 'config' in result ? { domain, config: result.config } : { error: DISCOVERY_FAILURE_TEXT[result.failure] };
  } catch {
    return { error: text.lookupFailed };
  }
}

function HostStep() {
  const { data, setData, next } = useWizard<ServerWizardData>();
  const run = async () => {
    if (data.lookingUp || data.host.trim() === '') return;
    setData({ lookingUp: true, error: null });
    const result = await lookUpServer(data.host);
    if ('error' in result) setData({ lookingUp: false, error: result.error });
    else {
      setData({ lookingUp: false, domain: result.domain, config: result.config });
      next();
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void run();
    }
  };
  return (
    <div className="flex flex-col gap-4">
      <div className="grid gap-2">
        <Label htmlFor="server-host">{text.hostLabel}</Label>
        <Input
          id="server-host"
          dir="ltr"
          type="text"
          inputMode="url"
          autoComplete="url"
          placeholder={text.hostPlaceholder}
          value={data.host}
          aria-invalid={data.error !== null}
          aria-describedby={data.error ? 'server-host-error' : undefined}
          onChange={(event) => setData({ host: event.target.value, error: null })}
          onKeyDown={onKeyDown}
        />
        {data.error && (
          <p id="server-host-error" role="alert" className="text-sm text-destructive">
            {data.error}
          </p>
        )}
      </div>
      <Button type="button" className="w-full" loading={data.lookingUp} disabled={data.lookingUp || data.host.trim() === ''} onClick={() => void run()}>
        {text.checkHost}
      </Button>
    </div>
  );
}

export interface ServerWizardProps {
  title: string;
  inDialog?: boolean;
  onFinished: () => void | Promise<void>;
  // The dialog learns of a prepared sign-in, to roll it back when it is closed.
  onPrepared?: (snapshot: ServerLoginSnapshot | null) => void;
}

function LoginStep({ onFinished, onPrepared }: Pick<ServerWizardProps, 'onFinished' | 'onPrepared'>) {
  const { data } = useWizard<ServerWizardData>();
  const { clearAuthState } = useAuth();
  const setPrepared = useSetAtom(serverLoginPreparedAtom);
  const snapshot = useRef<ServerLoginSnapshot | null>(null);

  const before = async () => {
    if (!data.domain || !data.config) throw new Error(SERVER_CONFIG_MISSING);
    setPrepared(true);
    try {
      clearAuthState();
      snapshot.current = prepareServerLogin(data.domain, data.config);
      onPrepared?.(snapshot.current);
    } catch (error) {
      setPrepared(false);
      throw error;
    }
  };
  const rollback = async () => {
    setPrepared(false);
    const taken = snapshot.current;
    snapshot.current = null;
    onPrepared?.(null);
    if (!taken) return;
    await rollbackServerLogin(taken);
    if (taken.hadActiveSession) window.location.reload();
  };
  const success = async () => {
    setPrepared(false);
    const taken = snapshot.current;
    snapshot.current = null;
    onPrepared?.(null);
    // Ending the superseded session is not the person's wait: the sign-in went through.
    if (taken && data.config) void finishServerLogin(taken, data.config.apiBaseUrl);
    await onFinished();
  };

  return (
    <PasswordLoginForm
      embedded
      showSuccessToast={false}
      onBeforeLogin={before}
      onLoginPrepareRollback={rollback}
      onSuccess={success}
      {...(data.config ? { serverTitle: data.config.appEnvTitle, serverLogoUrl: organizationLogoUrl(data.config) } : {})}
      {...(data.domain ? { serverDomain: data.domain } : {})}
    />
  );
}

function WizardHeader({ title, inDialog }: { title: string; inDialog: boolean }) {
  const { step } = useWizard<ServerWizardData>();
  const line = step === 0 ? text.hostStepLine : text.loginStepLine;
  if (inDialog) {
    return (
      <div className="flex flex-col gap-1 text-center">
        <DialogTitle>{title}</DialogTitle>
        <DialogDescription>{line}</DialogDescription>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-1 text-center">
      <h1 className="text-2xl font-bold">{title}</h1>
      <p className="text-sm text-muted-foreground">{line}</p>
    </div>
  );
}

export function ServerWizard({ title, inDialog = false, onFinished, onPrepared }: ServerWizardProps) {
  const steps = useMemo<WizardStep<ServerWizardData>[]>(
    () => [
      { id: 'host', label: text.hostStep, hideFooter: true, render: () => <HostStep /> },
      {
        id: 'login',
        label: text.loginStep,
        hideFooter: true,
        render: () => <LoginStep onFinished={onFinished} {...(onPrepared ? { onPrepared } : {})} />,
      },
    ],
    [onFinished, onPrepared],
  );
  return (
    <WizardProvider steps={steps} initialData={INITIAL_DATA}>
      <WizardBody hideStepper header={<WizardHeader title={title} inDialog={inDialog} />} onSubmit={() => undefined} />
    </WizardProvider>
  );
}
