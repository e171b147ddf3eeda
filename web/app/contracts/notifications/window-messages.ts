// Messages between the hidden notification-service window, the toast window and the main window.
// Each channel carries one direction; every receiver validates through parseIpcMessage.
import { z } from 'zod';
import { notificationActionTypeSchema, sanitizedActionSchema } from './actions';
import { sanitizedDisplayModelSchema } from './display-models';
import { displayTextSchema, organizationIdSchema, windowMessageIdSchema } from './text';

export const IPC_EVENTS = {
  serviceToRenderer: 'qiro:notification-service:renderer',
  rendererToService: 'qiro:notification-renderer:service',
  serviceToMain: 'qiro:notification-service:main',
  mainToService: 'qiro:notification-main:service',
} as const;

const version = z.literal(1);
const presentationId = windowMessageIdSchema;
const requestId = windowMessageIdSchema;

export const serviceToRendererMessageSchema = z.discriminatedUnion('type', [
  z.strictObject({ version, type: z.literal('present'), presentationId, model: sanitizedDisplayModelSchema }),
  z.strictObject({ version, type: z.literal('update'), presentationId, model: sanitizedDisplayModelSchema }),
  z.strictObject({ version, type: z.literal('dismiss'), presentationId }),
  z.strictObject({ version, type: z.literal('clear') }),
  z.strictObject({ version, type: z.literal('theme'), theme: z.enum(['dark', 'light']) }),
]);
export type ServiceToRendererMessage = z.output<typeof serviceToRendererMessageSchema>;

export const rendererToServiceMessageSchema = z.discriminatedUnion('type', [
  z.strictObject({ version, type: z.literal('ready') }),
  z.strictObject({ version, type: z.literal('action'), presentationId, action: notificationActionTypeSchema }),
  z.strictObject({ version, type: z.literal('dismiss'), presentationId }),
  z.strictObject({ version, type: z.literal('error'), code: z.enum(['render-failed', 'unsupported-model']) }),
]);
export type RendererToServiceMessage = z.output<typeof rendererToServiceMessageSchema>;

// Any absolute URL; surrounding white space is dropped and the trimmed form kept.
const logoUrlSchema = z
  .string()
  .trim()
  .refine((value) => URL.canParse(value), { message: 'must be an absolute URL' })
  .nullable();

export const runtimeProfileSummarySchema = z.strictObject({
  organizationId: organizationIdSchema,
  title: displayTextSchema(512),
  logoUrl: logoUrlSchema,
  backgroundEnabled: z.boolean(),
  connectionLabel: displayTextSchema(512),
});
export type RuntimeProfileSummary = z.output<typeof runtimeProfileSummarySchema>;

export const connectionValueSchema = z.enum(['disconnected', 'connecting', 'connected', 'login-required']);
export type ConnectionValue = z.output<typeof connectionValueSchema>;

const unreadCount = z.int().min(0);

export const organizationConnectionStateSchema = z.strictObject({
  organizationId: organizationIdSchema,
  connection: connectionValueSchema,
  unread: z.strictObject({ messages: unreadCount, conversations: unreadCount }),
  loginRequired: z.boolean(),
});
export type OrganizationConnectionState = z.output<typeof organizationConnectionStateSchema>;

export const serviceToMainMessageSchema = z.discriminatedUnion('type', [
  z.strictObject({ version, type: z.literal('action'), requestId, action: sanitizedActionSchema }),
  z.strictObject({
    version,
    type: z.literal('runtime-state'),
    profiles: z.array(runtimeProfileSummarySchema),
    connections: z.array(organizationConnectionStateSchema),
  }),
  // A start-up step of the service window failed; it is tried again ('retrying') or given up.
  z.strictObject({
    version,
    type: z.literal('service-start-up-failed'),
    state: z.enum(['retrying', 'failed']),
    step: z.string().min(1).max(64),
    error: z.string().max(500),
  }),
]);
export type ServiceToMainMessage = z.output<typeof serviceToMainMessageSchema>;

export const mainToServiceMessageSchema = z.discriminatedUnion('type', [
  z.strictObject({ version, type: z.literal('active-organization-changed'), organizationId: organizationIdSchema.nullable() }),
  z.strictObject({ version, type: z.literal('organization-logout'), organizationId: organizationIdSchema }),
  z.strictObject({ version, type: z.literal('action-result'), requestId, result: z.enum(['handled', 'cancelled']) }),
  z.strictObject({ version, type: z.literal('profiles-changed'), organizationId: organizationIdSchema.optional() }),
  z.strictObject({ version, type: z.literal('reconnect-organization'), organizationId: organizationIdSchema }),
]);
export type MainToServiceMessage = z.output<typeof mainToServiceMessageSchema>;

const directions = {
  'service-to-renderer': { channel: IPC_EVENTS.serviceToRenderer, schema: serviceToRendererMessageSchema },
  'renderer-to-service': { channel: IPC_EVENTS.rendererToService, schema: rendererToServiceMessageSchema },
  'service-to-main': { channel: IPC_EVENTS.serviceToMain, schema: serviceToMainMessageSchema },
  'main-to-service': { channel: IPC_EVENTS.mainToService, schema: mainToServiceMessageSchema },
} as const;

export type NotificationIpcDirection = keyof typeof directions;

export interface NotificationIpcMessages {
  'service-to-renderer': ServiceToRendererMessage;
  'renderer-to-service': RendererToServiceMessage;
  'service-to-main': ServiceToMainMessage;
  'main-to-service': MainToServiceMessage;
}

export class InvalidNotificationIpcMessage extends Error {
  constructor() {
    super('Invalid notification IPC message');
    this.name = 'InvalidNotificationIpcMessage';
  }
}

export function parseIpcMessage<D extends NotificationIpcDirection>(
  direction: D,
  channel: string,
  payload: unknown,
): NotificationIpcMessages[D] {
  const expected = Object.hasOwn(directions, direction) ? directions[direction] : undefined;
  if (!expected || channel !== expected.channel) throw new InvalidNotificationIpcMessage();
  const result = expected.schema.safeParse(payload);
  if (!result.success) throw new InvalidNotificationIpcMessage();
  return result.data as NotificationIpcMessages[D];
}
