// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { authRedirectTarget, type GuardKind } from './auth-guard';

const configured = { withoutRuntimeConfig: false };
const unconfigured = { withoutRuntimeConfig: true };

describe('authRedirectTarget', () => {
  it.each<[GuardKind, boolean, boolean, string, typeof configured, string | null]>([
    ['guest', false, false, '/auth/login/psw', configured, null],
    ['guest', false, true, '/auth/login/otp', configured, null],
    ['guest', true, false, '/auth/login/psw', unconfigured, null],
    ['guest', true, true, '/auth/login/psw', unconfigured, null],
    ['guest', true, true, '/auth/login/psw', configured, '/auth/change-password-required'],
    ['guest', true, true, '/auth/change-password-required', configured, null],
    ['guest', true, false, '/auth/login/otp', configured, '/panel'],
    ['protected', false, false, '/panel', configured, '/auth/login/psw'],
    ['protected', false, true, '/auth/change-password-required', configured, '/auth/login/psw'],
    ['protected', true, true, '/panel/chat', configured, '/auth/change-password-required'],
    ['protected', true, true, '/auth/change-password-required', configured, null],
    ['protected', true, false, '/account/profile', configured, null],
    ['protected', true, false, '/auth/change-password-required', configured, null],
    ['protected', true, false, '/panel', unconfigured, null],
  ])('%s, authenticated %s, must change %s, at %s (%o): %s', (kind, authenticated, mustChange, path, environment, target) => {
    expect(authRedirectTarget(authenticated, mustChange, path, kind, environment)).toBe(target);
  });
});
