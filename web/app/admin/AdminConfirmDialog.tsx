import type { ComponentProps } from 'react';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { adminMessages as text } from './messages';

// The administration pages' deletions: "cancel" and "deleting…" in their words.
export function AdminConfirmDialog(props: Omit<ComponentProps<typeof ConfirmDialog>, 'cancelLabel' | 'busyLabel'>) {
  return <ConfirmDialog cancelLabel={text.cancel} busyLabel={text.deleting} {...props} />;
}
