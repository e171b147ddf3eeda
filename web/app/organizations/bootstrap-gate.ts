// Where the bootstrap gate sends a ready desktop page, as a pure decision.
import { PANEL_PATH } from '../session/auth-guard';

export const SERVER_SETUP_PATH = '/auth/server-setup';

export interface GateInputs {
  path: string;
  search: string;
  runtimeConfigured: boolean;
  // A stored session with a user.
  signedIn: boolean;
}

// The path to replace the location with, or null to render the routes.
export function bootstrapGateTarget({ path, search, runtimeConfigured, signedIn }: GateInputs): string | null {
  if (!runtimeConfigured) return path === SERVER_SETUP_PATH ? null : SERVER_SETUP_PATH;
  if (path === SERVER_SETUP_PATH && signedIn && !new URLSearchParams(search).has('add')) return PANEL_PATH;
  return null;
}
