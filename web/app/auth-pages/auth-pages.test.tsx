import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AxiosError, type AxiosResponse } from 'axios';
import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { prepareBrowser } from '../kit/test-environment';
import { configureTestOrganization, makeAuth, makeProfile, renderRoutes, resetShellFlags } from '../routes/test-support';
import type { AuthContextValue } from '../session/auth-context';
import { changePassword } from '../session/auth-endpoints';
import ChangePasswordRequiredPage from './ChangePasswordRequiredPage';
import { authMessages as text } from './messages';
import OtpLoginPage from './OtpLoginPage';
import { OTP_STATE_KEY, restoreOtpState } from './otp-state';
import { forgetHandledCallbacks } from './provider-callback';
import PasswordLoginPage from './PasswordLoginPage';
import { changePasswordSchema, passwordLoginSchema } from './validation';

// What the form shows: the first message of each field.
function messagesOf(result: { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } }) {
  const first = new Map<string, string>();
  for (const issue of result.error?.issues ?? []) {
    const field = String(issue.path[0]);
    if (!first.has(field)) first.set(field, `${field}: ${issue.message}`);
  }
  return [...first.values()];
}

describe('form rules', () => {
  it.each([
    ['0912345678', 'secret1', [`userName: ${text.userNameInvalid}`]],
    ['09123456789', 'secret1', []],
    ['sara@acme', 'secret1', [`userName: ${text.userNameInvalid}`]],
    ['sara@acme.example', 'secret1', []],
    ['sara @acme.example', 'secret1', [`userName: ${text.userNameInvalid}`]],
    ['a@b@c.example', 'secret1', [`userName: ${text.userNameInvalid}`]],
    ['', '', [`userName: ${text.userNameRequired}`, `password: ${text.passwordRequired}`]],
    ['09123456789', '12345', [`password: ${text.passwordTooShort}`]],
    ['09123456789', 'x'.repeat(500), []],
  ])('sign-in with %j / %j', (userName, password, expected) => {
    expect(messagesOf(passwordLoginSchema.safeParse({ userName, password }))).toEqual(expected);
  });

  it.each([
    ['current', '12345678', '12345678', []],
    ['current', '1234567', '1234567', [`newPassword: ${text.newTooShort}`]],
    ['current', 'x'.repeat(200), 'x'.repeat(200), []],
    ['current', 'x'.repeat(201), 'x'.repeat(201), [`newPassword: ${text.newTooLong}`]],
    ['current', '12345678', '87654321', [`repeatPassword: ${text.repeatMismatch}`]],
    ['', '12345678', '', [`currentPassword: ${text.currentRequired}`, `repeatPassword: ${text.repeatRequired}`]],
  ])('forced change with %j / %j / %j', (currentPassword, newPassword, repeatPassword, expected) => {
    expect(messagesOf(changePasswordSchema.safeParse({ currentPassword, newPassword, repeatPassword }))).toEqual(expected);
  });
});

describe('one-time-code state', () => {
  beforeEach(() => localStorage.clear());

  it('restores a valid state with the seconds left, a started second counting whole', () => {
    localStorage.setItem(OTP_STATE_KEY, JSON.stringify({ phone: '09123456789', expiresAt: '2026-01-01T00:01:30.000Z' }));
    expect(restoreOtpState(Date.parse('2026-01-01T00:00:00.200Z'))).toEqual({
      phone: '09123456789',
      expiresAt: '2026-01-01T00:01:30.000Z',
      secondsLeft: 90,
    });
  });

  it('removes an expired state and one that does not parse', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem(OTP_STATE_KEY, JSON.stringify({ phone: '09123456789', expiresAt: '2020-01-01T00:00:00.000Z' }));
    expect(restoreOtpState()).toBeNull();
    expect(localStorage.getItem(OTP_STATE_KEY)).toBeNull();
    localStorage.setItem(OTP_STATE_KEY, '{not json');
    expect(restoreOtpState()).toBeNull();
    expect(localStorage.getItem(OTP_STATE_KEY)).toBeNull();
    expect(error).toHaveBeenCalledWith('Failed to parse OTP state:', expect.anything());
    error.mockRestore();
  });
});

