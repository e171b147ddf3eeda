import { createHash } from 'node:crypto';
import { beforeEach, describe, expect, it } from 'vitest';
import { createPkcePair, MISSING_VERIFIER_MESSAGE, storeOAuthVerifier, takeOAuthVerifier } from './pkce';

beforeEach(() => sessionStorage.clear());

const nodeChallenge = (verifier: string) => createHash('sha256').update(verifier, 'utf8').digest('base64url');

describe('PKCE pair', () => {
  it.each([
    ['counting bytes', Uint8Array.from({ length: 32 }, (_, index) => index), '000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f'],
    ['all ones', new Uint8Array(32).fill(0xff), 'f'.repeat(64)],
    ['all zeros', new Uint8Array(32), '0'.repeat(64)],
  ])('for fixed random bytes (%s) gives the hex verifier and its base64url SHA-256 challenge', async (_name, bytes, verifier) => {
    const asked: number[] = [];
    const pair = await createPkcePair((length) => {
      asked.push(length);
      return bytes;
    });
    expect(asked).toEqual([32]);
    expect(pair.verifier).toBe(verifier);
    expect(pair.challenge).toBe(nodeChallenge(verifier));
    expect(pair.challenge).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });

  it('gives a new verifier for every sign-in', async () => {
    const [first, second] = await Promise.all([createPkcePair(), createPkcePair()]);
    expect(first.verifier).toMatch(/^[0-9a-f]{64}$/);
    expect(first.verifier).not.toBe(second.verifier);
  });
});

describe('the stored verifier', () => {
  it('is taken out once, under its state', () => {
    storeOAuthVerifier('state-1', 'verifier-1');
    expect(sessionStorage.getItem('qiro-desk.oauth:state-1')).toBe('verifier-1');
    expect(() => takeOAuthVerifier('state-2')).toThrow(MISSING_VERIFIER_MESSAGE);
    expect(takeOAuthVerifier('state-1')).toBe('verifier-1');
    expect(() => takeOAuthVerifier('state-1')).toThrow('Start Google sign-in in this browser first.');
  });
});
