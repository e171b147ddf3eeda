// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { MessengerLink, NotificationPolicy, NotificationPreferences, NotificationSettingsMetadata } from '../contracts/notification-settings';
import { effectiveValue, prunedPreferences, shownChannels, withValue } from './preference-rules';

const policy = (fields: Partial<NotificationPolicy> = {}): NotificationPolicy => ({
  eventKind: 'mail.reply.received',
  channelId: 'email',
  available: true,
  mandatory: false,
  personOverrideAllowed: true,
  defaultEnabled: true,
  ...fields,
});
const prefs = (...overrides: [string, string, boolean][]): NotificationPreferences => ({
  overrides: overrides.map(([eventKind, channelId, enabled]) => ({ eventKind, channelId, enabled })),
});

describe('effective value of a policy', () => {
  it.each([
    ['mandatory wins over an override', policy({ mandatory: true, defaultEnabled: false }), prefs(['mail.reply.received', 'email', false]), true],
    ['an override of an overridable policy', policy(), prefs(['mail.reply.received', 'email', false]), false],
    ['the default without an override', policy({ defaultEnabled: false }), prefs(['mail.reply.received', 'sms', true]), false],
    ['a non-overridable policy ignores the override', policy({ personOverrideAllowed: false }), prefs(['mail.reply.received', 'email', false]), true],
  ])('%s', (_name, given, preferences, expected) => {
    expect(effectiveValue(given, preferences)).toBe(expected);
  });
});

describe('setting a value', () => {
  const email = policy();

  it('switching a default-on policy off stores one override, and on again removes it', () => {
    const off = withValue(prefs(), email, false, [email]);
    expect(off).toEqual(prefs(['mail.reply.received', 'email', false]));
    expect(withValue(off, email, true, [email])).toEqual(prefs());
  });

  it.each([
    ['mandatory', policy({ mandatory: true })],
    ['not overridable', policy({ personOverrideAllowed: false })],
  ])('returns the same object for a %s policy', (_name, locked) => {
    const given = prefs(['x', 'y', true]);
    expect(withValue(given, locked, false, [locked])).toBe(given);
  });

  it('drops overrides that are no longer offered, but keeps messenger ones', () => {
    const given = prefs(['gone.kind', 'email', false], ['gone.kind', 'bale', true], ['mail.reply.received', 'telegram', false], ['mail.reply.received', 'sms', true]);
    const sms = policy({ channelId: 'sms', available: false });
    const next = withValue(given, email, false, [email, sms]);
    expect(next.overrides).toEqual([
      { eventKind: 'gone.kind', channelId: 'bale', enabled: true },
      { eventKind: 'mail.reply.received', channelId: 'telegram', enabled: false },
      { eventKind: 'mail.reply.received', channelId: 'email', enabled: false },
    ]);
  });

  it('keeps every override when no policy list is given', () => {
    const given = prefs(['gone.kind', 'email', false]);
    expect(withValue(given, email, false).overrides).toHaveLength(2);
  });

  it('prunes locked policies even when they are available', () => {
    const mandatory = policy({ mandatory: true });
    expect(prunedPreferences(prefs(['mail.reply.received', 'email', false]), [mandatory])).toEqual(prefs());
  });
});

describe('shown channels', () => {
  const metadata: NotificationSettingsMetadata = {
    channels: [
      { id: 'desktop-stream', label: 'Desktop', available: true },
      { id: 'bale', label: 'Bale', available: true },
      { id: 'telegram', label: 'Telegram', available: true },
      { id: 'email', label: 'Email', available: true },
      { id: 'sms', label: 'SMS', available: false },
      { id: 'fax', label: 'Fax', available: true },
    ],
    eventKinds: [{ id: 'mail.reply.received', label: 'Mail reply' }],
    policies: [
      policy({ channelId: 'desktop-stream' }),
      policy({ channelId: 'bale' }),
      policy({ channelId: 'email', available: false }),
      policy({ channelId: 'sms' }),
    ],
  };
  const link = (messenger: 'bale' | 'telegram', linked: boolean, isEnabled: boolean): MessengerLink => ({
    messenger,
    configured: true,
    linked,
    isEnabled,
    chatId: linked ? '42' : null,
  });

  it.each([
    ['no messenger linked', [], ['desktop-stream']],
    ['Bale linked but disabled', [link('bale', true, false)], ['desktop-stream']],
    ['Bale linked and enabled', [link('bale', true, true)], ['desktop-stream', 'bale']],
    ['Telegram enabled even without a policy', [link('telegram', true, true)], ['desktop-stream', 'telegram']],
  ])('%s', (_name, links, ids) => {
    expect(shownChannels(metadata, links).map((channel) => channel.id)).toEqual(ids);
  });
});
