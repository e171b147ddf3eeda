// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { sanitizedDisplayModelSchema } from '../../app/contracts/notifications/display-models';
import type { NotificationTarget } from '../../app/contracts/notifications/targets';
import { TEST_ORGANIZATION_ID as ORG, chatTarget, testDelivery, testDisplayModel, testPreview, testUuid } from '../../app/contracts/notifications/notification-fixtures';
import { buildDisplayModel, foldModels, mergeModels } from './display-models';
import { overflowGroupKey, ringGroupKey, targetGroupKey } from './group-keys';
import { clipPreview } from './presentation-decision';

const u = testUuid;
const ids = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => u(from + i));

describe('group keys', () => {
  it.each<[NotificationTarget, unknown[]]>([
    [{ type: 'mail-message', messageId: u(1) }, ['mail-message', u(1)]],
    [{ type: 'calendar-event', eventId: u(1), date: '2026-08-01' }, ['calendar-event', u(1), '2026-08-01']],
    [{ type: 'calendar-date', date: '2026-08-01' }, ['calendar-date', '2026-08-01']],
    [{ type: 'chat-conversation', conversationId: u(1) }, ['chat-conversation', u(1)]],
    [{ type: 'chat-message', conversationId: u(1), messageId: u(2) }, ['chat-message', u(1), u(2)]],
    [{ type: 'chat-thread', conversationId: u(1), messageId: u(2), threadRootId: u(3) }, ['chat-thread', u(1), u(2), u(3)]],
    [{ type: 'call-room', roomId: u(1) }, ['call-room', u(1), '']],
    [{ type: 'call-room', roomId: u(1), conversationId: u(2) }, ['call-room', u(1), u(2)]],
    [{ type: 'alert-list' }, ['alert-list']],
    [{ type: 'organization-login' }, ['organization-login']],
  ])('%j', (target, parts) => {
    expect(targetGroupKey(ORG, target)).toBe(JSON.stringify([ORG, ...parts]));
  });

  it('writes compact JSON for rings and the overflow toast', () => {
    expect(ringGroupKey(ORG, u(9))).toBe(`["${ORG}","ring","${u(9)}"]`);
    expect(overflowGroupKey(ORG)).toBe(`["${ORG}","overflow"]`);
  });
});

describe('clipPreview', () => {
  const full = testPreview();
  it.each([
    [undefined, full],
    ['sender-and-preview', full],
    ['sender-only', { level: 'sender-only', organizationName: 'Acme', senderName: 'Sara', senderId: u(900), avatarUrl: 'https://cdn.acme.example/sara.png' }],
    ['organization-only', { level: 'organization-only', organizationName: 'Acme' }],
  ] as const)('at level %s', (level, expected) => {
    expect(clipPreview(full, level)).toEqual(expected);
  });

  it('leaves out absent sender fields and never widens a narrower preview', () => {
    const bare = { level: 'sender-and-preview', organizationName: 'Acme', senderName: 'Sara', excerpt: 'x' } as const;
    expect(clipPreview(bare, 'sender-only')).toEqual({ level: 'sender-only', organizationName: 'Acme', senderName: 'Sara' });
    const orgOnly = { level: 'organization-only', organizationName: 'Acme' } as const;
    expect(clipPreview(orgOnly, 'sender-and-preview')).toBe(orgOnly);
  });
});

describe('display models', () => {
  it('builds a ring model with its own key, scoped actions and the end time', () => {
    const target = { type: 'call-room', roomId: u(50) } as const;
    const event = testDelivery(1, {
      kind: 'chat.call.rang',
      expiresAt: '2026-08-01T14:13:03.879Z',
      target,
      actions: [{ type: 'answer-ring', target, eventId: u(1) }],
    });
    const model = buildDisplayModel(ORG, event, event.preview);
    expect(model).toEqual({
      kind: 'ring',
      organizationId: ORG,
      organizationName: 'Acme',
      groupKey: ringGroupKey(ORG, u(1)),
      target: { organizationId: ORG, target },
      preview: event.preview,
      eventIds: [u(1)],
      count: 1,
      actions: [{ type: 'answer-ring', target: { organizationId: ORG, target }, eventId: u(1) }],
      expiresAt: '2026-08-01T14:13:03.879Z',
    });
    expect(sanitizedDisplayModelSchema.safeParse(model).success).toBe(true);
    expect(buildDisplayModel(ORG, testDelivery(2), testPreview())).not.toHaveProperty('expiresAt');
  });

  it('keeps the newest 100 ids of a merge and answers the dropped ones', () => {
    const shown = testDisplayModel({ eventIds: ids(1, 99), count: 150 });
    const added = testDisplayModel({ eventIds: [u(100)], preview: testPreview({ excerpt: 'new' }) });
    expect(mergeModels(shown, added).dropped).toEqual([]);
    const full = mergeModels(shown, added).model;
    const { model, dropped } = mergeModels(full, testDisplayModel({ eventIds: [u(101)] }));
    expect(dropped).toEqual([u(1)]);
    expect(model.eventIds).toEqual(ids(2, 101));
    expect(model.count).toBe(152);
    expect(sanitizedDisplayModelSchema.safeParse(model).success).toBe(true);
  });

  it('stops the count at 10000 so the model stays valid', () => {
    const shown = testDisplayModel({ eventIds: ids(1, 100), count: 9999 });
    const once = mergeModels(shown, testDisplayModel({ eventIds: [u(101)] })).model;
    const twice = mergeModels(once, testDisplayModel({ eventIds: [u(102)] })).model;
    expect([once.count, twice.count]).toEqual([10000, 10000]);
    expect(sanitizedDisplayModelSchema.safeParse(twice).success).toBe(true);
  });

  it('folds into an overflow model with the new target and no actions', () => {
    const shown = testDisplayModel({ eventIds: ids(1, 100), count: 100 });
    const added = testDisplayModel({ target: { organizationId: ORG, target: chatTarget(7) }, eventIds: [u(200)], organizationName: 'Acme New' });
    const { model, dropped } = foldModels(shown, added);
    expect(dropped).toEqual([u(1)]);
    expect(model).toMatchObject({
      kind: 'overflow',
      groupKey: overflowGroupKey(ORG),
      target: { organizationId: ORG, target: chatTarget(7) },
      preview: { level: 'organization-only', organizationName: 'Acme New' },
      count: 101,
      actions: [],
    });
    expect(model.eventIds.at(-1)).toBe(u(200));
    expect(sanitizedDisplayModelSchema.safeParse(model).success).toBe(true);
  });
});
