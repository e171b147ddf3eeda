// Sign-in with a code sent to a mobile number: the phone step, then the code step with its
// 60-second countdown. The number and the code's expiry survive a reload while the code is valid.
import { zodResolver } from '@hookform/resolvers/zod';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useForm } from 'react-hook-form';
import { Link, useNavigate } from 'react-router';
import { Button } from '../kit/button';
import { FieldSeparator } from '../kit/field';
import { Form, FormControl, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { toast } from '../kit/toast/toaster';
import { DeleteServerButton } from '../organization-screens/DeleteServerButton';
import { OrganizationChips } from '../organization-screens/OrganizationChips';
import { isDesktopHost } from '../runtime/environment';
import { useAuth } from '../session/auth-context';
import { PANEL_PATH } from '../session/auth-guard';
import { useAddServerRoad } from './add-server-road';
import { AuthEntrance } from './AuthEntrance';
import { RootError, TextFormField } from './form-parts';
import { authMessages as text } from './messages';
import { dismissSignInFailures, showSignInFailure } from './sign-in-toasts';
import { OtpCodeField } from './OtpCodeField';
import { clearOtpState, hasExpired, restoreOtpState, storeOtpState } from './otp-state';
import { failureText, OTP_CODE_LENGTH, otpCodeSchema, otpPhoneSchema, type OtpCodeValues, type OtpPhoneValues } from './validation';

export const RESEND_SECONDS = 60;
const STAGGER_MS = [0, 100, 200, 300, 400] as const;

interface CodeStep {
  phone: string;
  expiresAt: string;
}

export default function OtpLoginPage() {
  const { sendOTP, verifyOTP, loadingLogin } = useAuth();
  const navigate = useNavigate();
  const addServer = useAddServerRoad();
  const desktop = isDesktopHost();
  const [restored] = useState(() => restoreOtpState());
  const [step, setStep] = useState<CodeStep | null>(restored ? { phone: restored.phone, expiresAt: restored.expiresAt } : null);
  const [countdown, setCountdown] = useState(restored?.secondsLeft ?? 0);
  const [verifying, setVerifying] = useState(false);
  const [resending, setResending] = useState(false);
  const codeInput = useRef<HTMLInputElement>(null);

  const phoneForm = useForm<OtpPhoneValues>({ resolver: zodResolver(otpPhoneSchema), defaultValues: { phone: restored?.phone ?? '' } });
  const codeForm = useForm<OtpCodeValues>({ resolver: zodResolver(otpCodeSchema), defaultValues: { code: '' } });

  const onCodeStep = step !== null;

  useEffect(() => {
    if (!onCodeStep || countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((seconds) => Math.max(0, seconds - 1)), 1000);
    return () => clearTimeout(timer);
  }, [onCodeStep, countdown]);

  // Once the countdown is over and the code itself has expired, the number is forgotten.
  useEffect(() => {
    if (step && countdown === 0 && hasExpired(step.expiresAt)) {
      setStep(null);
      clearOtpState();
    }
  }, [step, countdown]);

  useEffect(() => {
    if (!onCodeStep) return;
    const timer = setTimeout(() => codeInput.current?.focus(), 100);
    return () => clearTimeout(timer);
  }, [onCodeStep]);

  const enterCodeStep = (phone: string, expiresAt: string) => {
    setStep({ phone, expiresAt });
    setCountdown(RESEND_SECONDS);
    storeOtpState({ phone, expiresAt });
  };

  const send = phoneForm.handleSubmit(async ({ phone }) => {
    phoneForm.clearErrors('root');
    try {
      const answer = await sendOTP(phone);
      enterCodeStep(phone, answer.expiresAt);
      toast.success(text.codeSent);
    } catch (error) {
      const message = failureText(error, text.sendFailed);
      phoneForm.setError('root', { message });
      showSignInFailure(message);
    }
  });

  const confirm = async (event: FormEvent) => {
    event.preventDefault();
    if (!step) return;
    const code = codeForm.getValues('code');
    codeForm.clearErrors();
    if (code.length !== OTP_CODE_LENGTH) {
      codeForm.setError('code', { message: text.codeFiveDigits });
      return;
    }
    setVerifying(true);
    try {
      await verifyOTP(step.phone, code);
      clearOtpState();
      dismissSignInFailures();
      toast.success(text.signedIn);
      await navigate(PANEL_PATH);
    } catch (error) {
      const message = failureText(error, text.verifyFailed);
      codeForm.setError('root', { message });
      showSignInFailure(message);
    } finally {
      setVerifying(false);
    }
  };

  const resend = async () => {
    if (!step) return;
    setResending(true);
    try {
      const answer = await sendOTP(step.phone);
      enterCodeStep(step.phone, answer.expiresAt);
      toast.success(text.codeResent);
    } catch (error) {
      showSignInFailure(failureText(error, text.resendFailed));
    } finally {
      setResending(false);
    }
  };

  const changeNumber = () => {
    setStep(null);
    setCountdown(0);
    clearOtpState();
    codeForm.reset({ code: '' });
  };

  const busy = addServer.busy || loadingLogin || verifying;
  const chips = desktop && <OrganizationChips onAddServer={addServer.start} disabled={busy} />;
  const otherRoads = (
    <AuthEntrance delayMs={STAGGER_MS[3]} className="flex flex-col gap-3">
      <FieldSeparator>{text.or}</FieldSeparator>
      <div className="flex flex-col items-center gap-2 text-sm">
        <Link to="/auth/login/psw" className="text-primary underline-offset-4 hover:underline">
          {text.passwordLink}
        </Link>
        <DeleteServerButton disabled={busy} />
      </div>
    </AuthEntrance>
  );

  return (
    <div dir="rtl" className="flex flex-col gap-5">
      <AuthEntrance delayMs={STAGGER_MS[0]} className="flex flex-col items-center gap-2 text-center">
        <h1 className="text-2xl font-bold">{text.otpTitle}</h1>
        <p className="text-sm text-muted-foreground">{text.otpLine}</p>
      </AuthEntrance>
      {step === null ? (
        <Form {...phoneForm} key="phone">
          <form onSubmit={(event) => void send(event)} className="flex flex-col gap-5" noValidate>
            <AuthEntrance delayMs={STAGGER_MS[1]} className="flex flex-col gap-4">
              {chips}
              <TextFormField control={phoneForm.control} name="phone" label={text.phone} type="tel" placeholder="09123456789" autoComplete="tel" />
            </AuthEntrance>
            <AuthEntrance delayMs={STAGGER_MS[2]} className="flex flex-col gap-2">
              <RootError message={phoneForm.formState.errors.root?.message} />
              <Button type="submit" className="w-full" loading={loadingLogin || phoneForm.formState.isSubmitting} disabled={busy}>
                {text.sendCode}
              </Button>
            </AuthEntrance>
            {otherRoads}
          </form>
        </Form>
      ) : (
        <Form {...codeForm} key="code">
          <form onSubmit={(event) => void confirm(event)} className="flex flex-col gap-5" noValidate>
            <AuthEntrance delayMs={STAGGER_MS[1]} className="flex flex-col gap-3">
              {chips}
              <p className="text-center text-sm">{text.codeSentTo(step.phone)}</p>
              <FormField
                control={codeForm.control}
                name="code"
                render={({ field }) => (
                  <FormItem>
                    <FormLabel>{text.code}</FormLabel>
                    <FormControl>
                      <OtpCodeField value={field.value} onChange={field.onChange} onBlur={field.onBlur} inputRef={codeInput} disabled={countdown === 0 || verifying} />
                    </FormControl>
                    <FormMessage />
                  </FormItem>
                )}
              />
            </AuthEntrance>
            <AuthEntrance delayMs={STAGGER_MS[2]} className="flex flex-col gap-2">
              <RootError message={codeForm.formState.errors.root?.message} />
              <Button type="submit" className="w-full" loading={verifying} disabled={countdown === 0 || busy}>
                {text.confirm}
              </Button>
              <div className="flex justify-center text-sm text-muted-foreground" data-slot="otp-countdown">
                {countdown > 0 ? (
                  <span>{text.countdown(countdown)}</span>
                ) : (
                  <Button type="button" variant="link" loading={resending} onClick={() => void resend()}>
                    {text.resend}
                  </Button>
                )}
              </div>
              <Button type="button" variant="ghost" onClick={changeNumber}>
                {text.changeNumber}
              </Button>
            </AuthEntrance>
            {otherRoads}
          </form>
        </Form>
      )}
    </div>
  );
}
