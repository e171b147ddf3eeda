import { describe, expect, it } from 'vitest';
import { maskedDecryptKey } from './EncryptedBody';
import { maskKey } from './key-mask';

describe('masked keys', () => {
  it.each([
    ['', ''],
    ['abcdefghijklmnop', '•'.repeat(16)],
    ['abcdefghijklmnopq', `abcdef${'•'.repeat(5)}lmnopq`],
    [`ABCDEF${'x'.repeat(32)}UVWXY=`, `ABCDEF${'•'.repeat(32)}UVWXY=`],
  ])('the key page shows %j as %j', (key, shown) => {
    expect(maskKey(key)).toBe(shown);
  });

  it('the decrypt field shows one disc a character, at most 60', () => {
    expect([maskedDecryptKey('k'.repeat(44)), maskedDecryptKey('k'.repeat(100))]).toEqual(['•'.repeat(44), '•'.repeat(60)]);
  });
});
