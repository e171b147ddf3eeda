// Where a route guard sends the person, as a pure decision. The guards themselves (components)
// live with the route table; they show a page loader while the authentication state loads and
// hold still while an organisation is being added.
import { isRuntimeConfigured } from '../runtime/runtime-config';

export type GuardKind = 'guest' | 'protected';

export const SIGN_IN_PATH = '/auth/login/psw';
export const CHANGE_PASSWORD_PATH = '/auth/change-password-required';
export const PANEL_PATH = '/panel';

export interface GuardEnvironment {
  // Without a set-up runtime configuration the sign-in pages stay reachable to a signed-in
  // person, who must first choose an organisation: the bootstrap gate sends every other page to
  // the server setup, so sending that person on to the panel would bounce between the two.
  withoutRuntimeConfig: boolean;
}

export function currentGuardEnvironment(): GuardEnvironment {
  return { withoutRuntimeConfig: !isRuntimeConfigured() };
}

// The path to go to, or null to stay.
export function authRedirectTarget(
  authenticated: boolean,
  mustChangePassword: boolean,
  path: string,
  kind: GuardKind,
  environment: GuardEnvironment = currentGuardEnvironment(),
): string | null {
  if (kind === 'guest') {
    if (!authenticated || environment.withoutRuntimeConfig) return null;
    if (mustChangePassword) return path === CHANGE_PASSWORD_PATH ? null : CHANGE_PASSWORD_PATH;
    return PANEL_PATH;
  }
  if (!authenticated) return SIGN_IN_PATH;
  if (mustChangePassword && path !== CHANGE_PASSWORD_PATH) return CHANGE_PASSWORD_PATH;
  return null;
}
