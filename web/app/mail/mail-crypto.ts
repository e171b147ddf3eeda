// One 256-bit AES-GCM key both seals and opens a mail body. The envelope is shared with the
// service's other clients, so its shape is fixed: {"iv","ciphertext"} in that order, base64,
// the 16-byte tag at the end of the cipher text, no additional data.
import { mailCryptoMessages as text } from './messages';

const KEY_BYTES = 32;
const IV_BYTES = 12;
const BASE64_PATTERN = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

export interface MailKeyPair {
  privateKey: string;
  publicKey: string;
}

class MailCryptoError extends Error {}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

// Null for anything that is not padded standard base64.
function fromBase64(value: string): Uint8Array<ArrayBuffer> | null {
  if (!BASE64_PATTERN.test(value)) return null;
  const binary = atob(value);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

export function isValidMailKey(value: string): boolean {
  return fromBase64(value.trim())?.length === KEY_BYTES;
}

function importKey(keyText: string, usage: 'encrypt' | 'decrypt'): Promise<CryptoKey> {
  const raw = fromBase64(keyText.trim());
  if (raw?.length !== KEY_BYTES) throw new MailCryptoError(text.invalidKeyOrChanged);
  return crypto.subtle.importKey('raw', raw, { name: 'AES-GCM' }, false, [usage]);
}

export async function generateMailKey(): Promise<MailKeyPair> {
  const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, true, ['encrypt', 'decrypt']);
  const keyText = toBase64(new Uint8Array(await crypto.subtle.exportKey('raw', key)));
  return { privateKey: keyText, publicKey: keyText };
}

export async function encryptMailBody(plain: string, keyText: string): Promise<string> {
  const key = await importKey(keyText, 'encrypt');
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(plain));
  return JSON.stringify({ iv: toBase64(iv), ciphertext: toBase64(new Uint8Array(sealed)) });
}

function readEnvelope(envelope: string): { iv: unknown; ciphertext: unknown } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(envelope);
  } catch {
    throw new MailCryptoError(text.invalidEnvelope);
  }
  if (typeof parsed !== 'object' || parsed === null) throw new MailCryptoError(text.invalidEnvelope);
  const { iv, ciphertext } = parsed as Record<string, unknown>;
  return { iv, ciphertext };
}

export async function decryptMailBody(envelope: string, keyText: string): Promise<string> {
  const fields = readEnvelope(envelope);
  const iv = typeof fields.iv === 'string' ? fromBase64(fields.iv) : null;
  const sealed = typeof fields.ciphertext === 'string' ? fromBase64(fields.ciphertext) : null;
  if (!iv || !sealed) throw new MailCryptoError(text.envelopeNotBase64);
  const key = await importKey(keyText, 'decrypt');
  let opened: ArrayBuffer;
  try {
    opened = await crypto.subtle.decrypt({ name: 'AES-GCM', iv }, key, sealed);
  } catch {
    throw new MailCryptoError(text.invalidKeyOrChanged);
  }
  return new TextDecoder().decode(opened);
}

export async function readKeyFile(file: Blob): Promise<string> {
  try {
    return (await file.text()).trim();
  } catch {
    throw new MailCryptoError(text.keyFileUnreadable);
  }
}

export function downloadKeyFile(keyText: string, fileName: string): void {
  const address = URL.createObjectURL(new Blob([keyText], { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(address);
}

export const KEY_FILE_NAME = 'encryption-private-key.key';
