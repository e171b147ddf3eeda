// Download addresses for the pictures of stored rich text, asked for from the area's picture
// source when the picture is shown. An address lives a few minutes; one older than a minute is
// asked for again before it is used.
import { useQueries } from '@tanstack/react-query';
import type { PictureSource } from './picture-source';
import { isPictureReference, referencedPictureId } from './stored-pictures';

const ADDRESS_FRESH_MS = 60_000;

// Null when the file may not be read (or the request failed): the picture stays as it was.
export const fetchPictureAddress = (source: PictureSource, fileId: string): Promise<string | null> => source.address(fileId).catch(() => null);

export function usePictureAddresses(ids: readonly string[], source: PictureSource): ReadonlyMap<string, string> {
  const answers = useQueries({
    queries: ids.map((id) => ({
      queryKey: ['picture-address', ...source.key, id],
      queryFn: () => fetchPictureAddress(source, id),
      staleTime: ADDRESS_FRESH_MS,
      gcTime: ADDRESS_FRESH_MS,
    })),
  });
  return new Map(ids.flatMap((id, index) => {
    const address = answers[index]?.data;
    return address ? [[id, address] as const] : [];
  }));
}

// Each picture of a stored file gets its address; a reference without one yet loses its source,
// which no browser could load. The HTML is parsed inert and still goes through the sanitiser.
export function withPictureAddresses(html: string, addresses: ReadonlyMap<string, string>): string {
  if (!/<img\b/i.test(html)) return html;
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const image of template.content.querySelectorAll('img[src]')) {
    const source = image.getAttribute('src')?.trim() ?? '';
    const id = referencedPictureId(source);
    if (id === null) continue;
    const address = addresses.get(id);
    if (address) image.setAttribute('src', address);
    else if (isPictureReference(source)) image.removeAttribute('src');
  }
  return template.innerHTML;
}
