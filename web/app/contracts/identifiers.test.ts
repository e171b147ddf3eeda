// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { idParamSchema, timestampSchema, uuidSchema } from './identifiers';

describe('uuidSchema', () => {
  it.each([
    ['0190f5a4-7b2c-7d3e-8f40-123456789abc', true],
    ['6ba7b810-9dad-11d1-80b4-00c04fd430c8', true],
    ['6ba7b810-9dad-81d1-b0b4-00c04fd430c8', true],
    ['6BA7B810-9DAD-11D1-80B4-00C04FD430C8', false],
    ['6ba7b810-9dad-01d1-80b4-00c04fd430c8', false],
    ['6ba7b810-9dad-91d1-80b4-00c04fd430c8', false],
    ['6ba7b810-9dad-11d1-c0b4-00c04fd430c8', false],
    ['6ba7b8109dad11d180b400c04fd430c8', false],
    ['', false],
  ])('%s → %s', (value, valid) => {
    const result = uuidSchema.safeParse(value);
    expect(result.success).toBe(valid);
    if (!result.success) expect(result.error.issues[0]?.message).toBe('must be a UUID');
  });
});

describe('timestampSchema', () => {
  it.each([
    ['2026-08-01T14:12:33.879Z', true],
    ['2026-13-45T99:99:99.000Z', true],
    ['2026-08-01T14:12:33Z', false],
    ['2026-08-01T14:12:33.87Z', false],
    ['2026-08-01T14:12:33.8790Z', false],
    ['2026-08-01T14:12:33.879+00:00', false],
    ['2026-08-01 14:12:33.879Z', false],
    [' 2026-08-01T14:12:33.879Z', false],
  ])('%s → %s', (value, valid) => {
    const result = timestampSchema.safeParse(value);
    expect(result.success).toBe(valid);
    if (!result.success) {
      expect(result.error.issues[0]?.message).toBe(
        'must be an RFC 3339 UTC timestamp with milliseconds, e.g. 2026-08-01T14:12:33.879Z',
      );
    }
  });
});

describe('idParamSchema', () => {
  it('holds a path identifier to the UUID rule under its own description', () => {
    expect(idParamSchema.safeParse('0190f5a4-7b2c-7d3e-8f40-123456789abc').success).toBe(true);
    expect(idParamSchema.safeParse('../admin').error?.issues[0]?.message).toBe('must be a UUID');
    expect(idParamSchema.description).toBe('Resource identifier');
    expect(uuidSchema.description).toBe('RFC 9562 UUID');
  });
});
