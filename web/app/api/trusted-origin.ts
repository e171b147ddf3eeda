// Whether a text is a bare service origin that the client may hand tokens to.

const INSECURE_TWIN: Record<'https:' | 'wss:', string> = { 'https:': 'http:', 'wss:': 'ws:' };
const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]', '::1']);

export function isTrustedServiceOrigin(value: unknown, scheme: 'https:' | 'wss:'): boolean {
  if (typeof value !== 'string') return false;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  if (!url.hostname || url.username || url.password) return false;
  // An origin only: "https://a.example" and "https://a.example/" both read as path "/".
  if (url.pathname !== '/' || url.search || url.hash || value.includes('?') || value.includes('#')) return false;
  if (url.protocol === scheme) return true;
  return url.protocol === INSECURE_TWIN[scheme] && LOOPBACK_HOSTS.has(url.hostname);
}
