// Stored rich text on a page: its pictures with fresh addresses, always through the sanitiser.
import type { ComponentProps } from 'react';
import { sanitizeRichHtml } from '../rich-text/sanitize';
import { usePictureAddresses, withPictureAddresses } from './picture-addresses';

type StoredRichHtmlProps = { html: string } & Omit<ComponentProps<'div'>, 'children' | 'dangerouslySetInnerHTML'>;

export function StoredRichHtml({ html, ...props }: StoredRichHtmlProps) {
  const addresses = usePictureAddresses(html);
  return <div {...props} dangerouslySetInnerHTML={{ __html: sanitizeRichHtml(withPictureAddresses(html, addresses)) }} />;
}
