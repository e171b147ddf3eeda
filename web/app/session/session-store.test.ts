import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  adoptBareSession,
  clearStoredSession,
  isSessionExpiring,
  readStoredSession,
  saveSessionTokens,
  sessionStorageKey,
  setSessionOrganizationResolver,
  subscribeSession,
} from './session-store';

const NOW = 1_800_000_000;
beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ now: NOW * 1000 });
});
afterEach(() => {
  setSessionOrganizationResolver(null);
  vi.useRealTimers();
});

const put = (key: string, value: unknown) => localStorage.setItem(key, JSON.stringify(value));

describe('reading the stored session', () => {
  it.each([
    ['a numeric text expiry', { access_token: 'a', expires_at: ' 2000 ', user: { id: 'u' } }, { access_token: 'a', refresh_token: '', expires_at: 2000, user: { id: 'u' } }],
    ['no access token and a user with an empty id', { access_token: '', user: { id: '' } }, null],
    ['a user with only its text members kept', { access_token: 'a', user: { id: 'u', email: 'e', full_name: 7, extra: 1 } }, { access_token: 'a', refresh_token: '', expires_at: 0, user: { id: 'u', email: 'e' } }],
    ['a non-object', 'text', null],
  ])('%s', (_name, stored, expected) => {
    put('qiro-desk.session', stored);
    expect(readStoredSession()).toEqual(expected);
  });

  it('moves a legacy session with an outer expiry to the current key and removes both legacy keys', () => {
    put('sb-kxdesk-auth-token', 'not a session');
    put('sb-kxdesk-demo-auth-token', { currentSession: { access_token: 'legacy', user: { id: 'u' } }, expiresAt: 1900 });
    expect(readStoredSession()).toMatchObject({ access_token: 'legacy', expires_at: 1900 });
    expect(JSON.parse(localStorage.getItem('qiro-desk.session') ?? '{}')).toMatchObject({ expires_at: 1900 });
    expect(localStorage.getItem('sb-kxdesk-auth-token')).toBeNull();
    expect(localStorage.getItem('sb-kxdesk-demo-auth-token')).toBeNull();
  });

  it("takes a legacy expiry from the token's exp claim last", () => {
    const claims = btoa(JSON.stringify({ exp: 1234 })).replace(/=+$/, '');
    put('sb-kxdesk-auth-token', { access_token: `h.${claims}.s`, refresh_token: 'r' });
    expect(readStoredSession()?.expires_at).toBe(1234);
  });

  it('names the key of the active desktop organisation', () => {
    expect(sessionStorageKey()).toBe('qiro-desk.session');
    setSessionOrganizationResolver(() => 'acme.example');
    expect(sessionStorageKey()).toBe('qiro-desk.session:acme.example');
    expect(sessionStorageKey('other.example')).toBe('qiro-desk.session:other.example');
  });
});

describe('saving and expiry', () => {
  it('keeps the previous expiry without expires_in and the previous user without user', () => {
    saveSessionTokens({ access_token: 'a1', refresh_token: 'r1', expires_in: 600, user: { id: 'u' } });
    expect(readStoredSession()).toEqual({ access_token: 'a1', refresh_token: 'r1', expires_at: NOW + 600, user: { id: 'u' } });
    saveSessionTokens({ access_token: 'a2', refresh_token: 'r2' });
    expect(readStoredSession()).toEqual({ access_token: 'a2', refresh_token: 'r2', expires_at: NOW + 600, user: { id: 'u' } });
  });

  it.each([
    [NOW + 91, false],
    [NOW + 90, true],
    [NOW - 5, true],
    [0, false],
  ])('a session expiring at %i is expiring: %s', (expiresAt, expiring) => {
    expect(isSessionExpiring({ access_token: 'a', refresh_token: 'r', expires_at: expiresAt, user: null })).toBe(expiring);
  });

  it('tells its listeners of saves, clears, and storage events of the current key only', () => {
    const heard: unknown[] = [];
    const stop = subscribeSession((session) => heard.push(session?.access_token ?? null));
    saveSessionTokens({ access_token: 'a1', refresh_token: 'r1' });
    window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session:other.example' }));
    window.dispatchEvent(new StorageEvent('storage', { key: null }));
    clearStoredSession();
    window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session' }));
    stop();
    saveSessionTokens({ access_token: 'a2', refresh_token: 'r2' });
    expect(heard).toEqual(['a1', 'a1', null, null]);
  });
});

describe('sharing between windows', () => {
  it('a cleared storage tells every listener null, and a listener that throws does not stop the others', () => {
    put('qiro-desk.session', { access_token: 'a', user: { id: 'u' } });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const heard: unknown[] = [];
    const stops = [
      subscribeSession(() => {
        throw new Error('broken listener');
      }),
      subscribeSession((session) => heard.push(session)),
    ];
    localStorage.clear();
    window.dispatchEvent(new StorageEvent('storage', { key: null }));
    for (const stop of stops) stop();
    expect(heard).toEqual([null]);
    expect(log).toHaveBeenCalledWith('Session listener failed:', { name: 'Error', message: 'broken listener' });
    log.mockRestore();
  });

  it("reads the desktop organisation's own key, resolved when the event arrives", () => {
    let active = 'acme.example';
    setSessionOrganizationResolver(() => active);
    put('qiro-desk.session:beta.example', { access_token: 'beta' });
    const heard: unknown[] = [];
    const stop = subscribeSession((session) => heard.push(session?.access_token ?? null));
    window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session:beta.example' }));
    active = 'beta.example';
    window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session:beta.example' }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session' }));
    stop();
    expect(heard).toEqual(['beta']);
  });
});

describe('adoptBareSession', () => {
  it.each([
    [2000, 1000, 'bare'],
    [1000, 1000, 'bare'],
    [900, 1000, 'own'],
  ])('bare expiring %i, own %i: keeps the %s session and removes the bare key', (bare, own, kept) => {
    put('qiro-desk.session', { access_token: 'bare', expires_at: bare });
    put('qiro-desk.session:acme.example', { access_token: 'own', expires_at: own });
    expect(adoptBareSession('acme.example')?.access_token).toBe(kept);
    expect(JSON.parse(localStorage.getItem('qiro-desk.session:acme.example') ?? '{}').access_token).toBe(kept);
    expect(localStorage.getItem('qiro-desk.session')).toBeNull();
  });
});
