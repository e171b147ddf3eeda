import { describe, expect, it } from 'vitest';
import { notificationActionSchema, sanitizedActionSchema } from './actions';
import { NOTIFICATION_KINDS, notificationDeliverySchema } from './deliveries';
import { chatTarget, testDelivery, testPreview, testUuid } from './notification-fixtures';
import { notificationPreviewSchema } from './previews';
import { notificationTargetSchema, scopedTargetSchema } from './targets';

const RING_END = '2026-08-01T14:13:03.879Z';

describe('notification target', () => {
  it.each([
    [{ type: 'mail-message', messageId: testUuid(1) }, true],
    [{ type: 'calendar-event', eventId: testUuid(1), date: '2026-08-01' }, true],
    [{ type: 'calendar-date', date: '2026-08-01' }, true],
    [{ type: 'chat-thread', conversationId: testUuid(1), messageId: testUuid(2), threadRootId: testUuid(3) }, true],
    [{ type: 'call-room', roomId: testUuid(1) }, true],
    [{ type: 'call-room', roomId: testUuid(1), conversationId: testUuid(2) }, true],
    [{ type: 'alert-list' }, true],
    [{ type: 'organization-login' }, true],
    [{ type: 'chat-message', conversationId: testUuid(1) }, false],
    [{ type: 'chat-conversation', conversationId: '6BA7B810-9DAD-11D1-80B4-00C04FD430C8' }, false],
    [{ type: 'alert-list', extra: true }, false],
    [{ type: 'web-page', url: 'https://x' }, false],
    [{ type: 'calendar-date', date: '2026/08/01' }, false],
  ])('%j → %s', (value, valid) => {
    expect(notificationTargetSchema.safeParse(value).success).toBe(valid);
  });

  it('scopes a target to a valid organisation only', () => {
    expect(scopedTargetSchema.safeParse({ organizationId: 'acme.example', target: { type: 'alert-list' } }).success).toBe(true);
    expect(scopedTargetSchema.safeParse({ organizationId: 'ACME.example', target: { type: 'alert-list' } }).success).toBe(false);
  });
});

describe('actions', () => {
  const target = chatTarget(1);
  const scoped = { organizationId: 'acme.example', target };

  it.each([
    [{ type: 'mark-read', target }, false],
    [{ type: 'mark-read', target, alertId: testUuid(5) }, true],
    [{ type: 'mark-read', target, eventId: testUuid(5) }, true],
    [{ type: 'answer-ring', target }, true],
    [{ type: 'decline-ring', target, eventId: testUuid(5) }, true],
    [{ type: 'reply', target, alertId: testUuid(5) }, false],
    [{ type: 'snooze', target }, false],
  ])('stream form %j → %s', (value, valid) => {
    expect(notificationActionSchema.safeParse(value).success).toBe(valid);
  });

  it('refuses a mark-read without ids in both forms, with its message', () => {
    for (const [schema, t] of [
      [notificationActionSchema, target],
      [sanitizedActionSchema, scoped],
    ] as const) {
      const result = schema.safeParse({ type: 'mark-read', target: t });
      expect(result.success).toBe(false);
      expect(result.error?.issues.map((issue) => issue.message)).toContain('mark-read needs an alertId or eventId');
      expect(schema.safeParse({ type: 'mark-read', target: t, alertId: testUuid(2) }).success).toBe(true);
    }
  });

  it('window form needs a scoped target, stream form a bare one', () => {
    expect(sanitizedActionSchema.safeParse({ type: 'open-target', target }).success).toBe(false);
    expect(sanitizedActionSchema.safeParse({ type: 'open-target', target: scoped }).success).toBe(true);
    expect(notificationActionSchema.safeParse({ type: 'open-target', target: scoped }).success).toBe(false);
  });
});

describe('preview', () => {
  it.each([
    [{ level: 'organization-only', organizationName: 'Acme' }, true],
    [{ level: 'organization-only', organizationName: 'Acme', senderName: 'Sara' }, false],
    [{ level: 'sender-only', organizationName: 'Acme', senderName: 'Sara' }, true],
    [{ level: 'sender-only', organizationName: 'Acme', senderName: 'Sara', excerpt: 'hi' }, false],
    [testPreview(), true],
    [testPreview({ excerpt: 'a'.repeat(500) }), true],
    [testPreview({ excerpt: 'a'.repeat(501) }), false],
    [testPreview({ avatarUrl: 'http://cdn/x.png' }), false],
    [{ level: 'everything', organizationName: 'Acme' }, false],
  ])('%j → %s', (value, valid) => {
    expect(notificationPreviewSchema.safeParse(value).success).toBe(valid);
  });
});

describe('delivery', () => {
  it('requires expiresAt on a ring and refuses it on every other kind', () => {
    expect(notificationDeliverySchema.safeParse(testDelivery(1, { kind: 'chat.call.rang', expiresAt: RING_END })).success).toBe(true);
    expect(notificationDeliverySchema.safeParse({ ...testDelivery(1), kind: 'chat.call.rang' }).success).toBe(false);
    expect(notificationDeliverySchema.safeParse({ ...testDelivery(1), expiresAt: RING_END }).success).toBe(false);
    expect(notificationDeliverySchema.safeParse({ ...testDelivery(1), kind: 'chat.call.missed', expiresAt: RING_END }).success).toBe(false);
  });

  it('allows no action and at most five', () => {
    const action = { type: 'open-target', target: chatTarget(1) } as const;
    expect(notificationDeliverySchema.safeParse(testDelivery(1, { actions: [] })).success).toBe(true);
    expect(notificationDeliverySchema.safeParse(testDelivery(1, { actions: Array(5).fill(action) })).success).toBe(true);
    expect(notificationDeliverySchema.safeParse(testDelivery(1, { actions: Array(6).fill(action) })).success).toBe(false);
  });

  it.each([
    ['an unknown kind', { kind: 'chat.message.deleted' }],
    ['an extra key', { priority: 'high' }],
    ['an occurredAt without milliseconds', { occurredAt: '2026-08-01T14:12:33Z' }],
    ['an upper-case eventId', { eventId: testUuid(1).replace('4000', '4ABC') }],
    ['a null alertId', { alertId: null }],
  ])('refuses %s', (_label, override) => {
    expect(notificationDeliverySchema.safeParse({ ...testDelivery(1), ...override }).success).toBe(false);
  });

  it('accepts every non-ring kind without expiresAt', () => {
    expect(NOTIFICATION_KINDS).toHaveLength(11);
    for (const kind of NOTIFICATION_KINDS.filter((k) => k !== 'chat.call.rang')) {
      expect(notificationDeliverySchema.safeParse(testDelivery(1, { kind })).success, kind).toBe(true);
    }
  });
});
