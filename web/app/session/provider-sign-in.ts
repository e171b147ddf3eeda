// The end of the sign-in provider's road: the code the provider sent the browser back with is
// exchanged, with this tab's verifier, for a sign-in answer (which setSession then applies).
import type { SignInResponse } from '../contracts/auth';
import { providerSignInCallback } from './auth-endpoints';
import { takeOAuthVerifier } from './pkce';

export async function exchangeProviderCode(code: string, state: string): Promise<SignInResponse> {
  const browserVerifier = takeOAuthVerifier(state);
  return providerSignInCallback.request({ code, state, browserVerifier });
}
