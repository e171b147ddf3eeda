// Avatar addresses carry a "&v=<digits>" cache buster when they are saved. On a signed storage
// address that parameter breaks the signature, so it is dropped there; other addresses keep it.
export function stripUnsignedPresignCacheBust(address: string | null | undefined): string | undefined {
  if (!address) return undefined;
  if (!address.includes('X-Amz-Signature=')) return address;
  return address.replace(/&v=\d+$/, '');
}
