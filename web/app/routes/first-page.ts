// The page a start lands on, decided as the gates and guards will decide it, so that its module
// can be fetched as soon as the bootstrap has settled, while the providers mount, instead of
// after the router has walked its gates.
import { bootstrapGateTarget, SERVER_SETUP_PATH, type GateInputs } from '../organizations/bootstrap-gate';
import { SIGN_IN_PATH } from '../session/auth-guard';

export type FirstPage = 'server-setup' | 'sign-in' | 'panel' | 'account';

const SIGN_IN_PATHS = new Set(['/auth', '/auth/login', SIGN_IN_PATH]);
const signedInArea = (path: string) => path === '/' || /^\/(panel|account)(\/|$)/.test(path);

export function firstPageOf(inputs: GateInputs): FirstPage | null {
  const path = bootstrapGateTarget(inputs) ?? inputs.path;
  if (path === SERVER_SETUP_PATH) return 'server-setup';
  if (SIGN_IN_PATHS.has(path)) return inputs.signedIn ? 'panel' : 'sign-in';
  if (!signedInArea(path)) return null;
  if (!inputs.signedIn) return 'sign-in';
  return path.startsWith('/account') ? 'account' : 'panel';
}

// The same modules the route table loads lazily, so the fetch lands in the same chunks.
// A signed-in page also needs the shell that holds the signed-in hosts.
const signedInShell = () => import('../shell/ProtectedShell');
const FIRST_PAGE_MODULES: Record<FirstPage, () => Promise<unknown>> = {
  'server-setup': () => import('../organization-screens/ServerSetupPage'),
  'sign-in': () => import('../auth-pages/PasswordLoginPage'),
  panel: () => Promise.all([signedInShell(), import('../shell/PanelLayout')]),
  account: () => Promise.all([signedInShell(), import('../shell/AccountLayout')]),
};

export function prefetchFirstPage(inputs: GateInputs): void {
  const page = firstPageOf(inputs);
  // A failed fetch is the route's own to report when it asks again.
  if (page) FIRST_PAGE_MODULES[page]().catch(() => undefined);
}
