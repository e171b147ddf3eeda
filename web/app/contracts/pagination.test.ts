// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { cursorQuerySchema, limitQuerySchema, offsetQuerySchema } from './pagination';

describe('limitQuerySchema', () => {
  it.each([
    ['100', { ok: 100 }],
    ['1', { ok: 1 }],
    [7, { ok: 7 }],
    [undefined, { ok: 50 }],
    ['0', { error: 'limit must be at least 1' }],
    ['101', { error: 'limit must be at most 100' }],
    ['2.5', { error: 'limit must be a whole number' }],
    ['ten', { error: 'limit must be a whole number' }],
  ])('%j → %j', (input, expected) => {
    const result = limitQuerySchema.safeParse(input);
    if ('ok' in expected) expect(result.data).toBe(expected.ok);
    else expect(result.error?.issues[0]?.message).toBe(expected.error);
  });
});

describe('page queries', () => {
  it('fills the defaults and keeps an opaque cursor', () => {
    expect(offsetQuerySchema.parse({})).toEqual({ page: 1, limit: 50 });
    expect(offsetQuerySchema.parse({ page: '3', limit: '20' })).toEqual({ page: 3, limit: 20 });
    expect(offsetQuerySchema.safeParse({ page: '0' }).error?.issues[0]?.message).toBe('page must be at least 1');
    expect(cursorQuerySchema.parse({ cursor: 'b64:xyz' })).toEqual({ cursor: 'b64:xyz', limit: 50 });
    expect(cursorQuerySchema.safeParse({ cursor: '' }).success).toBe(false);
  });
});
