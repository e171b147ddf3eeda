// Fetching a file from a web address for the upload queue: the address as typed becomes an
// https address, the body a named file. The page may reach only https addresses, so a plain
// http address is refused before anything is fetched.
import { driveMessages as text } from './messages';

export type AddressCheck = { ok: true; url: URL } | { ok: false; message: string };

const NAME_MAX = 180;

export function readImportAddress(typed: string): AddressCheck {
  const trimmed = typed.trim();
  if (trimmed === '') return { ok: false, message: text.addressRequired };
  const withScheme = /^https?:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
  let url: URL;
  try {
    url = new URL(withScheme);
  } catch {
    return { ok: false, message: text.addressInvalid };
  }
  if (url.protocol !== 'https:') return { ok: false, message: text.addressInsecure };
  return { ok: true, url };
}

function lastSegment(url: URL): string {
  const segments = url.pathname.split('/').filter((segment) => segment !== '');
  const last = segments.at(-1);
  if (last === undefined) return 'file';
  return decodeURIComponent(last);
}

function extensionFor(type: string): string {
  const essence = type.split(';', 1)[0]!.trim().toLowerCase();
  if (essence === 'application/pdf') return 'pdf';
  const subtype = essence.split('/')[1]?.split('+', 1)[0];
  return subtype || 'bin';
}

// Throws on a bad percent-encoding, which the caller reports as a failed import.
export function importedFileName(url: URL, type: string): string {
  const name = lastSegment(url).replace(/[/\\]/g, '_').slice(-NAME_MAX).trim() || 'download.bin';
  if (name.includes('.') || type === '') return name;
  return `${name}.${extensionFor(type)}`;
}

export async function fetchAddressAsFile(url: URL, fetcher: typeof fetch = fetch): Promise<File> {
  const response = await fetcher(url.href, { credentials: 'omit' });
  if (!response.ok) throw new Error(`import answered ${response.status}`);
  const body = await response.blob();
  return new File([body], importedFileName(url, body.type), { type: body.type || 'application/octet-stream' });
}
