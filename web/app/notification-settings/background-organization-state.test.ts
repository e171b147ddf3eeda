import { describe, expect, it } from 'vitest';
import type { OrganizationConnectionState } from '../contracts/notifications/window-messages';
import {
  backgroundRowAction,
  backgroundRowStatus,
  isBackgroundLimitReached,
  nextBackgroundSelection,
  type BackgroundRowAction,
  type BackgroundRowStatus,
} from './background-organization-state';

const entry = (connection: OrganizationConnectionState['connection'], loginRequired = false): OrganizationConnectionState => ({
  organizationId: 'a.test',
  connection,
  unread: { messages: 0, conversations: 0 },
  loginRequired,
});

const ids = (count: number) => Array.from({ length: count }, (_, index) => `org${index}.test`);

describe('a background row', () => {
  const both = { canOpenAlerts: true, canReconnect: true };
  it.each<[string, boolean, OrganizationConnectionState | undefined, boolean, BackgroundRowStatus, BackgroundRowAction]>([
    ['not enabled, whatever the service says', false, entry('login-required', true), false, 'disabled', null],
    ['not enabled while connected', false, entry('connected'), false, 'disabled', null],
    ['not enabled while a reconnect runs', false, undefined, true, 'disabled', null],
    ['enabled without a connection entry', true, undefined, false, 'disconnected', 'reconnect'],
    ['enabled and disconnected', true, entry('disconnected'), false, 'disconnected', 'reconnect'],
    ['login flag over a live connection', true, entry('connected', true), false, 'login-required', 'relogin'],
    ['login-required connection', true, entry('login-required'), false, 'login-required', 'relogin'],
    ['login required while a reconnect runs', true, entry('disconnected', true), true, 'login-required', 'relogin'],
    ['connecting by the service', true, entry('connecting'), false, 'connecting', null],
    ['connecting while its reconnect runs', true, entry('disconnected'), true, 'connecting', null],
    ['a running reconnect outranks a stale connected entry', true, entry('connected'), true, 'connecting', null],
    ['connected', true, entry('connected'), false, 'connected', null],
  ])('%s', (_, enabled, connection, reconnecting, status, action) => {
    const shown = backgroundRowStatus({ enabled, connection, reconnecting });
    expect(shown).toBe(status);
    expect(backgroundRowAction(shown, both)).toBe(action);
  });

  it.each<[BackgroundRowStatus, { canOpenAlerts: boolean; canReconnect: boolean }, BackgroundRowAction]>([
    ['login-required', { canOpenAlerts: false, canReconnect: true }, null],
    ['disconnected', { canOpenAlerts: true, canReconnect: false }, null],
    ['disconnected', { canOpenAlerts: false, canReconnect: true }, 'reconnect'],
  ])('offers %s rows only the actions it has a handler for (%o)', (status, handlers, action) => {
    expect(backgroundRowAction(status, handlers)).toBe(action);
  });
});

describe('the background selection', () => {
  it.each<[string, string[], string, boolean, string[] | null]>([
    ['adds at the end', ['b.test', 'a.test'], 'c.test', true, ['b.test', 'a.test', 'c.test']],
    ['removes keeping the order', ['b.test', 'a.test', 'c.test'], 'a.test', false, ['b.test', 'c.test']],
    ['writes nothing when the organisation is already on', ['a.test'], 'a.test', true, null],
    ['writes nothing when the organisation is already off', ['a.test'], 'b.test', false, null],
    ['takes the twentieth', ids(19), 'new.test', true, [...ids(19), 'new.test']],
    ['refuses a twenty-first', ids(20), 'new.test', true, null],
    ['still turns one off at the limit', ids(20), 'org5.test', false, ids(20).filter((id) => id !== 'org5.test')],
  ])('%s', (_, enabled, organizationId, on, next) => {
    expect(nextBackgroundSelection(enabled, organizationId, on)).toEqual(next);
  });

  it.each([
    [0, false],
    [19, false],
    [20, true],
  ])('with %i enabled the limit is reached: %s', (count, reached) => {
    expect(isBackgroundLimitReached(ids(count))).toBe(reached);
  });
});
