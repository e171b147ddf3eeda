// Link addresses. Setting a link stores only http, https, mailto and tel addresses (an address
// without a scheme is taken as https), so no stored body can carry a script address; opening one
// follows the wider list of schemes a reader may follow.
export const STORED_LINK_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
const OPENED_LINK_SCHEMES = new Set(['http:', 'https:', 'ftp:', 'ftps:', 'mailto:', 'tel:', 'callto:', 'sms:', 'cid:', 'xmpp:']);

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

// The address to store, or null when it is refused.
export function storedLinkAddress(typed: string): string | null {
  const address = typed.trim();
  if (address === '') return null;
  const withScheme = SCHEME.test(address) ? address : `https://${address.replace(/^\/+/, '')}`;
  try {
    const url = new URL(withScheme);
    return STORED_LINK_SCHEMES.includes(url.protocol) ? withScheme : null;
  } catch {
    return null;
  }
}

// The absolute address to open, or null when its scheme may not be opened.
export function openableLinkAddress(address: string, base: string): string | null {
  try {
    const url = new URL(address, base);
    return OPENED_LINK_SCHEMES.has(url.protocol) ? url.href : null;
  } catch {
    return null;
  }
}
