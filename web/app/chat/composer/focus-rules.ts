// The composer takes focus by itself, on opening a conversation, only while the reader is not busy
// elsewhere: an open menu, dialog or popover, or another text field keeps it.
const LAYER = '[role="menu"], [role="dialog"], [role="alertdialog"], [role="listbox"], [data-radix-popper-content-wrapper]';

export function mayTakeFocus(active: Element | null, editor: Element | null): boolean {
  if (!active || active === active.ownerDocument.body || active === active.ownerDocument.documentElement) return true;
  if (editor?.contains(active)) return true;
  if (active.closest(LAYER)) return false;
  return !(active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement || (active instanceof HTMLElement && active.isContentEditable));
}
