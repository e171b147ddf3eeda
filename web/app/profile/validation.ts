// The profile page's form rules.
import { z } from 'zod';
import { AVATAR_MAX_BYTES } from '../contracts/profile';
import { profileMessages as text } from './messages';

export const NEW_PASSWORD_MIN = 8;

export const profileFormSchema = z.object({
  fullName: z.string().trim().min(2, text.fullNameTooShort),
  // Shown but neither editable nor sent: a stored address that is not valid must not block a save.
  email: z.string(),
  phone: z.string().optional(),
  unit: z.string().optional(),
  avatarUrl: z.string().optional(),
});

export const passwordFormSchema = z
  .object({
    currentPassword: z.string().min(1, text.currentRequired),
    newPassword: z
      .string()
      .min(NEW_PASSWORD_MIN, text.newTooShort)
      .refine((value) => /[a-zA-Z]/.test(value) && /[0-9]/.test(value), text.newNeedsLettersAndDigits),
    confirmPassword: z.string().min(1, text.confirmRequired),
  })
  .refine((values) => values.confirmPassword === '' || values.confirmPassword === values.newPassword, {
    path: ['confirmPassword'],
    message: text.confirmMismatch,
  });

export type ProfileFormValues = z.input<typeof profileFormSchema>;
export type PasswordFormValues = z.input<typeof passwordFormSchema>;

// The page's first look at a chosen file: any image, at most 5 MiB. The upload checks the type
// more strictly.
export function avatarFileProblem(file: File): string | null {
  if (!file.type.startsWith('image/')) return text.notAnImage;
  if (file.size > AVATAR_MAX_BYTES) return text.fileTooLarge;
  return null;
}
