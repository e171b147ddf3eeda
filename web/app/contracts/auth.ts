// The authentication area of the service's REST API (/v1/auth/*, /v1/me).
import { z } from 'zod';
import { timestampSchema, uuidSchema } from './identifiers';

export const themeChoiceSchema = z.enum(['light', 'dark', 'system']);

// The profile record of the signed-in person (GET /v1/me and every sign-in answer).
export const profileSchema = z.object({
  id: uuidSchema,
  email: z.string(),
  fullName: z.string().nullable(),
  avatarUrl: z.string().nullable(),
  role: z.string(),
  mustChangePassword: z.boolean(),
  phone: z.string().nullable().optional(),
  // The person's department.
  unit: z.string().nullable().optional(),
  theme: themeChoiceSchema.nullable().optional(),
});

// PATCH /v1/me: only the members being changed; null empties a member.
export const profileChangesSchema = z
  .object({
    fullName: z.string().trim().min(1),
    avatarUrl: z.string().nullable(),
    phone: z.string().nullable(),
    unit: z.string().nullable(),
    theme: themeChoiceSchema,
  })
  .partial()
  .strict();

// `email` carries whatever the person typed as user name: an e-mail address or a mobile number.
export const loginRequestSchema = z.object({
  email: z.string().trim().min(1),
  password: z.string().min(1),
});

export const signInResponseSchema = z.object({
  accessToken: z.string().min(1),
  refreshToken: z.string().min(1),
  // Seconds from now until the access token expires.
  expiresIn: z.number().int().positive(),
  user: profileSchema,
});

export const refreshRequestSchema = z.object({
  refreshToken: z.string().min(1),
});

export const refreshResponseSchema = signInResponseSchema.pick({
  accessToken: true,
  refreshToken: true,
  expiresIn: true,
});

export const changePasswordRequestSchema = z.object({
  currentPassword: z.string().min(1),
  newPassword: z.string().min(1),
});

export const otpSendRequestSchema = z.object({
  phone: z.string().trim().min(1),
});

// The caller gets the whole answer; only the code's expiry is relied on.
export const otpSendResponseSchema = z.looseObject({
  expiresAt: timestampSchema,
});

export const otpVerifyRequestSchema = z.object({
  phone: z.string().trim().min(1),
  code: z.string().trim().min(1),
});

// The sign-in provider's road: the service hands out the provider's address for a PKCE
// challenge, and later exchanges the provider's code for a session against the verifier.
export const providerUrlQuerySchema = z.object({
  redirectTo: z.string().min(1),
  browserChallenge: z.string().min(1),
});

export const providerUrlResponseSchema = z.object({
  url: z.string().min(1),
});

export const providerCallbackRequestSchema = z.object({
  code: z.string().min(1),
  state: z.string().min(1),
  browserVerifier: z.string().min(1),
});

export type ThemeChoice = z.output<typeof themeChoiceSchema>;
export type Profile = z.output<typeof profileSchema>;
export type ProfileChanges = z.input<typeof profileChangesSchema>;
export type LoginRequest = z.input<typeof loginRequestSchema>;
export type SignInResponse = z.output<typeof signInResponseSchema>;
export type RefreshRequest = z.input<typeof refreshRequestSchema>;
export type RefreshResponse = z.output<typeof refreshResponseSchema>;
export type ChangePasswordRequest = z.input<typeof changePasswordRequestSchema>;
export type OtpSendResponse = z.output<typeof otpSendResponseSchema>;
export type ProviderCallbackRequest = z.input<typeof providerCallbackRequestSchema>;
