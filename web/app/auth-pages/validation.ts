// The rules of the sign-in forms. Each form keeps its own password rule.
import { z } from 'zod';
import { authMessages as text } from './messages';

export const MOBILE_PATTERN = /^09\d{9}$/;
// No blanks, exactly one at-sign, a dot somewhere after it.
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export const SIGN_IN_PASSWORD_MIN = 6;
export const NEW_PASSWORD_MIN = 8;
export const NEW_PASSWORD_MAX = 200;
export const OTP_CODE_LENGTH = 5;

export const passwordLoginSchema = z.object({
  userName: z
    .string()
    .min(1, text.userNameRequired)
    .refine((value) => EMAIL_PATTERN.test(value) || MOBILE_PATTERN.test(value), text.userNameInvalid),
  password: z.string().min(1, text.passwordRequired).min(SIGN_IN_PASSWORD_MIN, text.passwordTooShort),
});

export const otpPhoneSchema = z.object({
  phone: z.string().min(1, text.phoneRequired).regex(MOBILE_PATTERN, text.phoneInvalid),
});

export const otpCodeSchema = z.object({
  code: z.string().min(1, text.codeRequired).length(OTP_CODE_LENGTH, text.codeLength),
});

export const changePasswordSchema = z
  .object({
    currentPassword: z.string().min(1, text.currentRequired),
    newPassword: z.string().min(NEW_PASSWORD_MIN, text.newTooShort).max(NEW_PASSWORD_MAX, text.newTooLong),
    repeatPassword: z.string().min(1, text.repeatRequired),
  })
  .refine((values) => values.repeatPassword === '' || values.repeatPassword === values.newPassword, {
    path: ['repeatPassword'],
    message: text.repeatMismatch,
  });

export type PasswordLoginValues = z.input<typeof passwordLoginSchema>;
export type OtpPhoneValues = z.input<typeof otpPhoneSchema>;
export type OtpCodeValues = z.input<typeof otpCodeSchema>;
export type ChangePasswordValues = z.input<typeof changePasswordSchema>;

// The text a failed action shows: the error's own, else the action's sentence.
export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}
