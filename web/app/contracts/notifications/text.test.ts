import { describe, expect, it } from 'vitest';
import { avatarUrlSchema, calendarDateSchema, displayTextSchema, organizationIdSchema, windowMessageIdSchema } from './text';

const EMOJI = '\u{1F600}';

function firstMessage(result: { success: boolean; error?: { issues: { message: string }[] } }) {
  return result.success ? undefined : result.error?.issues[0]?.message;
}

describe('display text of at most 160', () => {
  const name = displayTextSchema(160);
  it.each([
    ['160 code units', 'a'.repeat(160), true],
    ['161 code units', 'a'.repeat(161), false],
    ['80 emoji outside the basic plane (160 units)', EMOJI.repeat(80), true],
    ['81 emoji (162 units, 81 code points)', EMOJI.repeat(81), false],
    ['empty', '', false],
    ['NEL U+0085 (C1 range)', 'a\u0085b', true],
    ['U+009F (C1 range)', 'a\u009fb', true],
  ])('%s', (_label, value, valid) => {
    expect(name.safeParse(value).success).toBe(valid);
  });

  it.each([
    ['tab', 'a\tb'],
    ['line feed', 'a\nb'],
    ['NUL', 'a\u0000b'],
    ['unit separator', 'a\u001fb'],
    ['DEL', 'a\u007fb'],
  ])('refuses a %s as a control character', (_label, value) => {
    expect(firstMessage(name.safeParse(value))).toBe('must not contain control characters');
  });

  it('keeps surrounding white space: nothing is trimmed', () => {
    expect(name.parse('  Sara  ')).toBe('  Sara  ');
  });
});

describe('avatar URL', () => {
  it.each([
    ['https://cdn.example/a.png', true],
    ['HTTPS://CDN.EXAMPLE/A.PNG', true],
    ['HtTpS://x', true],
    ['https://not a url at all %%', true],
    [`https://${'a'.repeat(2040)}`, true],
    [`https://${'a'.repeat(2041)}`, false],
    ['http://cdn.example/a.png', false],
    ['https:/cdn.example', false],
    ['https://cdn.example/a\n.png', false],
    ['data:image/png;base64,AAAA', false],
    ['', false],
  ])('%s → %s', (value, valid) => {
    const result = avatarUrlSchema.safeParse(value);
    expect(result.success).toBe(valid);
    if (!valid) expect(firstMessage(result)).toBe('must be an https URL without control characters');
  });
});

describe('calendar date', () => {
  it.each([
    ['2026-08-01', true],
    ['2026-13-45', true],
    ['2026-8-01', false],
    ['2026-08-01T00:00', false],
    ['۲۰۲۶-۰۸-۰۱', false],
  ])('%s → %s', (value, valid) => {
    const result = calendarDateSchema.safeParse(value);
    expect(result.success).toBe(valid);
    if (!valid) expect(firstMessage(result)).toBe('must be an ISO calendar date');
  });
});

describe('organisation identifier', () => {
  it.each([
    ['acme.example', true],
    ['a', true],
    ['x-1.y2.z', true],
    [`${'a'.repeat(63)}.example`, true],
    [`${'a'.repeat(64)}.example`, false],
    [Array.from({ length: 4 }, () => 'a'.repeat(63)).join('.'), false],
    [[...Array.from({ length: 3 }, () => 'a'.repeat(63)), 'a'.repeat(61)].join('.'), true],
    ['Acme.example', false],
    [' acme.example', false],
    ['-acme.example', false],
    ['acme-.example', false],
    ['acme..example', false],
    ['acme.example.', false],
    ['acme_1.example', false],
    ['', false],
  ])('%s → %s', (value, valid) => {
    expect(organizationIdSchema.safeParse(value).success).toBe(valid);
  });
});

describe('window message identifier', () => {
  it.each([
    ['a', true],
    ['Pres_1.2:3-x', true],
    ['a'.repeat(128), true],
    ['a'.repeat(129), false],
    ['', false],
    ['has space', false],
    ['slash/no', false],
  ])('%s → %s', (value, valid) => {
    expect(windowMessageIdSchema.safeParse(value).success).toBe(valid);
  });
});
