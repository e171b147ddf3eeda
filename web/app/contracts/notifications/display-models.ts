// One toast as the service window hands it to the toast window.
import { z } from 'zod';
import { timestampSchema, uuidSchema } from '../identifiers';
import { sanitizedActionSchema } from './actions';
import { notificationPreviewSchema } from './previews';
import { scopedTargetSchema } from './targets';
import { displayTextSchema, organizationIdSchema } from './text';

export const MAX_DISPLAY_EVENT_IDS = 100;
export const MAX_DISPLAY_COUNT = 10000;

export const displayModelKindSchema = z.enum(['notification', 'overflow', 'ring']);

export const sanitizedDisplayModelSchema = z
  .strictObject({
    kind: displayModelKindSchema,
    organizationId: organizationIdSchema,
    organizationName: displayTextSchema(160),
    groupKey: displayTextSchema(512),
    target: scopedTargetSchema,
    preview: notificationPreviewSchema,
    eventIds: z.array(uuidSchema).min(1).max(MAX_DISPLAY_EVENT_IDS),
    count: z.int().min(1).max(MAX_DISPLAY_COUNT),
    actions: z.array(sanitizedActionSchema).max(5),
    expiresAt: timestampSchema.optional(),
  })
  .refine(
    (model) =>
      model.target.organizationId === model.organizationId &&
      model.actions.every((action) => action.target.organizationId === model.organizationId),
    { message: 'display model must belong to one Organization' },
  );

export type SanitizedDisplayModel = z.output<typeof sanitizedDisplayModelSchema>;
