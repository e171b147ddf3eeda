// The organisation's people and groups as the directory lists them (GET /v1/users, /v1/groups,
// /v1/groups/{id}/members; the test service's people area). Directory users carry more members
// than these; the directory reads only what it names.
import { z } from 'zod';
import { uuidSchema } from './identifiers';
import { offsetPageInfoSchema, offsetQuerySchema } from './pagination';

export const directoryUserSchema = z.looseObject({
  id: uuidSchema,
  fullName: z.string().nullable(),
  avatarUrl: z.string().nullable(),
});

export const groupSchema = z.object({
  id: uuidSchema,
  name: z.string(),
  description: z.string().nullable(),
  avatarUrl: z.string().nullable(),
  memberCount: z.number().int().nonnegative(),
});

export const groupRoleSchema = z.enum(['reader', 'sender', 'admin']);

export const groupMemberSchema = z.object({
  // The membership's own id.
  id: uuidSchema,
  userId: uuidSchema,
  role: groupRoleSchema,
  user: z.object({ id: uuidSchema, fullName: z.string().nullable(), avatarUrl: z.string().nullable() }),
});

// `search` keeps the items whose name holds the text; left out when empty.
export const directoryQuerySchema = offsetQuerySchema.extend({ search: z.string().max(200).optional() });

const pageOf = <Item extends z.ZodType>(item: Item) => z.object({ items: z.array(item), pageInfo: offsetPageInfoSchema });

export const directoryUserPageSchema = pageOf(directoryUserSchema);
export const groupPageSchema = pageOf(groupSchema);
export const groupMemberPageSchema = pageOf(groupMemberSchema);

export type DirectoryUser = z.output<typeof directoryUserSchema>;
export type Group = z.output<typeof groupSchema>;
export type GroupRole = z.output<typeof groupRoleSchema>;
export type GroupMember = z.output<typeof groupMemberSchema>;
export type DirectoryQuery = z.input<typeof directoryQuerySchema>;
