// Shows the chat's unread total in the page title and, in the desktop host, on the taskbar.
import { useEffect } from 'react';
import { useChatUnreadTotal } from '../app/chat/queries';
import { decorateDocumentTitle } from '../app/runtime/document-title';
import { applyTaskbarBadge, baseTitle, titleWithUnread } from './unread-badge';

export function UnreadBadge() {
  const total = useChatUnreadTotal();
  // The base is taken from the title each time, so a title the app set meanwhile is kept; one the
  // app sets later carries the count too.
  useEffect(() => {
    const withUnread = (base: string) => titleWithUnread(base, total);
    decorateDocumentTitle(withUnread);
    document.title = withUnread(baseTitle(document.title));
    void applyTaskbarBadge(total);
  }, [total]);
  useEffect(
    () => () => {
      decorateDocumentTitle(null);
      document.title = baseTitle(document.title);
      void applyTaskbarBadge(0);
    },
    [],
  );
  return null;
}
