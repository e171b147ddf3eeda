// The sign-in provider sends the person back to the password page with its answer in the query.
// Each distinct answer is handled once per page life, however often the page renders.
import { useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { apiErrorMessage } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { useAuth } from '../session/auth-context';
import { providerSignInCallback } from '../session/auth-endpoints';
import { PANEL_PATH } from '../session/auth-guard';
import { takeOAuthVerifier } from '../session/pkce';
import { authMessages as text } from './messages';
import { dismissSignInFailures, showSignInFailure } from './sign-in-toasts';

export const CALLBACK_MEMBERS = ['code', 'state', 'error', 'error_description'] as const;

const handled = new Set<string>();

// For tests: a fresh page.
export function forgetHandledCallbacks(): void {
  handled.clear();
}

export function withoutCallbackMembers(search: string): string {
  const params = new URLSearchParams(search);
  for (const member of CALLBACK_MEMBERS) params.delete(member);
  const rest = params.toString();
  return rest ? `?${rest}` : '';
}

export function useProviderCallback(): void {
  const { search, pathname } = useLocation();
  const navigate = useNavigate();
  const { setSession } = useAuth();

  useEffect(() => {
    const params = new URLSearchParams(search);
    const [code, state, error, description] = [params.get('code'), params.get('state'), params.get('error'), params.get('error_description')];
    if (code === null && error === null) return;
    const key = JSON.stringify([code, state, error, description]);
    if (handled.has(key)) return;
    handled.add(key);
    const clearQuery = () => void navigate({ pathname, search: withoutCallbackMembers(search) }, { replace: true });

    if (error !== null) {
      showSignInFailure(description || text.providerFailed);
      clearQuery();
      return;
    }
    if (state === null) {
      showSignInFailure(text.providerIncomplete);
      clearQuery();
      return;
    }
    void (async () => {
      try {
        const browserVerifier = takeOAuthVerifier(state);
        const answer = await providerSignInCallback.request({ code: code ?? '', state, browserVerifier });
        await setSession(answer);
        dismissSignInFailures();
        toast.success(text.signedIn);
        await navigate(PANEL_PATH, { replace: true });
      } catch (failure) {
        showSignInFailure(apiErrorMessage(failure));
        clearQuery();
      }
    })();
  }, [search, pathname, navigate, setSession]);
}
