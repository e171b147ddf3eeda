// The viewer and its PDF reader load on first open.
import { lazy, Suspense } from 'react';
import type { AttachmentLightboxProps } from './AttachmentLightbox';

const AttachmentLightbox = lazy(() => import('./AttachmentLightbox').then((module) => ({ default: module.AttachmentLightbox })));

export function LazyAttachmentLightbox(props: AttachmentLightboxProps) {
  if (props.index === null) return null;
  return (
    <Suspense fallback={null}>
      <AttachmentLightbox {...props} />
    </Suspense>
  );
}
