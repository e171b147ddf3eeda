// Stored rich text on a page: its pictures with fresh addresses from the area's picture source,
// always through the sanitiser. The body is read once per change of its text, not per drawing.
import { useMemo, type ComponentProps } from 'react';
import { sanitizeRichHtml } from '../rich-text/sanitize';
import { usePictureAddresses, withPictureAddresses } from './picture-addresses';
import type { PictureSource } from './picture-source';
import { pictureIdsOf } from './stored-pictures';

type StoredRichHtmlProps = { html: string; pictures: PictureSource } & Omit<ComponentProps<'div'>, 'children' | 'dangerouslySetInnerHTML'>;

export function StoredRichHtml({ html, pictures, ...props }: StoredRichHtmlProps) {
  const ids = useMemo(() => pictureIdsOf(html), [html]);
  const addresses = usePictureAddresses(ids, pictures);
  // The address map is new at each drawing; its contents decide.
  const shown = [...addresses].join('\n');
  const sanitized = useMemo(() => sanitizeRichHtml(withPictureAddresses(html, addresses)), [html, shown]);
  return <div {...props} dangerouslySetInnerHTML={{ __html: sanitized }} />;
}
