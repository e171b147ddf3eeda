// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { changedFields, editErrors } from './edit-rules';

describe('editErrors', () => {
  it.each([
    ['a name of 80 is fine', 'n'.repeat(80), '', { name: null, description: null }],
    ['a name of 90 is too long', 'n'.repeat(90), '', { name: 'حداکثر 80 کاراکتر', description: null }],
    ['a name of spaces is empty', '   ', '', { name: 'نام نمی\u200cتواند خالی باشد', description: null }],
    ['surrounding spaces do not count', `  ${'n'.repeat(80)}  `, '', { name: null, description: null }],
    ['a description of 281 is too long', 'تیم', 'd'.repeat(281), { name: null, description: 'حداکثر 280 کاراکتر' }],
  ])('%s', (_case, name, description, expected) => {
    expect(editErrors({ name, description, isOfficial: false })).toEqual(expected);
  });
});

describe('changedFields', () => {
  const channel = { type: 'channel' as const, name: 'اخبار', description: null, isOfficial: false };
  it.each([
    ['nothing changed', channel, { name: ' اخبار ', description: '', isOfficial: false }, true, {}],
    ['only the description', channel, { name: 'اخبار', description: ' تازه ', isOfficial: false }, true, { description: 'تازه' }],
    ['the name, trimmed', channel, { name: ' خبرها ', description: '', isOfficial: false }, true, { name: 'خبرها' }],
    ['the official flag by a curator', channel, { name: 'اخبار', description: '', isOfficial: true }, true, { isOfficial: true }],
    ['the official flag by someone else is not sent', channel, { name: 'اخبار', description: '', isOfficial: true }, false, {}],
    ['a group never sends the flag', { ...channel, type: 'group' as const }, { name: 'اخبار', description: '', isOfficial: true }, true, {}],
    ['a cleared description', { ...channel, description: 'قدیم' }, { name: 'اخبار', description: '', isOfficial: false }, true, { description: '' }],
  ])('%s', (_case, conversation, form, canCurate, expected) => {
    expect(changedFields(conversation, form, canCurate)).toEqual(expected);
  });
});
