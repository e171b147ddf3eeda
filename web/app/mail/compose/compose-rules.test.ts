// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { MailDetail } from '../mail-contracts';
import { listItem } from '../test-fixtures';
import { bodyProblem, composeErrors, replyDefaults, replySubject } from './compose-rules';
import { isMailComposeSeed } from './compose-seed';

describe('the composers’ checks', () => {
  it.each([
    { name: 'nothing filled in', values: { to: [], subject: '' }, errors: { to: 'حداقل یک گیرنده الزامی است', subject: 'موضوع پیام الزامی است' } },
    { name: 'a subject of spaces is a subject', values: { to: [1], subject: ' ' }, errors: {} },
  ])('$name', ({ values, errors }) => expect(composeErrors(values)).toEqual(errors));

  it.each([
    { html: null, problem: 'ویرایشگر آماده نیست' },
    { html: '', problem: 'محتوای پیام الزامی است' },
    { html: '<p></p>', problem: 'محتوای پیام الزامی است' },
    { html: '<p>سلام</p>', problem: null },
  ])('the body $html', ({ html, problem }) => expect(bodyProblem(html === null ? null : () => html)).toBe(problem));

  it.each([
    { parent: 'Re: جلسه', subject: 'Re: جلسه' },
    { parent: 'جلسه', subject: 'Re: جلسه' },
    { parent: null, subject: 'Re: بدون موضوع' },
    { parent: '', subject: 'Re: بدون موضوع' },
  ])('a reply to "$parent" is "$subject"', ({ parent, subject }) => expect(replySubject(parent)).toBe(subject));
});

describe('reply defaults', () => {
  const me = '00000000-0000-4000-8000-000000000001';
  const sender = '00000000-0000-4000-8000-000000000002';
  const [a, b, c, hidden] = ['3', '4', '5', '6'].map((n) => `00000000-0000-4000-8000-00000000000${n}`) as [string, string, string, string];
  const person = (userId: string, recipientType: 'to' | 'cc' | 'bcc') => ({ userId, recipientType, read: false, user: { fullName: `نام ${userId.slice(-1)}` } });
  const detail: MailDetail = {
    ...listItem(),
    body: '',
    attachments: [],
    replies: [],
    version: 1,
    updatedAt: '2026-12-10T08:00:00.000Z',
    sender: { id: sender, fullName: 'فرستنده', avatarUrl: null },
    recipients: [person(me, 'to'), person(a, 'to'), person(b, 'to'), person(c, 'cc'), person(a, 'cc'), person(hidden, 'bcc')],
  };

  it('a reply to all goes to the sender, with the others and the copy once each, without me or blind copies', () => {
    const { to, cc } = replyDefaults(detail, me, 'replyAll');
    expect(to).toEqual([{ id: sender, name: 'فرستنده' }]);
    expect(cc.map((party) => party.id)).toEqual([a, b, c]);
  });

  it('a plain reply copies nobody, and my own message has nobody to reply to', () => {
    expect(replyDefaults(detail, me, 'reply').cc).toEqual([]);
    expect(replyDefaults(detail, sender, 'reply').to).toEqual([]);
  });
});

describe('compose seeds', () => {
  const attachment = { id: 'a1', messageId: null, fileName: 'x.pdf', fileSize: 3, mimeType: 'application/pdf', createdAt: 't', url: 'u', urlExpiresAt: 't' };
  const current = { userId: 'u1', scope: 'qiro-desk.session:org' };
  it.each([
    { name: 'without owner', seed: { kind: 'mail-compose-seed', version: 1, attachment }, valid: true },
    { name: 'stamped for me', seed: { kind: 'mail-compose-seed', version: 1, attachment, owner: current }, valid: true },
    { name: 'stamped for another person', seed: { kind: 'mail-compose-seed', version: 1, attachment, owner: { ...current, userId: 'u2' } }, valid: false },
    { name: 'stamped for another session', seed: { kind: 'mail-compose-seed', version: 1, attachment, owner: { ...current, scope: 'other' } }, valid: false },
    { name: 'of another version', seed: { kind: 'mail-compose-seed', version: 2, attachment }, valid: false },
    { name: 'with a negative size', seed: { kind: 'mail-compose-seed', version: 1, attachment: { ...attachment, fileSize: -1 } }, valid: false },
    { name: 'with no address', seed: { kind: 'mail-compose-seed', version: 1, attachment: { ...attachment, url: undefined } }, valid: false },
  ])('a seed $name', ({ seed, valid }) => expect(isMailComposeSeed(seed, current)).toBe(valid));
});
