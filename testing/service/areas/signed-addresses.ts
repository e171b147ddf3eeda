// File addresses that carry no session vouch for themselves: an HMAC over what they name and the
// moment they stop being good, under a key that lives as long as the service.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { ProblemReply } from '../replies.ts';

export const ADDRESS_LIFETIME_MS = 5 * 60_000;

export class AddressSigner {
  readonly #key = randomBytes(32);

  #signature(names: readonly string[], expiresAt: number): string {
    return createHmac('sha256', this.#key).update([...names, expiresAt].join('.')).digest('base64url');
  }

  // The expiry and signature of an address made now for what `names` lists.
  sign(names: readonly string[]): { expiresAt: number; signature: string } {
    const expiresAt = Date.now() + ADDRESS_LIFETIME_MS;
    return { expiresAt, signature: this.#signature(names, expiresAt) };
  }

  // A forged address names nothing; a genuine one past its time is gone.
  check(names: readonly string[], expires: string, signature: string): void {
    const expiresAt = Number(expires);
    const expected = Buffer.from(this.#signature(names, expiresAt));
    const given = Buffer.from(signature);
    if (!Number.isSafeInteger(expiresAt) || given.length !== expected.length || !timingSafeEqual(given, expected)) throw new ProblemReply('NOT_FOUND');
    if (expiresAt < Date.now()) throw new ProblemReply('GONE');
  }
}
