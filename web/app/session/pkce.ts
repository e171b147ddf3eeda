// The proof key of one sign-in through the sign-in provider: a random verifier that stays in this
// browser tab, and its SHA-256 challenge, which goes out with the provider's address. The
// verifier is kept in sessionStorage under the sign-in's state and taken out by the callback.
export const OAUTH_VERIFIER_KEY_PREFIX = 'qiro-desk.oauth:';
export const VERIFIER_BYTES = 32;
export const MISSING_VERIFIER_MESSAGE = 'Start Google sign-in in this browser first.';

export interface PkcePair {
  verifier: string;
  challenge: string;
}

const randomBytes = (length: number) => crypto.getRandomValues(new Uint8Array(length));

function toHex(bytes: Uint8Array): string {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export function toBase64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return toBase64Url(new Uint8Array(digest));
}

export async function createPkcePair(random: (length: number) => Uint8Array = randomBytes): Promise<PkcePair> {
  const verifier = toHex(random(VERIFIER_BYTES));
  return { verifier, challenge: await pkceChallenge(verifier) };
}

export function storeOAuthVerifier(state: string, verifier: string): void {
  sessionStorage.setItem(`${OAUTH_VERIFIER_KEY_PREFIX}${state}`, verifier);
}

// Read once: the verifier is removed as it is taken.
export function takeOAuthVerifier(state: string): string {
  const key = `${OAUTH_VERIFIER_KEY_PREFIX}${state}`;
  let verifier: string | null = null;
  try {
    verifier = sessionStorage.getItem(key);
    sessionStorage.removeItem(key);
  } catch {
    verifier = null;
  }
  if (!verifier) throw new Error(MISSING_VERIFIER_MESSAGE);
  return verifier;
}
