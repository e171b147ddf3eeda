// The authentication area of the service's REST API (/v1/auth/*, /v1/me).
import { z } from 'zod';
import { uuidSchema } from './identifiers';

// The profile record of the signed-in person (GET /v1/me and every sign-in answer).
export const profileSchema = z.object({
  id: uuidSchema,
  email: z.string(),
  fullName: z.string().nullable(),
  avatarUrl: z.string().nullable(),
  role: z.string(),
  mustChangePassword: z.boolean(),
});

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

export type Profile = z.output<typeof profileSchema>;
export type LoginRequest = z.input<typeof loginRequestSchema>;
export type SignInResponse = z.output<typeof signInResponseSchema>;
export type RefreshRequest = z.input<typeof refreshRequestSchema>;
export type RefreshResponse = z.output<typeof refreshResponseSchema>;
