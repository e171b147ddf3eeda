// The rules of the add and edit user form and of the temporary password.
import { z } from 'zod';
import { TEMPORARY_PASSWORD_MAX, TEMPORARY_PASSWORD_MIN, type AdministeredUser, type CreateAdminUserRequest, type UpdateAdminUserRequest } from '../contracts/admin';
import { adminMessages as text } from './messages';

const baseFields = {
  fullName: z.string().trim().min(2, text.nameTooShort),
  email: z.email(text.emailInvalid),
  phone: z.string(),
  unit: z.string(),
  role: z.enum(['admin', 'user'], { error: text.roleRequired }),
};

export const editUserFormSchema = z.object(baseFields);
export const addUserFormSchema = z.object({ ...baseFields, password: z.string().min(TEMPORARY_PASSWORD_MIN, text.passwordTooShort) });
export const temporaryPasswordFormSchema = z.object({
  password: z.string().min(TEMPORARY_PASSWORD_MIN, text.passwordTooShort).max(TEMPORARY_PASSWORD_MAX, text.passwordTooLong),
});

export type AddUserFormValues = z.input<typeof addUserFormSchema>;
export type EditUserFormValues = z.input<typeof editUserFormSchema>;

export const EMPTY_USER_FORM: AddUserFormValues = { fullName: '', email: '', password: '', phone: '', unit: '', role: 'user' };

export function userFormValues(user: AdministeredUser): EditUserFormValues {
  return { fullName: user.fullName ?? '', email: user.email, phone: user.phone ?? '', unit: user.unit ?? '', role: user.role };
}

const orNull = (value: string) => (value.trim() === '' ? null : value.trim());

export function createUserRequest(values: z.output<typeof addUserFormSchema>): CreateAdminUserRequest {
  return { fullName: values.fullName, email: values.email, password: values.password, phone: orNull(values.phone), unit: orNull(values.unit), role: values.role };
}

export function updateUserRequest(values: z.output<typeof editUserFormSchema>): UpdateAdminUserRequest {
  return { fullName: values.fullName, email: values.email, phone: orNull(values.phone), unit: orNull(values.unit), role: values.role };
}