describe('pages', () => {
  beforeEach(() => {
    prepareBrowser();
    localStorage.clear();
    configureTestOrganization();
    resetShellFlags(false);
    forgetHandledCallbacks();
    // The code field asks where a password manager's badge would sit; jsdom has no layout.
    document.elementFromPoint ??= () => null;
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function renderPage(path: string, auth: AuthContextValue, page: 'password' | 'otp') {
    const Page = page === 'password' ? PasswordLoginPage : OtpLoginPage;
    return renderRoutes([{ path: '/auth/login/*', element: <Page /> }, { path: '*', element: <p>elsewhere</p> }], path, auth);
  }

  function validationFailure(pointers: string[]) {
    const data = {
      type: 'about:blank',
      title: 'Validation failed',
      status: 400,
      code: 'VALIDATION_FAILED',
      errors: pointers.map((pointer) => ({ pointer, detail: 'The current password is wrong.' })),
    };
    return new AxiosError('Request failed', 'ERR_BAD_REQUEST', undefined, undefined, { status: 400, data } as AxiosResponse);
  }

  it.each([
    ['marks the field the service names and asks to fix it', ['/currentPassword'], 'اطلاعات واردشده معتبر نیست. موارد مشخص\u200cشده را اصلاح کنید.', true],
    ['says only that the input was refused when it names no field of the form', ['/somethingElse'], text.notAccepted, false],
  ])('forced password change: %s', async (_name, pointers, toastText, marked) => {
    const error = vi.spyOn(toast, 'error');
    vi.spyOn(changePassword, 'request').mockRejectedValue(validationFailure(pointers));
    renderRoutes([{ path: '*', element: <ChangePasswordRequiredPage /> }], '/auth/change-password-required', makeAuth(makeProfile({ mustChangePassword: true })));
    await userEvent.type(screen.getByLabelText(text.currentPassword), 'wrong-one');
    await userEvent.type(screen.getByLabelText(text.newPassword), 'new-password-1');
    await userEvent.type(screen.getByLabelText(text.repeatPassword), 'new-password-1');
    await userEvent.click(screen.getByRole('button', { name: text.changeSubmit }));
    await waitFor(() => expect(error).toHaveBeenCalledWith(toastText));
    const current = screen.getByLabelText(text.currentPassword);
    expect(current.getAttribute('aria-invalid')).toBe(marked ? 'true' : 'false');
    expect(screen.queryByText(text.currentWrong) !== null).toBe(marked);
    expect(document.querySelectorAll('[aria-invalid="true"]')).toHaveLength(marked ? 1 : 0);
  });

  it('shows a failed sign-in as the form error and as a toast, and each provider button only tells that it is off', async () => {
    const error = vi.spyOn(toast, 'error');
    const info = vi.spyOn(toast, 'info');
    const login = vi.fn(async () => Promise.reject(new Error('ایمیل/شماره موبایل یا رمز عبور اشتباه است.')));
    renderPage('/auth/login/psw', makeAuth(null, { login }), 'password');
    await userEvent.type(screen.getByRole('textbox', { name: 'نام کاربری' }), '09123456789');
    await userEvent.type(screen.getByLabelText('رمز عبور'), 'secret1');
    await userEvent.click(screen.getByRole('button', { name: 'ورود' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('ایمیل/شماره موبایل یا رمز عبور اشتباه است.');
    expect(login).toHaveBeenCalledWith('09123456789', 'secret1');
    expect(error).toHaveBeenCalledWith('ایمیل/شماره موبایل یا رمز عبور اشتباه است.');

    for (const provider of text.providers) {
      await userEvent.click(screen.getByRole('button', { name: provider.label }));
      expect(info).toHaveBeenLastCalledWith(provider.notice);
    }
    expect(login).toHaveBeenCalledTimes(1);
  });

  it('takes the toasts of failed attempts away when the sign-in succeeds', async () => {
    const error = vi.spyOn(toast, 'error');
    const dismiss = vi.spyOn(toast, 'dismiss');
    const login = vi
      .fn<(userName: string, password: string) => Promise<void>>()
      .mockRejectedValueOnce(new Error('ایمیل/شماره موبایل یا رمز عبور اشتباه است.'))
      .mockResolvedValueOnce(undefined);
    renderPage('/auth/login/psw', makeAuth(null, { login }), 'password');
    await userEvent.type(screen.getByRole('textbox', { name: 'نام کاربری' }), '09123456789');
    await userEvent.type(screen.getByLabelText('رمز عبور'), 'secret1');
    await userEvent.click(screen.getByRole('button', { name: 'ورود' }));
    await screen.findByRole('alert');
    const failureToast = error.mock.results[0]?.value as string | number;
    expect(dismiss).not.toHaveBeenCalledWith(failureToast);
    await userEvent.click(screen.getByRole('button', { name: 'ورود' }));
    expect(await screen.findByText('elsewhere')).toBeInTheDocument();
    expect(dismiss).toHaveBeenCalledWith(failureToast);
  });

  it('handles a provider error once, with the generic text when the provider gave none, and clears the query', async () => {
    const error = vi.spyOn(toast, 'error');
    const { router, rerender } = renderPage('/auth/login/psw?error=access_denied&keep=1', makeAuth(null), 'password');
    await waitFor(() => expect(router.state.location.search).toBe('?keep=1'));
    expect(error).toHaveBeenCalledWith(text.providerFailed);
    rerender(<></>);
    expect(error).toHaveBeenCalledTimes(1);
  });

  it('reports a provider answer with a code but no state as incomplete and sends nothing', async () => {
    const error = vi.spyOn(toast, 'error');
    const setSession = vi.fn(async () => undefined);
    const { router } = renderPage('/auth/login/psw?code=abc', makeAuth(null, { setSession }), 'password');
    await waitFor(() => expect(router.state.location.search).toBe(''));
    expect(error).toHaveBeenCalledWith(text.providerIncomplete);
    expect(setSession).not.toHaveBeenCalled();
  });

  it('sends a code, counts down 60 seconds, then allows only resending; a short code sends nothing', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const expiresAt = new Date(Date.now() + 300_000).toISOString();
    const sendOTP = vi.fn(async () => ({ expiresAt }));
    const verifyOTP = vi.fn(async () => undefined);
    renderPage('/auth/login/otp', makeAuth(null, { sendOTP, verifyOTP }), 'otp');

    fireEvent.change(screen.getByRole('textbox', { name: 'شماره موبایل' }), { target: { value: '09123456789' } });
    fireEvent.click(screen.getByRole('button', { name: text.sendCode }));
    expect(await screen.findByText(text.codeSentTo('09123456789'))).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem(OTP_STATE_KEY)!)).toEqual({ phone: '09123456789', expiresAt });
    expect(screen.getByText(text.countdown(60))).toBeInTheDocument();

    const codeField = document.querySelector<HTMLInputElement>('[data-input-otp]')!;
    fireEvent.change(codeField, { target: { value: '1234' } });
    fireEvent.click(screen.getByRole('button', { name: text.confirm }));
    expect(await screen.findByText(text.codeFiveDigits)).toBeInTheDocument();
    expect(verifyOTP).not.toHaveBeenCalled();

    for (let second = 0; second < 60; second += 1) {
      await act(async () => {
        vi.advanceTimersByTime(1000);
      });
    }
    expect(screen.getByRole('button', { name: text.confirm })).toBeDisabled();
    expect(codeField).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: text.resend }));
    await waitFor(() => expect(sendOTP).toHaveBeenCalledTimes(2));
    expect(await screen.findByText(text.countdown(60))).toBeInTheDocument();
    // Sixty rendered seconds: slow on a busy machine.
  }, 60_000);

  it('after a reload starts on the code step with the seconds left of the stored code', async () => {
    localStorage.setItem(OTP_STATE_KEY, JSON.stringify({ phone: '09120000000', expiresAt: new Date(Date.now() + 42_500).toISOString() }));
    renderPage('/auth/login/otp', makeAuth(null), 'otp');
    expect(screen.getByText(text.codeSentTo('09120000000'))).toBeInTheDocument();
    expect(screen.getByText(text.countdown(43))).toBeInTheDocument();
  });

  it('signs in with a five-digit code and goes to the panel', async () => {
    localStorage.setItem(OTP_STATE_KEY, JSON.stringify({ phone: '09120000000', expiresAt: new Date(Date.now() + 60_000).toISOString() }));
    const verifyOTP = vi.fn(async () => undefined);
    const { router } = renderPage('/auth/login/otp', makeAuth(makeProfile(), { verifyOTP }), 'otp');
    fireEvent.change(document.querySelector('[data-input-otp]')!, { target: { value: '12345' } });
    fireEvent.click(screen.getByRole('button', { name: text.confirm }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/panel'));
    expect(verifyOTP).toHaveBeenCalledWith('09120000000', '12345');
    expect(localStorage.getItem(OTP_STATE_KEY)).toBeNull();
  });
});
