// Factories for tests: production-like notification records with readable, overridable defaults.
import type { NotificationDelivery } from './deliveries';
import type { SanitizedDisplayModel } from './display-models';
import type { NotificationPreview } from './previews';
import type { NotificationTarget } from './targets';

// A valid version-4 UUID whose last group is n, so tests can name ids by number.
export function testUuid(n: number): string {
  return `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
}

export const TEST_ORGANIZATION_ID = 'acme.example';

export function testPreview(overrides: Partial<Extract<NotificationPreview, { level: 'sender-and-preview' }>> = {}): NotificationPreview {
  return {
    level: 'sender-and-preview',
    organizationName: 'Acme',
    senderName: 'Sara',
    excerpt: 'Hello there',
    senderId: testUuid(900),
    avatarUrl: 'https://cdn.acme.example/sara.png',
    ...overrides,
  };
}

export function chatTarget(conversation: number): NotificationTarget {
  return { type: 'chat-conversation', conversationId: testUuid(conversation) };
}

type DeliveryOverrides = Partial<Omit<NotificationDelivery, 'kind' | 'expiresAt'>> &
  ({ kind?: Exclude<NotificationDelivery['kind'], 'chat.call.rang'> } | { kind: 'chat.call.rang'; expiresAt: string });

export function testDelivery(event: number, overrides: DeliveryOverrides = {}): NotificationDelivery {
  const target = overrides.target ?? chatTarget(1);
  return {
    eventId: testUuid(event),
    occurredAt: '2026-08-01T14:12:33.879Z',
    target,
    preview: testPreview(),
    actions: [{ type: 'open-target', target }],
    kind: 'chat.message.received',
    ...overrides,
  } as NotificationDelivery;
}

export function testDisplayModel(overrides: Partial<SanitizedDisplayModel> = {}): SanitizedDisplayModel {
  const target = chatTarget(1);
  return {
    kind: 'notification',
    organizationId: TEST_ORGANIZATION_ID,
    organizationName: 'Acme',
    groupKey: `["${TEST_ORGANIZATION_ID}","chat-conversation","${testUuid(1)}"]`,
    target: { organizationId: TEST_ORGANIZATION_ID, target },
    preview: testPreview(),
    eventIds: [testUuid(1)],
    count: 1,
    actions: [{ type: 'open-target', target: { organizationId: TEST_ORGANIZATION_ID, target } }],
    ...overrides,
  };
}
