// Short-lived proofs of a sign-in that are not a password: one-time codes sent to a mobile
// number (a test reads them here in place of a text message), and the sign-in provider's grants,
// each bound to the PKCE challenge of the browser that asked for it.
import { createHash, randomBytes, randomInt } from 'node:crypto';

export const ONE_TIME_CODE_TTL_SECONDS = 120;
export const ONE_TIME_CODE_ATTEMPTS = 5;
export const PROVIDER_GRANT_TTL_SECONDS = 300;

interface OneTimeCode {
  code: string;
  expiresAt: number;
  attemptsLeft: number;
}

interface ProviderGrant {
  challenge: string;
  userId: string;
  code: string | null;
  expiresAt: number;
}

export class SignInCodes {
  readonly #codes = new Map<string, OneTimeCode>();
  readonly #grants = new Map<string, ProviderGrant>();
  readonly #now: () => number;

  constructor(now: () => number = Date.now) {
    this.#now = now;
  }

  // A new code replaces the number's earlier one. Gives the expiry in milliseconds.
  issueOneTimeCode(phone: string): number {
    const expiresAt = this.#now() + ONE_TIME_CODE_TTL_SECONDS * 1000;
    this.#codes.set(phone, { code: String(randomInt(0, 100_000)).padStart(5, '0'), expiresAt, attemptsLeft: ONE_TIME_CODE_ATTEMPTS });
    return expiresAt;
  }

  // A code is good once; too many wrong tries spend it.
  checkOneTimeCode(phone: string, code: string): boolean {
    const entry = this.#codes.get(phone);
    if (!entry || this.#now() >= entry.expiresAt) return false;
    if (entry.code !== code) {
      entry.attemptsLeft -= 1;
      if (entry.attemptsLeft <= 0) this.#codes.delete(phone);
      return false;
    }
    this.#codes.delete(phone);
    return true;
  }

  // For tests: the code last sent to the number, as the person would read it.
  oneTimeCode(phone: string): string | undefined {
    return this.#codes.get(phone)?.code;
  }

  // The provider's sign-in page was asked for: remember whose browser (its challenge) it was.
  openProviderGrant(challenge: string, userId: string): string {
    const state = randomBytes(16).toString('base64url');
    this.#grants.set(state, { challenge, userId, code: null, expiresAt: this.#now() + PROVIDER_GRANT_TTL_SECONDS * 1000 });
    return state;
  }

  // The person finished at the provider: the code the browser brings back.
  authorizeProviderGrant(state: string): string | null {
    const grant = this.#grants.get(state);
    if (!grant || grant.code !== null || this.#now() >= grant.expiresAt) return null;
    grant.code = randomBytes(16).toString('base64url');
    return grant.code;
  }

  // The person the grant signs in, when code and verifier match; a grant is used once.
  redeemProviderGrant(state: string, code: string, verifier: string): string | null {
    const grant = this.#grants.get(state);
    if (!grant) return null;
    this.#grants.delete(state);
    if (grant.code === null || grant.code !== code || this.#now() >= grant.expiresAt) return null;
    const challenge = createHash('sha256').update(verifier, 'utf8').digest('base64url');
    return challenge === grant.challenge ? grant.userId : null;
  }
}
