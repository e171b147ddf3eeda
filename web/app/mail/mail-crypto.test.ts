import { describe, expect, it } from 'vitest';
import { decryptMailBody, encryptMailBody, generateMailKey, isValidMailKey, readKeyFile } from './mail-crypto';
import { mailCryptoMessages as text } from './messages';

const keyOfBytes = (length: number, fill = 7) => btoa(String.fromCharCode(...new Uint8Array(length).fill(fill)));

function flipLastByteOf(envelope: string): string {
  const { iv, ciphertext } = JSON.parse(envelope) as { iv: string; ciphertext: string };
  const bytes = Uint8Array.from(atob(ciphertext), (char) => char.charCodeAt(0));
  bytes[bytes.length - 1]! ^= 1;
  return JSON.stringify({ iv, ciphertext: btoa(String.fromCharCode(...bytes)) });
}

describe('the mail key text', () => {
  it.each([
    ['32 bytes', keyOfBytes(32), true],
    ['32 bytes with a line end', `${keyOfBytes(32)}\n`, true],
    ['31 bytes', keyOfBytes(31), false],
    ['33 bytes', keyOfBytes(33), false],
    ['empty', '', false],
    ['characters outside base64', `${keyOfBytes(32).slice(0, 40)}!!!=`, false],
    ['unpadded', keyOfBytes(32).replace(/=+$/, ''), false],
  ])('%s', (_, value, valid) => {
    expect(isValidMailKey(value)).toBe(valid);
  });

  it('is made fresh, 44 characters, the same text under both names', async () => {
    const [first, second] = await Promise.all([generateMailKey(), generateMailKey()]);
    expect(first.privateKey).toHaveLength(44);
    expect(first.publicKey).toBe(first.privateKey);
    expect(isValidMailKey(first.privateKey)).toBe(true);
    expect(second.privateKey).not.toBe(first.privateKey);
  });
});

describe('the envelope', () => {
  const body = '<p dir="auto">سلام — <strong>محرمانه</strong> 🙂</p>';

  it('holds exactly iv then ciphertext, draws a new iv each time, and opens to the body', async () => {
    const { privateKey } = await generateMailKey();
    const [first, second] = await Promise.all([encryptMailBody(body, privateKey), encryptMailBody(body, ` ${privateKey}\n`)]);
    expect(first).toMatch(/^\{"iv":"[A-Za-z0-9+/]{16}","ciphertext":"[A-Za-z0-9+/=]+"\}$/);
    expect(first).not.toBe(second);
    const sealedBytes = atob((JSON.parse(first) as { ciphertext: string }).ciphertext).length;
    expect(sealedBytes).toBe(new TextEncoder().encode(body).length + 16);
    expect(await Promise.all([decryptMailBody(first, privateKey), decryptMailBody(second, privateKey)])).toEqual([body, body]);
  });

  it('opens an envelope sealed by another client from the same parts', async () => {
    const raw = new Uint8Array(32).map((_, index) => index);
    const iv = new Uint8Array(12).fill(9);
    const key = await crypto.subtle.importKey('raw', raw, 'AES-GCM', false, ['encrypt']);
    const sealed = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode('hello')));
    const envelope = JSON.stringify({ iv: btoa(String.fromCharCode(...iv)), ciphertext: btoa(String.fromCharCode(...sealed)) });
    expect(await decryptMailBody(envelope, btoa(String.fromCharCode(...raw)))).toBe('hello');
  });

  it.each([
    ['a tampered cipher text', async (key: string) => flipLastByteOf(await encryptMailBody(body, key)), null, text.invalidKeyOrChanged],
    ['another valid key', (key: string) => encryptMailBody(body, key), keyOfBytes(32, 1), text.invalidKeyOrChanged],
    ['a body that is not JSON', () => Promise.resolve('<p>plain</p>'), null, text.invalidEnvelope],
    ['a JSON text that is no envelope', () => Promise.resolve('42'), null, text.invalidEnvelope],
    ['fields that are not base64', () => Promise.resolve('{"iv":"***","ciphertext":"AAAA"}'), null, text.envelopeNotBase64],
  ])('refuses %s', async (_, seal, otherKey, message) => {
    const { privateKey } = await generateMailKey();
    const envelope = await seal(privateKey);
    await expect(decryptMailBody(envelope, otherKey ?? privateKey)).rejects.toThrow(message);
  });
});

describe('the key file', () => {
  it('reads back trimmed', async () => {
    expect(await readKeyFile(new Blob([`  ${keyOfBytes(32)}\r\n`]))).toBe(keyOfBytes(32));
  });

  it('reports a failed read with its own text', async () => {
    const broken = { text: () => Promise.reject(new Error('gone')) } as unknown as Blob;
    await expect(readKeyFile(broken)).rejects.toThrow(text.keyFileUnreadable);
  });
});
