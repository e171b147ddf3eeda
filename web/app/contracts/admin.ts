// The administration of an organisation's people and groups (GET/POST/PATCH/DELETE
// /v1/admin/users, writes on /v1/groups and their members). Only administrators may call them.
import { z } from 'zod';
import { uuidSchema } from './identifiers';
import { offsetPageInfoSchema } from './pagination';
import { groupRoleSchema, groupSchema, groupMemberSchema } from './people';

export const adminRoleSchema = z.enum(['admin', 'user']);

export const administeredUserSchema = z.object({
  id: uuidSchema,
  fullName: z.string().nullable(),
  email: z.string(),
  phone: z.string().nullable(),
  unit: z.string().nullable(),
  role: adminRoleSchema,
  isActive: z.boolean(),
  avatarUrl: z.string().nullable(),
});

export const administeredUserPageSchema = z.object({ items: z.array(administeredUserSchema), pageInfo: offsetPageInfoSchema });

export const TEMPORARY_PASSWORD_MIN = 8;
export const TEMPORARY_PASSWORD_MAX = 200;
const temporaryPasswordSchema = z.string().min(TEMPORARY_PASSWORD_MIN).max(TEMPORARY_PASSWORD_MAX);

export const createAdminUserRequestSchema = z.object({
  fullName: z.string().trim().min(2),
  email: z.email(),
  password: z.string().min(TEMPORARY_PASSWORD_MIN),
  phone: z.string().nullable(),
  unit: z.string().nullable(),
  role: adminRoleSchema,
});

export const updateAdminUserRequestSchema = z
  .object({
    fullName: z.string().trim().min(2),
    email: z.email(),
    phone: z.string().nullable(),
    unit: z.string().nullable(),
    role: adminRoleSchema,
    isActive: z.boolean(),
  })
  .partial();

export const setAdminUserPasswordRequestSchema = z.object({ password: temporaryPasswordSchema });

export const GROUP_PATH_PATTERN = /^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*$/;

export const createGroupRequestSchema = z.object({
  name: z.string().trim().min(2),
  description: z.string().nullable(),
  path: z.string().regex(GROUP_PATH_PATTERN).optional(),
});

export const updateGroupRequestSchema = z.object({
  name: z.string().trim().min(2),
  description: z.string().nullable(),
  avatarUrl: z.string().nullable(),
});

export const addGroupMemberRequestSchema = z.object({ userId: uuidSchema, role: groupRoleSchema });
export const updateGroupMemberRequestSchema = z.object({ role: groupRoleSchema });

export const createdGroupSchema = groupSchema;
export const createdGroupMemberSchema = groupMemberSchema;

export type AdminRole = z.output<typeof adminRoleSchema>;
export type AdministeredUser = z.output<typeof administeredUserSchema>;
export type CreateAdminUserRequest = z.input<typeof createAdminUserRequestSchema>;
export type UpdateAdminUserRequest = z.input<typeof updateAdminUserRequestSchema>;
