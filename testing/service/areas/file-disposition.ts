// How a stored file is handed over: its name travels percent-encoded (RFC 8187), so no name can
// end the header or add one, and a browser that follows the address saves the file instead of
// leaving the page it came from.
import type { IncomingHttpHeaders } from 'node:http';

export type Disposition = 'inline' | 'attachment';

// encodeURIComponent leaves a few characters that a header parameter may not carry bare.
const encodedName = (name: string) => encodeURIComponent(name).replace(/['()*]/g, (character) => `%${character.charCodeAt(0).toString(16).toUpperCase()}`);

export const dispositionHeader = (disposition: Disposition, name: string) => ({ 'Content-Disposition': `${disposition}; filename*=UTF-8''${encodedName(name)}` });

// A browser that follows the address to the file (a download) gets an attachment; a picture,
// a player, a frame or a script reading it (a preview) gets it inline.
export function dispositionFor(headers: IncomingHttpHeaders): Disposition {
  const destination = headers['sec-fetch-dest'];
  return destination === undefined || destination === 'document' ? 'attachment' : 'inline';
}
