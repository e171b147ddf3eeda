// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { sanitizedDisplayModelSchema } from './display-models';
import { TEST_ORGANIZATION_ID, chatTarget, testDisplayModel, testUuid } from './notification-fixtures';

const ids = (n: number) => Array.from({ length: n }, (_, i) => testUuid(i + 1));

describe('display model', () => {
  it.each([
    ['the default model', {}, true],
    ['100 event ids', { eventIds: ids(100) }, true],
    ['101 event ids', { eventIds: ids(101) }, false],
    ['no event ids', { eventIds: [] }, false],
    ['count 10000', { count: 10000 }, true],
    ['count 0', { count: 0 }, false],
    ['count 10001', { count: 10001 }, false],
    ['count 1.5', { count: 1.5 }, false],
    ['kind ring with expiresAt', { kind: 'ring', expiresAt: '2026-08-01T14:13:03.879Z' }, true],
    ['kind overflow without actions', { kind: 'overflow', actions: [] }, true],
    ['an unknown kind', { kind: 'banner' }, false],
    ['a 513-unit group key', { groupKey: 'k'.repeat(513) }, false],
    ['six actions', { actions: Array(6).fill(testDisplayModel().actions[0]) }, false],
  ] as const)('%s', (_label, overrides, valid) => {
    expect(sanitizedDisplayModelSchema.safeParse({ ...testDisplayModel(), ...overrides }).success).toBe(valid);
  });

  it('refuses a target or an action of another organisation', () => {
    const foreign = { organizationId: 'other.example', target: chatTarget(1) };
    const own = { organizationId: TEST_ORGANIZATION_ID, target: chatTarget(1) };
    for (const model of [
      testDisplayModel({ target: foreign }),
      testDisplayModel({ actions: [{ type: 'open-target', target: own }, { type: 'reply', target: foreign }] }),
    ]) {
      const result = sanitizedDisplayModelSchema.safeParse(model);
      expect(result.success).toBe(false);
      expect(result.error?.issues.map((issue) => issue.message)).toContain('display model must belong to one Organization');
    }
  });
});
