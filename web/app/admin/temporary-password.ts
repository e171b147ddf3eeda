// Temporary passwords the administrator hands to a person, and the text copied with one.
const ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%&*';
export const TEMPORARY_PASSWORD_LENGTH = 16;

// 256 is a multiple of the alphabet's 64 characters, so taking a byte modulo 64 has no bias.
export function generateTemporaryPassword(randomBytes: (length: number) => Uint8Array = secureRandomBytes): string {
  return Array.from(randomBytes(TEMPORARY_PASSWORD_LENGTH), (byte) => ALPHABET[byte % ALPHABET.length]).join('');
}

function secureRandomBytes(length: number): Uint8Array {
  return crypto.getRandomValues(new Uint8Array(length));
}

export interface Credentials {
  origin: string;
  host: string;
  email: string;
  password: string;
}

export function credentialsText({ origin, host, email, password }: Credentials): string {
  return ['اطلاعات اکانت شما در QiroDesk', '─'.repeat(20), `URL: ${origin}`, `Host: ${host}`, `Username: ${email}`, `Password: ${password}`].join('\n');
}
