import { AxiosError, AxiosHeaders } from 'axios';
import { describe, expect, test } from 'vitest';
import { ERROR_CODE_MESSAGES } from '../contracts/messages';
import type { GroupMember } from '../contracts/people';
import { adminFailureReport } from './admin-failures';
import { groupPathFor, slugOfGroupName } from './group-path';
import { GROUP_AVATAR_MAX_BYTES, groupPictureRefusal } from './GroupEditDialog';
import { memberChoiceProblem } from './GroupMembersDialog';
import { membersShown } from './member-list';
import { addAllMembers } from './member-additions';
import { adminMessages as text } from './messages';
import { credentialsText, generateTemporaryPassword } from './temporary-password';
import { addUserFormSchema, temporaryPasswordFormSchema } from './user-form';

describe('temporary password', () => {
  test('takes each random byte modulo 64 into the alphabet', () => {
    const bytes = Uint8Array.from([0, 1, 23, 24, 47, 48, 55, 56, 63, 64, 127, 128, 200, 255, 9, 13]);
    expect(generateTemporaryPassword(() => bytes)).toBe('ABZayz89*A*AJ*KP');
  });

  test('is sixteen characters of the alphabet from the real random source', () => {
    const passwords = Array.from({ length: 50 }, () => generateTemporaryPassword());
    for (const password of passwords) expect(password).toMatch(/^[A-HJ-NP-Za-km-z2-9!@#$%&*]{16}$/);
    expect(new Set(passwords).size).toBe(50);
  });

  test('credentials text is six lines', () => {
    expect(credentialsText({ origin: 'https://demo.qiro.test', host: 'demo.qiro.test', email: 'a@demo.qiro.test', password: 'p4ss' }).split('\n')).toEqual([
      'اطلاعات اکانت شما در QiroDesk',
      '────────────────────',
      'URL: https://demo.qiro.test',
      'Host: demo.qiro.test',
      'Username: a@demo.qiro.test',
      'Password: p4ss',
    ]);
  });

  test.each([
    ['seven characters', 'a'.repeat(7), text.passwordTooShort],
    ['eight characters', 'a'.repeat(8), null],
    ['two hundred characters', 'a'.repeat(200), null],
    ['two hundred and one characters', 'a'.repeat(201), text.passwordTooLong],
  ])('a temporary password of %s', (_name, password, message) => {
    const parsed = temporaryPasswordFormSchema.safeParse({ password });
    expect(parsed.success ? null : parsed.error.issues[0]?.message).toBe(message);
  });

  test('adding a person has no upper bound on the password', () => {
    const values = { fullName: 'نام', email: 'x@demo.qiro.test', password: 'a'.repeat(500), phone: '', unit: '', role: 'user' };
    expect(addUserFormSchema.safeParse(values).success).toBe(true);
  });
});

describe('group path', () => {
  test.each([
    ['Design Team', 'design-team', false],
    ['  --Ops__2025!! ', 'ops-2025', false],
    ['تیم طراحی', '', true],
    ['تیم QA', 'qa', false],
    ['۱۲۳', '', true],
  ])('%j derives %j', (name, slug, needsPath) => {
    expect(slugOfGroupName(name)).toBe(slug);
    expect(groupPathFor(name, () => 'id')).toBe(needsPath ? 'g-id' : undefined);
  });
});

const failure = (status: number | null, code?: string) => {
  const response = status === null ? undefined : { status, data: code ? { type: 'about:blank', title: 't', status, code } : 'oops', statusText: '', headers: {}, config: { headers: new AxiosHeaders() } };
  return new AxiosError('failed', undefined, { headers: new AxiosHeaders() }, undefined, response as never);
};

describe('administration failures', () => {
  test.each([
    ['no answer', 'deleteAdminUser', failure(null), { kind: 'left-to-global-toast' }],
    ['a 503', 'createGroup', failure(503, 'SERVICE_UNAVAILABLE'), { kind: 'left-to-global-toast' }],
    ['a deleted person', 'deleteAdminUser', failure(404, 'NOT_FOUND'), { kind: 'already-gone', text: text.alreadyDeletedUser }],
    ['a deleted group', 'deleteGroup', failure(404, 'NOT_FOUND'), { kind: 'already-gone', text: text.alreadyDeletedGroup }],
    ['a removed membership', 'removeGroupMember', failure(404, 'NOT_FOUND'), { kind: 'already-gone', text: text.alreadyRemovedMember }],
    ['a missing person on an edit', 'updateAdminUser', failure(404, 'NOT_FOUND'), { kind: 'error', text: ERROR_CODE_MESSAGES.NOT_FOUND }],
    ['a conflict', 'addGroupMember', failure(409, 'CONFLICT'), { kind: 'error', text: ERROR_CODE_MESSAGES.CONFLICT }],
    ['an answer without a code', 'createAdminUser', failure(400), { kind: 'error', text: text.failed.createAdminUser }],
  ] as const)('%s', (_name, operation, error, report) => {
    expect(adminFailureReport(operation, error)).toEqual(report);
  });
});

const member = (index: number, fullName: string | null): GroupMember => ({
  id: `00000000-0000-4000-8000-${String(index).padStart(12, '0')}`,
  userId: `10000000-0000-4000-8000-${String(index).padStart(12, '0')}`,
  role: 'reader',
  user: { id: `10000000-0000-4000-8000-${String(index).padStart(12, '0')}`, fullName, avatarUrl: null },
});

describe('members table', () => {
  const members = [...Array.from({ length: 23 }, (_, index) => member(index, `Sara ${index}`)), member(99, null)];

  test('pages of ten; a search by display name in any case', () => {
    expect(membersShown(members, '', 3)).toMatchObject({ page: 3, totalPages: 3, matching: 24 });
    expect(membersShown(members, '', 3).items).toHaveLength(4);
    const found = membersShown(members, '  SARA 2', 1);
    expect(found.items.map((entry) => entry.user.fullName)).toEqual(['Sara 2', 'Sara 20', 'Sara 21', 'Sara 22']);
    // A member without a name is searched by the name shown for them.
    expect(membersShown(members, 'کاربر', 1).matching).toBe(1);
  });

  test('a choice needs someone, and only real identifiers', () => {
    const option = (id: string) => ({ id, name: 'x', type: 'user' as const });
    expect(memberChoiceProblem([])).toBe(text.atLeastOneUser);
    expect(memberChoiceProblem([option(member(1, null).userId), option('../users')])).toBe(text.invalidUsers);
    expect(memberChoiceProblem([option(member(1, null).userId)])).toBeNull();
  });

  test('additions are counted once all have settled', async () => {
    const added: string[] = [];
    const count = await addAllMembers(['a', 'b', 'c'], async (userId) => {
      if (userId === 'b') throw new Error('conflict');
      added.push(userId);
    });
    expect([count, added]).toEqual([{ succeeded: 2, chosen: 3 }, ['a', 'c']]);
  });
});

test.each([
  ['a PDF', new File(['x'], 'a.pdf', { type: 'application/pdf' }), text.notAnImage],
  ['a picture of 5 MiB', new File([new Uint8Array(GROUP_AVATAR_MAX_BYTES)], 'a.png', { type: 'image/png' }), null],
  ['a picture one byte larger', new File([new Uint8Array(GROUP_AVATAR_MAX_BYTES + 1)], 'a.png', { type: 'image/png' }), text.imageTooLarge],
])('a group picture: %s', (_name, file, refusal) => {
  expect(groupPictureRefusal(file)).toBe(refusal);
});
